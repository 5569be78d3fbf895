// Whether a row of a session or a trial file is one this game wrote whole: every field in its
// form and range, before the row counts at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dual_task/report/progress_report.h"

namespace dual_task::report {

using Fields = std::vector<std::string_view>;

// What the report keeps of a session row.
struct SessionRowData {
  std::string started_at;
  // The status, of the two this game writes: "stopped" or "completed" (a flag, not a text, as a
  // long history holds a row per session while its files are read).
  bool stopped = false;
  long long duration = 0;
  long long correct = 0;
  long long wrong = 0;
};

// Why a session row (of the session file's column count) is not one, in words for the page, or
// empty when `row` holds it. A well-formed row of another game of the family is no fault: it
// comes back empty with `foreign` set and `row` not filled in.
std::string check_session_row(const Fields& f, SessionRowData& row, bool& foreign);

// Why a trial row (of either column count of the trial file) is not one, or empty when `trial`
// holds it. `session_id` is its session key, empty in a row written before the key was.
std::string check_trial_row(const Fields& f, AnsweredTrial& trial, std::string_view& session_id);

// The offset from UTC in minutes that a session key of the new form carries.
std::optional<int> session_id_offset(std::string_view id);

}  // namespace dual_task::report
