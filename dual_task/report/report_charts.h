// The report page's charts: which figures of the sessions each one draws, and how.
#pragma once

#include <vector>

#include "dual_task/report/svg_chart.h"

namespace dual_task::report {

// In the order the page shows them.
const std::vector<Chart>& report_charts();

}  // namespace dual_task::report
