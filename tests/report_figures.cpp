// Prints the per-session figures of the progress report for one folder of record files as CSV,
// one row per session in the report's order, so that other tools computing the same figures
// (sql/session_figures.sql) can be checked against the report row for row.
//   report_figures <dir>
// A figure the report leaves out (too few usable trials) is an empty field; numbers are printed
// with full double precision. The pooled columns are the switch cost of the four weeks up to each
// session (progress_stats.h).
#include <cstdio>
#include <optional>
#include <string>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"

namespace {

void text(const std::string& s) {
  std::string quoted = "\"";
  for (char c : s) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  std::fputs((quoted + "\",").c_str(), stdout);
}

void number(long long v) {
  std::printf("%lld,", v);
}

void number(const std::optional<double>& v) {
  if (v) std::printf("%.17g", *v);
  std::fputs(",", stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <dir>\n", argv[0]);
    return 2;
  }
  // Every session's four weeks are printed, so no session may let go of its question times.
  const dual_task::ReportData data =
      dual_task::load_report_data(std::filesystem::u8path(argv[1]), dual_task::RECORD_FOLDER_DEPTH,
                                  dual_task::QuestionTimes::KeepAll);
  std::puts(
      "started_at,has_session_row,status,duration_seconds,correct,wrong,trial_rows,"
      "conflicting_rows,accuracy,median_rt_ms,repeat_rt_trials,switch_rt_trials,"
      "repeat_median_ms,switch_median_ms,cost_ms,repeat_error_trials,switch_error_trials,"
      "repeat_errors,switch_errors,repeat_error_rate,switch_error_rate,error_cost,"
      "alternating_rt_trials,alternating_median_ms,three_rule_rt_trials,three_rule_median_ms,"
      "color_trials,shape_trials,size_trials,color_accuracy,shape_accuracy,size_accuracy,"
      "pooled_repeat_trials,pooled_switch_trials,pooled_cost_ms");
  for (std::size_t i = 0; i < data.sessions.size(); ++i) {
    const dual_task::SessionSummary& s = data.sessions[i];
    const dual_task::SwitchCost& c = s.switch_cost;
    text(s.started_at);
    number(s.has_session_row ? 1 : 0);
    text(s.status);
    for (long long v : {s.duration_seconds, s.correct, s.wrong}) number(v);
    for (int v : {s.trial_rows, s.conflicting_rows}) number(v);
    number(s.accuracy);
    number(s.median_rt_ms);
    number(c.repeat_rt_trials);
    number(c.switch_rt_trials);
    for (const auto& v : {c.repeat_median_ms, c.switch_median_ms, c.cost_ms}) number(v);
    for (int v : {c.repeat_error_trials, c.switch_error_trials, c.repeat_errors, c.switch_errors})
      number(v);
    for (const auto& v : {c.repeat_error_rate, c.switch_error_rate, c.error_cost}) number(v);
    number(c.alternating_rt_trials);
    number(c.alternating_median_ms);
    number(c.three_rule_rt_trials);
    number(c.three_rule_median_ms);
    for (int v : s.rule_trials) number(v);
    for (const auto& v : s.rule_accuracy) number(v);
    // The four weeks up to this session, as the report's headline takes them for the last one.
    const dual_task::PooledCost pooled =
        dual_task::pool_switch_cost(dual_task::window_sessions(data.sessions, i));
    number(static_cast<long long>(pooled.repeat_rts.size()));
    number(static_cast<long long>(pooled.switch_rts.size()));
    if (pooled.cost_ms) std::printf("%.17g", *pooled.cost_ms);
    std::fputs("\n", stdout);
  }
  return 0;
}
