// A long history kept readable and small: beyond LONG_HISTORY_SESSIONS sessions the table shows
// the recent sessions one per row and the older ones a row per week, month or year; the chart
// points (weeks, months or years) take the range of a time from the spread of their sessions'
// figures; and only the recent sessions keep the times of their questions, which the ranges of
// the table's rows, the headline and the last session are drawn from. The CSV files keep every
// row: nothing here is written back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"

namespace dual_task::report {

// More sessions than this make a long history.
inline constexpr std::size_t LONG_HISTORY_SESSIONS = 1000;
// The table's recent part: the sessions of the last RECENT_DAYS days up to the last session, at
// most LONG_HISTORY_SESSIONS of them.
inline constexpr long RECENT_DAYS = 91;
// Older rows: a week each within a year of the last session, a month each within ten years,
// else a year each.
inline constexpr long WEEK_ROWS_DAYS = 365;
inline constexpr long MONTH_ROWS_DAYS = 3652;
// A session that began this many days before the latest start keeps no question times: the
// recent part and the headline's four weeks are within it whatever the offsets from UTC.
inline constexpr long KEEP_TIMES_DAYS = RECENT_DAYS + 3;

inline bool long_history(std::size_t sessions) {
  return sessions > LONG_HISTORY_SESSIONS;
}

// Lets go of the question times behind the session's ranges; its figures stay.
void drop_question_times(SessionSummary& s);

// Gives back the spare room of the session's lists of question times.
void fit_question_times(SessionSummary& s);

enum class Period { Session, Week, Month, Year };

// A row of the table: one session, or the sessions [first, last) of a period, oldest first.
struct TableRow {
  Period period = Period::Session;
  std::size_t first = 0;
  std::size_t last = 0;
};

// The rows of the table, newest first: every session for a history that is not long.
std::vector<TableRow> table_rows(const std::vector<SessionSummary>& sessions);

// The 95 % range of the mean of `values` from their spread (mean ± 1.96 standard errors), for
// at least three values; none otherwise.
std::optional<Range> mean_range(const std::vector<double>& values);

}  // namespace dual_task::report
