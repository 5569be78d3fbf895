// Prints the check-up's per-check-up figures of the progress report for one folder of record
// files as CSV, one row per check-up in the report's order, so that other tools computing the
// same figures (sql/checkup_figures.sql) can be checked against the report row for row.
//   checkup_figures <dir>
// A figure the report leaves out (too few answers) is an empty field; numbers are printed with
// full double precision.
#include <cstdio>
#include <optional>
#include <string>

#include "checkup/report/checkup_records.h"
#include "checkup/report/checkup_summary.h"

namespace {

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
  const checkup::report::CheckupRecords records =
      checkup::report::load_checkup_records(std::filesystem::u8path(argv[1]));
  const checkup::report::CheckupSummary summary = checkup::report::summarise(records);
  std::puts(
      "started_at,session_id,has_session_row,status,trial_rows,conflicting_rows,answered,correct,"
      "single_usable,repeat_usable,switch_usable,single_ms,repeat_ms,switch_ms,mixing_cost_ms,"
      "switch_cost_ms,single_answered,single_wrong,repeat_answered,repeat_wrong,switch_answered,"
      "switch_wrong,single_error_rate,repeat_error_rate,switch_error_rate,mixed_median_ms,score");
  for (const checkup::report::CheckupResult& r : summary.checkups) {
    const checkup::CheckupFigures& f = r.figures;
    std::printf("\"%s\",\"%s\",", r.session->started_at.c_str(), r.session->session_id.c_str());
    number(r.session->has_session_row ? 1 : 0);
    std::printf("\"%s\",", r.session->status.c_str());
    number(r.session->trial_rows);
    number(r.session->conflicting_rows);
    number(f.answered);
    number(f.correct);
    for (const auto& c : f.conditions) number(c.usable);
    for (const auto& c : f.conditions) number(c.usual_ms);
    number(f.mixing.cost_ms);
    number(f.switch_cost.cost_ms);
    for (const auto& c : f.conditions) {
      number(c.answered);
      number(c.wrong);
    }
    for (const auto& c : f.conditions) number(c.error_rate);
    number(f.mixed_median_ms);
    if (f.score) std::printf("%.17g", *f.score);
    std::puts("");
  }
  return 0;
}
