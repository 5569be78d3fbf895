/*
 * Keeps a long record manageable: it sets which sessions share a table row, empties or trims the
 * lists of question times, and estimates a mean's range from session values alone. Table rows run
 * newest first and refer to sessions by half-open index ranges, so the list must be ordered oldest
 * first.
 */
#include "dual_task/report/long_history.h"

#include <cmath>

#include "dual_task/report/html_format.h"

namespace dual_task::report {

namespace {

void release(TimeList& v) {
  v.clear();
}

void fit(TimeList& v) {
  v.shrink_to_fit();
}

// The period's key of a session: rows gather the sessions of one key that follow each other.
long period_key(Period period, const std::string& t) {
  switch (period) {
    case Period::Week:
      // Day 3, a Sunday, gives week 0, and day 4, a Monday, gives week 1.
      return (day_number(t) + 3) / 7;  // weeks start on Monday; 1970-01-01 was a Thursday
    case Period::Month:
      return part(t, 0, 4) * 12L + part(t, 5, 2);
    case Period::Year:
      return part(t, 0, 4);
    case Period::Session:
      break;
  }
  return 0;
}

}  // namespace

// Medians, counts and costs stay, so whatever needs the single times must run before this.
void drop_question_times(SessionSummary& s) {
  release(s.rts);
  SwitchCost& c = s.switch_cost;
  release(c.repeat_rts);
  release(c.switch_rts);
  release(c.alternating_rts);
  release(c.three_rule_rts);
}

void fit_question_times(SessionSummary& s) {
  fit(s.rts);
  SwitchCost& c = s.switch_cost;
  fit(c.repeat_rts);
  fit(c.switch_rts);
  fit(c.alternating_rts);
  fit(c.three_rule_rts);
}

std::vector<TableRow> table_rows(const std::vector<SessionSummary>& sessions) {
  std::vector<TableRow> rows;
  const std::size_t n = sessions.size();
  if (!long_history(n)) {
    rows.reserve(n);
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping, also
    // for an empty list.
    for (std::size_t i = n; i-- > 0;) rows.push_back({Period::Session, i, i + 1});
    return rows;
  }
  // Ages are measured from the newest session, not from today.
  const long last_day = day_number(sessions.back().started_at);
  std::size_t recent = n;  // the first session of the recent part
  while (recent > 0 && n - recent < LONG_HISTORY_SESSIONS &&
         last_day - day_number(sessions[recent - 1].started_at) <= RECENT_DAYS) {
    --recent;
  }
  for (std::size_t i = n; i-- > recent;) rows.push_back({Period::Session, i, i + 1});
  auto period_of = [&](std::size_t i) {
    const long age = last_day - day_number(sessions[i].started_at);
    return age <= WEEK_ROWS_DAYS ? Period::Week
                                 : (age <= MONTH_ROWS_DAYS ? Period::Month : Period::Year);
  };
  for (std::size_t end = recent; end > 0;) {
    const Period period = period_of(end - 1);
    const long key = period_key(period, sessions[end - 1].started_at);
    std::size_t begin = end - 1;
    // The period is compared as well as the key, so a month crossing an age limit is split. If
    // sessions 4 to 6 match, the row is {4, 7} and the next one ends at 4.
    while (begin > 0 && period_of(begin - 1) == period &&
           period_key(period, sessions[begin - 1].started_at) == key) {
      --begin;
    }
    rows.push_back({period, begin, end});
    end = begin;
  }
  return rows;
}

std::optional<Range> mean_range(const std::vector<double>& values) {
  if (values.size() < 3) return std::nullopt;
  double sum = 0;
  for (double v : values) sum += v;
  const double n = static_cast<double>(values.size());
  const double mean = sum / n;
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  // For 10, 12 and 14 the mean is 12 and the squares sum to 8, so half is 1.96 × √(8 / 2 / 3),
  // about 2.26.
  const double half = 1.96 * std::sqrt(squares / (n - 1) / n);
  return Range{mean - half, mean + half};
}

}  // namespace dual_task::report
