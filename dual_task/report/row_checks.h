// Whether a row of a session or a trial file is one this game wrote whole: every field in its
// form and range, before the row counts at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dual_task/report/progress_report.h"

namespace dual_task::report {

using Fields = std::vector<std::string_view>;

// A checked start time "YYYY-MM-DDTHH:MM:SS" as the number YYYYMMDDhhmmss: eight bytes that
// sort as the text does, where a long history would hold a string and its heap block per row
// while its files are read.
using StartNumber = std::int64_t;
StartNumber start_number(std::string_view t);
std::string start_text(StartNumber n);
// The day of the start, as day_number gives it for the text.
long start_day(StartNumber n);

// What the report keeps of a session row.
struct SessionRowData {
  StartNumber started_at = 0;
  long long duration = 0;
  // The answer counts, which the row checks bound to a million.
  std::int32_t correct = 0;
  std::int32_t wrong = 0;
  // The status, of the two this game writes: "stopped" or "completed" (a flag, not a text, as a
  // long history holds a row per session while its files are read).
  bool stopped = false;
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
