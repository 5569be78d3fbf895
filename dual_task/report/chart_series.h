// The values a chart draws: the sessions gathered into the points of its date axis, and each
// line's value and 95 % range at each point.
#pragma once

#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/svg_chart.h"

namespace dual_task::report {

class RangeCache;

// One point per session, or with too many for one chart, one per week or per month.
Slots make_slots(const std::vector<SessionSummary>& sessions);

// Each slot's value: for a time, the mean of its sessions' values, none when no session has one,
// with its range from the same mean taken over each resample of those sessions' questions; for a
// rate, the sessions' questions taken together. A time's range is taken from `cache` when it
// holds the range for the same rows under `kind` (the line's own name), and kept there when not.
Series series_of(const Line& line, const std::vector<SessionSummary>& sessions, const Slots& slots,
                 RangeCache* cache = nullptr, const std::string& kind = {});

}  // namespace dual_task::report
