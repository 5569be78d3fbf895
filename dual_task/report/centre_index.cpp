// The index page of a care centre's folder: a line per person, linking to the report in that
// person's folder, with the last session's accuracy and the last four weeks' switch cost.
#include <algorithm>
#include <string>
#include <vector>

#include "dual_task/report/family_part.h"
#include "dual_task/report/html_format.h"
#include "dual_task/report/html_page.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"
#include "dual_task/report/report_text.h"

namespace dual_task {

namespace {

using report::esc;
using report::para;
namespace text = report::text;

// A folder name as a relative link: every byte outside the unreserved characters escaped.
std::string link_to(const std::string& folder) {
  static const char* const HEX = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : folder) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out + "/" + REPORT_FILE_NAME;
}

// A cell of the table that becomes a card on a narrow screen, named by class and labelled with
// its column's name for the card.
std::string cell(const char* cls, const char* label, const std::string& html) {
  return std::string("<td class=\"") + cls + "\" data-label=\"" + label + "\">" + html + "</td>";
}

// A figure and its direction over four weeks, as one table cell.
std::string figure_cell(const char* cls, const char* label, const std::string& figure, Direction d,
                        bool cost) {
  return cell(cls, label,
              figure + "<br><span class=\"trend\">" + text::four_weeks(d, cost) + "</span>");
}

// The last session's accuracy with its range.
std::string accuracy_figure(const SessionSummary& last) {
  if (!last.accuracy) return text::NO_FIGURE;
  std::string accuracy = report::percent(*last.accuracy) + "%";
  if (const std::optional<Range> r = rate_range(last.correct, last.correct + last.wrong)) {
    accuracy += "<br><span class=\"trend\">" + text::about(text::percent_range(*r)) + "</span>";
  }
  return accuracy;
}

// One game's switch cost swings too far to stand for a person: the four weeks' questions
// together do.
std::string pooled_cost_figure(const std::vector<const SessionSummary*>& window,
                               report::RangeCache* cache) {
  const PooledCost pooled = pool_switch_cost(window);
  if (!pooled.cost_ms) return text::NO_FIGURE;
  std::string cost = text::cost_seconds(*pooled.switch_median_ms, *pooled.repeat_median_ms);
  if (const std::optional<Range> r = pooled_cost_range(window, pooled, cache)) {
    cost += "<br><span class=\"trend\">" +
            text::about(text::seconds_range(*r, text::COST_DECIMALS)) + "</span>";
  }
  return cost;
}

void append_person_row(std::string& out, const PersonRecords& person) {
  const std::vector<SessionSummary>& sessions = person.data.sessions;
  out += "<tr class=\"person\"><th scope=\"row\" class=\"name\"><a href=\"" +
         esc(link_to(person.name)) + "\">" + esc(person.name) + "</a>";
  const ReportData& d = person.data;
  long long unread =
      d.malformed_rows + d.conflicting_rows + static_cast<long long>(d.unreadable_files.size());
  // A file whose header is not read holds its rows unread, or at least itself.
  for (const UnreadRecordFile& f : d.unread_record_files) unread += std::max(f.rows, 1LL);
  if (unread > 0) {
    out += "<br><span class=\"trend\">" + text::unread_records(unread) + "</span>";
  }
  out += "</th>";
  if (sessions.empty()) {
    out += std::string("<td colspan=\"4\" class=\"none\">") + text::NO_RECORDS + "</td></tr>";
    return;
  }
  const SessionSummary& last = sessions.back();
  out += cell("last", text::COLUMN_LAST, esc(report::table_date(last.started_at))) +
         cell("num sessions", text::COLUMN_SESSIONS, text::session_count(sessions.size()));
  const std::vector<const SessionSummary*> window = window_sessions(sessions, sessions.size() - 1);
  out += figure_cell("num accuracy", text::COLUMN_ACCURACY, accuracy_figure(last),
                     accuracy_change(window).direction, false);
  // The person's page has drawn these ranges already when its build kept them.
  report::RangeCache* cache = person.data.ranges.get();
  out += figure_cell("num cost", text::COLUMN_RECENT_COST, pooled_cost_figure(window, cache),
                     switch_cost_change(window, cache).direction, true);
  out += "</tr>";
}

void append_people_table(std::string& out, const CentreData& centre) {
  out += std::string("<div class=\"table-scroll\" role=\"region\" aria-label=\"") +
         text::PEOPLE_TABLE_NAME +
         "\" tabindex=\"0\"><table class=\"cards\"><thead><tr><th scope=\"col\">" +
         text::COLUMN_NAME + "</th><th scope=\"col\">" + text::COLUMN_LAST +
         "</th><th scope=\"col\">" + text::COLUMN_SESSIONS + "</th><th scope=\"col\">" +
         text::COLUMN_ACCURACY + "</th><th scope=\"col\">" + text::COLUMN_RECENT_COST +
         "</th></tr></thead><tbody>";
  for (const PersonRecords& person : centre.people) append_person_row(out, person);
  out += "</tbody></table></div>";
}

}  // namespace

std::string render_centre_index(const CentreData& centre) {
  std::string out;
  report::append_head(out, text::INDEX_TITLE);
  out += std::string("<h1>") + text::INDEX_TITLE + "</h1>";
  para(out, text::INDEX_LEAD, "lead");
  para(out, text::folder_read(centre.dir.u8string(), centre.people.size()));
  out += std::string("<section id=\"people\" class=\"long\"><h2>") + text::PEOPLE_HEADING + "</h2>";
  para(out, text::PEOPLE_EXPLAINED);
  append_people_table(out, centre);
  out += "</section>";
  report::append_family_index(out, centre);
  if (!centre.unread_record_files.empty()) {
    out += std::string("<section id=\"record-files\"><h2>") + text::UNREAD_RECORD_FILES_HEADING +
           "</h2>";
    report::append_unread_record_files(out, centre.unread_record_files);
    out += "</section>";
  }
  if (!centre.unreadable_files.empty()) {
    out += std::string("<section id=\"files\"><h2>") + text::UNREADABLE_FOLDERS + "</h2><ul>";
    for (const std::string& f : centre.unreadable_files) {
      out += "<li><code>" + esc(f) + "</code></li>";
    }
    out += "</ul></section>";
  }
  out += "</main></body></html>\n";
  return out;
}

}  // namespace dual_task
