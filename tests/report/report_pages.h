// Pages of made-up summaries: a session whose switch cost compares two given times, and a
// person's line in the care centre's index.
#pragma once

#include <string>

#include "dual_task/report/progress_report.h"

namespace report_test {

// A session whose switch cost compares the two times given, at a start time.
inline dual_task::SessionSummary session_with(const std::string& started_at, double repeat_ms,
                                              double switch_ms) {
  dual_task::SessionSummary s;
  s.started_at = started_at;
  s.has_session_row = true;
  s.status = "completed";
  s.correct = 7;
  s.wrong = 1;
  s.accuracy = 7.0 / 8;
  s.trial_rows = 8;
  s.median_rt_ms = repeat_ms;
  s.switch_cost.repeat_median_ms = repeat_ms;
  s.switch_cost.switch_median_ms = switch_ms;
  s.switch_cost.cost_ms = switch_ms - repeat_ms;
  return s;
}

// The index line of the person `name`, up to the end of its table row.
inline std::string index_row(const std::string& html, const std::string& name) {
  const std::size_t at = html.find(">" + name + "</a>");
  if (at == std::string::npos) return "";
  return html.substr(at, html.find("</tr>", at) - at);
}

}  // namespace report_test
