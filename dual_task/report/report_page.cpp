// The report page: one self-contained large-print Korean HTML page with inline SVG charts.
// No scripts, no external files; everything read from the CSV files is escaped. Its words are
// in report_text.h.
#include <algorithm>
#include <string>
#include <vector>

#include "dual_task/report/chart_series.h"
#include "dual_task/report/family_part.h"
#include "dual_task/report/html_format.h"
#include "dual_task/report/html_page.h"
#include "dual_task/report/figures.h"
#include "dual_task/report/long_history.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"
#include "dual_task/report/range_cache.h"
#include "dual_task/report/report_charts.h"
#include "dual_task/report/report_text.h"
#include "dual_task/report/svg_chart.h"

namespace dual_task {

namespace {

using report::para;
namespace text = report::text;

// The page's opening: what it is (and that it is no diagnosis), or that nothing is recorded yet.
void append_intro(std::string& out, const std::vector<SessionSummary>& sessions) {
  out += std::string("<h1>") + text::PAGE_TITLE + "</h1>";
  para(out, text::INTRO_LEAD, "lead");
  if (sessions.empty()) para(out, text::NO_RECORDS_YET, "big");
}

// A notice near the top when some of the records were left out, so the numbers below are not
// taken for the whole story; the details are in the files section.
void append_left_out_notice(std::string& out, const ReportData& data) {
  const bool unread = data.malformed_rows > 0 || !data.unreadable_files.empty();
  const std::vector<UnreadRecordFile>& unread_files = data.unread_record_files;
  if (!unread && data.conflicting_rows <= 0 && unread_files.empty()) return;
  std::vector<std::string> counts;
  if (unread) counts.push_back(text::unread_rows(data.malformed_rows));
  if (!data.unreadable_files.empty()) {
    counts.push_back(text::unreadable_files(data.unreadable_files.size()));
  }
  if (!unread_files.empty()) {
    long long rows = 0;
    for (const UnreadRecordFile& f : unread_files) rows += f.rows;
    counts.push_back(text::unread_record_files(unread_files.size(), rows));
  }
  if (data.conflicting_rows > 0) counts.push_back(text::conflicting_rows(data.conflicting_rows));
  std::string joined;
  for (const std::string& c : counts) joined += (joined.empty() ? "" : ", ") + c;
  para(out, text::left_out_notice(joined), "notice");
}

// Opens a section with its heading.
void open_section(std::string& out, const char* id, const char* cls, const char* heading) {
  out += std::string("<section id=\"") + id + "\"" +
         (cls ? std::string(" class=\"") + cls + "\"" : "") + "><h2>" + heading + "</h2>";
}

// What the game measures reliably over the weeks: the accuracy and the usual answer time of
// every question of the last four weeks together.
text::RecentPractice recent_practice(const std::vector<const SessionSummary*>& window) {
  text::RecentPractice recent;
  recent.first_started_at = window.front()->started_at;
  recent.last_started_at = window.back()->started_at;
  recent.sessions = window.size();
  std::vector<double> rts;
  for (const SessionSummary* s : window) {
    recent.right += s->correct;
    recent.answered += s->correct + s->wrong;
    rts.insert(rts.end(), s->rts.begin(), s->rts.end());
  }
  if (static_cast<int>(rts.size()) >= MIN_USABLE_TRIALS) recent.usual_ms = median(std::move(rts));
  return recent;
}

// The first screen, for the player: a sentence or two in plain words and seconds, before any
// range or count, then how many sessions the page covers. `more` is one further sentence of the
// same kind (another game's), if any.
void append_first_screen(std::string& out, const std::vector<SessionSummary>& sessions,
                         const std::string& more) {
  const std::vector<const SessionSummary*> window = window_sessions(sessions, sessions.size() - 1);
  open_section(out, "first", "summary", text::FIRST_HEADING);
  para(out, text::how_practice_went(recent_practice(window)), "big");
  if (std::string moved = text::how_accuracy_moved(accuracy_change(window).direction);
      !moved.empty()) {
    para(out, moved);
  }
  if (!more.empty()) para(out, more, "more");
  para(out, text::sessions_so_far(sessions));
  out += "</section>";
}

// The carer's section: the switch cost of the last four weeks' games taken together, its range
// and counts, and how it and the accuracy moved over those weeks.
void append_recent(std::string& out, const std::vector<SessionSummary>& sessions,
                   report::RangeCache* cache) {
  const std::vector<const SessionSummary*> window = window_sessions(sessions, sessions.size() - 1);
  const PooledCost pooled = pool_switch_cost(window);
  open_section(out, "recent", "summary", text::RECENT_HEADING);
  para(out, text::RECENT_LEAD);
  para(out, text::recent_window(window.front()->started_at, window.size()));
  para(out, text::pooled_cost(pooled, pooled_cost_range(window, pooled, cache)));
  para(out, text::cost_change(switch_cost_change(window, cache)));
  para(out, text::accuracy_change(accuracy_change(window)));
  out += "</section>";
}

void append_last_session(std::string& out, const SessionSummary& s) {
  open_section(out, "last", "summary", text::LAST_HEADING);
  para(out, text::played_at(s.started_at));
  if (s.correct + s.wrong == 0) {
    para(out, text::NOTHING_ANSWERED);
  } else {
    para(out, text::last_accuracy(s), "big");
    if (s.trial_rows > 0) {
      for (const std::string& finding : text::trial_findings(s)) para(out, finding);
    } else if (s.conflicting_rows > 0) {
      para(out, text::CONFLICTING_SESSION);
    } else {
      para(out, text::NO_TRIAL_ROWS);
    }
  }
  out += "</section>";
}

void append_chart_section(std::string& out, const report::Chart& chart,
                          const std::vector<SessionSummary>& sessions, const report::Slots& slots,
                          report::RangeCache* cache) {
  open_section(out, chart.section_id, nullptr, chart.words.heading);
  para(out, chart.words.explanation);
  if (slots.per_point) para(out, slots.per_point);
  if (slots.ranges_from_sessions) para(out, text::POINT_RANGE_FROM_SESSIONS);
  std::vector<report::Series> series;
  const double lines = static_cast<double>(chart.lines.size());
  for (std::size_t k = 0; k < chart.lines.size(); ++k) {
    series.push_back(report::series_of(chart.lines[k], sessions, slots, cache,
                                       std::string(chart.section_id) + ":" + std::to_string(k)));
    // Lines side by side within their slot, their ranges apart, never more than a slot wide.
    const double slot = (report::RIGHT - report::LEFT) / static_cast<double>(slots.dates.size());
    series.back().dodge = (static_cast<double>(k) - (lines - 1) / 2) * std::min(14.0, slot / lines);
  }
  report::append_chart(out, chart, series, slots);
  out += "</section>";
}

// A cell of a table that becomes a card on a narrow screen: `label` is its column's name, which
// the card shows beside the figure; `cls` names what it holds, so that styles never depend on
// the cell's place in its row.
void open_cell(std::string& out, const char* cls, const char* label) {
  out += std::string("<td class=\"") + cls + "\" data-label=\"" + label + "\">";
}

// One session's row of the table, its figures in their cells.
void append_table_row(std::string& out, const SessionSummary& s, report::RangeCache* cache) {
  out += "<tr class=\"session\">";
  open_cell(out, "date", text::COLUMN_DATE);
  out += report::esc(report::table_date(s.started_at)) + "</td>";
  open_cell(out, "result", text::COLUMN_RESULT);
  out += text::status_words(s) + "</td>";
  open_cell(out, "num accuracy", text::COLUMN_ACCURACY);
  if (s.accuracy) {
    out += report::percent(*s.accuracy) + "% (" + std::to_string(s.correct) + "/" +
           std::to_string(s.correct + s.wrong) + ")";
  } else {
    out += text::NO_FIGURE;
  }
  out += "</td>";
  open_cell(out, "num time", text::COLUMN_TIME);
  out += s.median_rt_ms ? text::seconds(*s.median_rt_ms, text::TIME_DECIMALS) : text::NO_FIGURE;
  out += "</td>";
  open_cell(out, "num cost", text::COLUMN_COST);
  const SwitchCost& c = s.switch_cost;
  if (c.cost_ms) {
    out += text::cost_seconds(*c.switch_median_ms, *c.repeat_median_ms);
    auto draw = [&c] { return cost_range(c.switch_rts, c.repeat_rts); };
    const std::optional<Range> r =
        cache ? cache->get({"cost", s.started_at, s.trials_digest}, draw) : draw();
    if (r) {
      out += "<br><span class=\"trend\">" +
             text::about(text::seconds_range(*r, text::COST_DECIMALS)) + "<br>" +
             text::question_counts(c.switch_rts.size(), c.repeat_rts.size()) + "</span>";
    }
  } else {
    out += text::NO_FIGURE;
  }
  out += "</td></tr>";
}

// A row for the sessions [first, last) of a week, a month or a year, in the cells and classes of
// a session's row: the answers of them all taken together, and the mean of their usual times and
// of their switch costs, the cost with the range of that mean.
void append_period_row(std::string& out, const std::vector<SessionSummary>& sessions,
                       const report::TableRow& row) {
  const std::string& first = sessions[row.first].started_at;
  const std::size_t count = row.last - row.first;
  long long completed = 0, stopped = 0, other = 0, right = 0, answered = 0;
  std::vector<double> times, costs;
  for (std::size_t i = row.first; i < row.last; ++i) {
    const SessionSummary& s = sessions[i];
    (!s.has_session_row || (s.status != "completed" && s.status != "stopped")
         ? other
         : (s.status == "completed" ? completed : stopped))++;
    right += s.correct;
    answered += s.correct + s.wrong;
    if (s.median_rt_ms) times.push_back(*s.median_rt_ms);
    if (s.switch_cost.cost_ms) costs.push_back(*s.switch_cost.cost_ms);
  }
  const std::string label =
      row.period == report::Period::Week
          ? text::week_row(first, count)
          : (row.period == report::Period::Month ? text::month_row(first, count)
                                                 : text::year_row(first, count));
  auto mean = [](const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
  };
  out += "<tr class=\"period\">";
  open_cell(out, "date", text::COLUMN_DATE);
  out += report::esc(label) + "</td>";
  open_cell(out, "result", text::COLUMN_RESULT);
  out += text::period_status(completed, stopped, other) + "</td>";
  open_cell(out, "num accuracy", text::COLUMN_ACCURACY);
  if (const std::optional<double> accuracy = report::rate(right, answered)) {
    out += report::percent(*accuracy) + "% (" + std::to_string(right) + "/" +
           std::to_string(answered) + ")";
  } else {
    out += text::NO_FIGURE;
  }
  out += "</td>";
  open_cell(out, "num time", text::COLUMN_TIME);
  out += times.empty() ? text::NO_FIGURE
                       : text::mean_of(text::seconds(mean(times), text::TIME_DECIMALS));
  out += "</td>";
  open_cell(out, "num cost", text::COLUMN_COST);
  if (costs.empty()) {
    out += text::NO_FIGURE;
  } else {
    out += text::mean_of(text::seconds(mean(costs), text::COST_DECIMALS));
    out += "<br><span class=\"trend\">";
    if (const std::optional<Range> r = report::mean_range(costs)) {
      out += text::about(text::seconds_range(*r, text::COST_DECIMALS)) + "<br>";
    }
    out += text::cost_sessions(costs.size()) + "</span>";
  }
  out += "</td></tr>";
}

void append_table(std::string& out, const std::vector<SessionSummary>& sessions,
                  report::RangeCache* cache) {
  open_section(out, "sessions", "long", text::TABLE_HEADING);
  para(out, text::TABLE_EXPLANATION);
  if (report::long_history(sessions.size())) para(out, text::TABLE_PERIODS_EXPLANATION);
  // A table wider than its box scrolls in it, not the whole page, and the box takes the keyboard
  // focus so that it can be scrolled without a pointer; on a phone each row is a card instead.
  out +=
      std::string("<div class=\"table-scroll\" role=\"region\" aria-label=\"") + text::TABLE_NAME +
      "\" tabindex=\"0\"><table class=\"cards\"><thead><tr><th scope=\"col\">" + text::COLUMN_DATE +
      "</th><th scope=\"col\">" + text::COLUMN_RESULT + "</th><th scope=\"col\">" +
      text::COLUMN_ACCURACY + "</th><th scope=\"col\">" + text::COLUMN_TIME +
      "</th><th scope=\"col\">" + text::COLUMN_COST + "</th></tr></thead><tbody>";
  for (const report::TableRow& row : report::table_rows(sessions)) {
    if (row.period == report::Period::Session) {
      append_table_row(out, sessions[row.first], cache);
    } else {
      append_period_row(out, sessions, row);
    }
  }
  out += "</tbody></table></div></section>";
}

void append_about(std::string& out, const ReportData& data) {
  open_section(out, "about", "long", text::ABOUT_HEADING);
  out += std::string("<h3>") + text::WHERE_HEADING + "</h3>";
  para(out, data.store == RecordStore::Browser ? text::IN_THE_BROWSER : text::in_the_folder(data));
  para(out, text::WHAT_IS_WRITTEN);
  out += std::string("<h3>") + text::SWITCH_COST_HEADING + "</h3>";
  para(out, text::SWITCH_COST_EXPLAINED);
  out += std::string("<h3>") + text::TRUST_HEADING + "</h3>";
  para(out, text::RANGES_EXPLAINED);
  para(out, text::CHANGE_EXPLAINED);
  out += std::string("<h3>") + text::HOW_HEADING + "</h3>";
  para(out, text::how_computed());
  para(out, text::TIMING_NOTE);
  out += std::string("<h3>") + text::NOT_DIAGNOSIS_HEADING + "</h3>";
  para(out, text::NOT_DIAGNOSIS);
  out += "</section>";
}

// The names of `names`, if any, as a list under `label`.
void append_name_list(std::string& out, const char* label, const std::vector<std::string>& names) {
  if (names.empty()) return;
  out += std::string("<p>") + label + "</p><ul>";
  for (const std::string& name : names) out += "<li><code>" + report::esc(name) + "</code></li>";
  out += "</ul>";
}

void append_skipped_rows(std::string& out, const ReportData& data) {
  if (data.skipped_examples.empty()) return;
  out += "<p>" + text::skipped_rows(data.skipped_examples.size(), data.malformed_rows) + "</p><ul>";
  for (const SkippedRow& row : data.skipped_examples) {
    out += "<li><code>" + report::esc(row.file) + "</code> " + text::line_number(row.line) + ": " +
           report::esc(row.reason) + "</li>";
  }
  out += "</ul>";
}

void append_files(std::string& out, const ReportData& data) {
  const bool problems = data.malformed_rows > 0 || data.conflicting_rows > 0 ||
                        !data.unreadable_files.empty() || !data.unknown_files.empty() ||
                        !data.unread_record_files.empty();
  open_section(out, "files", "long",
               problems ? text::FILES_AND_PROBLEMS_HEADING : text::FILES_HEADING);
  append_name_list(out, text::SESSION_FILES, data.session_files);
  append_name_list(out, text::TRIAL_FILES, data.trial_files);
  para(out, text::rows_read(data.session_rows, data.trial_rows));
  para(out, text::malformed_count(data.malformed_rows));
  if (data.foreign_rows > 0) para(out, text::foreign_rows(data.foreign_rows));
  if (data.duplicate_rows > 0) para(out, text::duplicate_rows(data.duplicate_rows));
  if (data.conflicting_rows > 0) para(out, text::conflicting_count(data.conflicting_rows));
  append_skipped_rows(out, data);
  report::append_unread_record_files(out, data.unread_record_files);
  append_name_list(out, text::UNKNOWN_FILES, data.unknown_files);
  append_name_list(out, text::UNREADABLE_FILES, data.unreadable_files);
  out += "</section>";
}

}  // namespace

std::string render_progress_report(const ReportData& data) {
  const std::vector<SessionSummary>& sessions = data.sessions;
  std::string out;
  // A session's row and its share of the charts take about 1.5 kB; a long history's table
  // gathers its older sessions, and its charts have at most a few hundred points.
  out.reserve(4096 +
              std::min<std::size_t>(sessions.size(), 2 * report::LONG_HISTORY_SESSIONS) * 1500);
  report::append_head(out, text::PAGE_TITLE);
  append_intro(out, sessions);
  append_left_out_notice(out, data);
  if (!sessions.empty()) {
    // Another game's one-sentence summary (the check-up's), when its records are there, joins
    // the first screen; its own section follows this game's.
    append_first_screen(out, sessions,
                        data.family_part ? data.family_part->opening_sentence() : std::string());
    append_recent(out, sessions, data.ranges.get());
    append_last_session(out, sessions.back());
    const report::Slots slots = report::make_slots(sessions);
    for (const report::Chart& chart : report::report_charts()) {
      append_chart_section(out, chart, sessions, slots, data.ranges.get());
    }
    append_table(out, sessions, data.ranges.get());
  }
  if (data.family_part) data.family_part->append_page_section(out);
  append_about(out, data);
  append_files(out, data);
  out += "</main></body></html>\n";
  return out;
}

}  // namespace dual_task
