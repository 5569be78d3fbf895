// The figures of one session from its trials: accuracy per rule, the usual time and the switch
// cost (median and compute_switch_cost are declared with the report's types).
#pragma once

#include <optional>
#include <vector>

#include "dual_task/report/progress_report.h"

namespace dual_task::report {

// `part` of `whole` as a fraction; none for nothing to count.
std::optional<double> rate(long long part, long long whole);

// Fills in the session's figures from its trials (in any order).
void summarize_trials(std::vector<AnsweredTrial>& trials, SessionSummary& s);

}  // namespace dual_task::report
