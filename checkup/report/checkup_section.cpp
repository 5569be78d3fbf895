/*
 * Builds the check-up's HTML for two places, a section of one person's page and a table in the
 * care centre's index, by appending to the caller's string. attach_family_parts loads the records
 * and, if there are any, hangs a CheckupPart on the report data. The part offers its section and
 * opening sentence through the FamilyPart interface, and append_family_index finds it again by a
 * cast, so attaching has to come before writing. Names of people and of the files read are escaped
 * on the way, while the named texts go in as HTML.
 */
#include "checkup_section.h"

#include <algorithm>
#include <memory>

#include "checkup_report_text.h"
#include "dual_task/report/html_format.h"
#include "dual_task/report/html_page.h"
#include "dual_task/report/report_text.h"

namespace checkup::report {

namespace {

// A cell's attributes: its column's name, which a phone shows beside the figure when the table
// becomes a card per row, and its class.
std::string label(const char* column, const char* css_class = nullptr) {
  // Both attributes begin with a space, so the result can follow the tag name directly. The column
  // goes in as it stands and must hold no double quote.
  std::string out = css_class ? std::string(" class=\"") + css_class + "\"" : std::string();
  return out + " data-label=\"" + column + "\"";
}

using dual_task::report::esc;
using dual_task::report::para;

void heading3(std::string& out, const std::string& html_text) {
  out += "<h3>" + html_text + "</h3>";
}

// Runs only when the pool holds a check-up. Each cost gets its four weeks' value, then its
// movement, then its trust. The last two rest on the eight weeks' window, which is why the size of
// s.changes, not of s.pool, goes to cost_change.
void append_weeks(std::string& out, const CheckupSummary& s) {
  heading3(out, text::pool_heading(s.pool.size()));
  const std::pair<Cost, const CostOverWeeks*> costs[] = {{Cost::Mixing, &s.mixing},
                                                         {Cost::Switch, &s.switch_cost}};
  for (const auto& [cost, w] : costs) {
    para(out, text::pooled_cost(cost, w->pooled), w->pooled.cost_ms ? "big" : nullptr);
    para(out, text::cost_change(w->change, s.changes.size()));
    para(out, text::trust(w->reliability, w->sem_ms));
  }
  para(out, text::pooled_errors(s.errors));
  para(out, text::pooled_score(s.mean_score, s.scores));
}

void append_last(std::string& out, const CheckupResult& last) {
  heading3(out, esc(text::last_heading(last.session->started_at)));
  // A check-up can also fail to be whole without having a session row. Nothing then records that
  // it was stopped, so the note is left out.
  if (!last.whole && last.session->has_session_row) para(out, text::STOPPED_NOT_POOLED);
  if (last.session->answers.empty()) {
    para(out, text::NO_ANSWER_ROWS);
    return;
  }
  para(out, text::one_checkup_score(last.figures));
  para(out, text::one_checkup_cost(Cost::Mixing, last.figures.mixing));
  para(out, text::one_checkup_cost(Cost::Switch, last.figures.switch_cost));
}

void append_table(std::string& out, const CheckupSummary& s) {
  heading3(out, text::TABLE_HEADING);
  para(out, text::TABLE_EXPLANATION);
  // Four columns, each check-up's result under its date and its accuracy under its score, so
  // that the table fits a printed page.
  out += std::string("<div class=\"table-scroll\" role=\"region\" aria-label=\"") +
         text::TABLE_NAME + "\" tabindex=\"0\"><table class=\"cards checkups\"><thead><tr>";
  // The order must match the cells below, which repeat these names as their labels.
  for (const char* column :
       {text::COLUMN_DATE, text::COLUMN_SCORE, text::MIXING_NAME, text::SWITCH_NAME}) {
    out += std::string("<th scope=\"col\">") + column + "</th>";
  }
  out += "</tr></thead><tbody>";
  // checkups runs oldest first, so walking it backwards puts the latest on top.
  for (auto it = s.checkups.rbegin(); it != s.checkups.rend(); ++it) {
    const CheckupFigures& f = it->figures;
    out += "<tr><td" + label(text::COLUMN_DATE) + ">" +
           esc(dual_task::report::table_date(it->session->started_at)) +
           "<br><span class=\"trend\">" + text::status_words(*it->session) + "</span></td><td" +
           label(text::COLUMN_SCORE, "num") + ">" +
           (f.score ? text::score_text(*f.score) : dual_task::report::text::NO_FIGURE);
    if (f.accuracy) {
      out += "<br><span class=\"trend\">" + std::string(text::COLUMN_ACCURACY) + " " +
             dual_task::report::percent(*f.accuracy) + "% (" + std::to_string(f.correct) + "/" +
             std::to_string(f.answered) + ")</span>";
    }
    out += "</td><td" + label(text::MIXING_NAME, "num") + ">" + text::cost_cell(f.mixing) +
           "</td><td" + label(text::SWITCH_NAME, "num") + ">" + text::cost_cell(f.switch_cost) +
           "</td></tr>";
  }
  out += "</tbody></table></div>";
}

void append_files(std::string& out, const CheckupRecords& r) {
  heading3(out, text::FILES_HEADING);
  std::vector<std::string> files = r.session_files;
  files.insert(files.end(), r.trial_files.begin(), r.trial_files.end());
  if (!files.empty()) {
    out += std::string("<p>") + text::CHECKUP_FILES + "</p><ul>";
    for (const std::string& f : files) out += "<li><code>" + esc(f) + "</code></li>";
    out += "</ul>";
  }
  para(out, text::rows_read(r.session_rows, r.trial_rows));
  para(out, text::left_out(r.malformed_rows, r.duplicate_rows, r.conflicting_rows));
  // These are examples only; the full number stands in the left_out sentence above.
  if (!r.skipped_examples.empty()) {
    out += std::string("<p>") + text::SKIPPED_ROWS + "</p><ul>";
    for (const dual_task::SkippedRow& row : r.skipped_examples) {
      out += "<li><code>" + esc(row.file) + "</code> " +
             dual_task::report::text::line_number(row.line) + ": " + esc(row.reason) + "</li>";
    }
    out += "</ul>";
  }
  if (!r.unread_record_files.empty()) {
    out += std::string("<p>") + text::UNREAD_FILES + "</p><ul>";
    for (const dual_task::UnreadRecordFile& f : r.unread_record_files) {
      out += "<li>" + dual_task::report::text::unread_record_file(f) + "</li>";
    }
    out += "</ul>";
  }
}

}  // namespace

void append_checkup_section(std::string& out, const CheckupRecords& records,
                            const CheckupSummary& summary) {
  out +=
      std::string("<section id=\"checkup\" class=\"long\"><h2>") + text::SECTION_HEADING + "</h2>";
  para(out, text::SECTION_LEAD, "lead");
  const std::string opening = text::opening_sentence(summary);
  if (!opening.empty()) para(out, esc(opening), "big");
  // With no whole check-up there is nothing to pool, but a stopped one still gets its own figures
  // and its table row below.
  if (summary.pool.empty()) {
    para(out, text::NO_WHOLE_CHECKUP);
  } else {
    para(out, text::MIXING_EXPLAINED);
    para(out, text::SWITCH_EXPLAINED);
    append_weeks(out, summary);
  }
  // last() is null exactly when checkups is empty, so the table is never written without rows.
  if (const CheckupResult* last = summary.last()) {
    append_last(out, *last);
    append_table(out, summary);
  }
  heading3(out, text::HOW_HEADING);
  para(out, text::HOW_COMPUTED);
  para(out, text::NOT_DIAGNOSIS);
  append_files(out, records);
  out += "</section>";
}

void CheckupPart::append_page_section(std::string& out) const {
  append_checkup_section(out, records_, summary_);
}

std::string CheckupPart::opening_sentence() const {
  return text::opening_sentence(summary_);
}

}  // namespace checkup::report

// The first game's pages reach the check-up here.
namespace dual_task::report {

void attach_family_parts(ReportData& data, const std::vector<std::filesystem::path>& files) {
  checkup::report::CheckupRecords records = checkup::report::load_checkup_records(data.dir, files);
  // Without check-up records the data stays as it was: no part is set and the unknown files remain
  // listed.
  if (!records.any()) return;
  // The check-up's files are known, not files of an unknown kind.
  std::vector<std::string>& unknown = data.unknown_files;
  // Must come before the move below, because the lambda still reads records.read_files. remove_if
  // only shifts the kept names forward, so erase has to cut off the tail.
  unknown.erase(std::remove_if(unknown.begin(), unknown.end(),
                               [&](const std::string& name) {
                                 return std::find(records.read_files.begin(),
                                                  records.read_files.end(),
                                                  name) != records.read_files.end();
                               }),
                unknown.end());
  // The constructor moves the records into the part and only then summarises them there. The
  // summary keeps pointers to the sessions, so it has to be made from the records the part itself
  // holds. A copied part would point into the old one, which is why copying is deleted and the
  // part is shared by pointer.
  data.family_part = std::make_shared<checkup::report::CheckupPart>(std::move(records));
}

// Inside this function text means the check-up's texts and hides dual_task::report::text, so
// NO_FIGURE is brought in by its full name.
void append_family_index(std::string& out, const CentreData& centre) {
  namespace text = checkup::report::text;
  using checkup::report::CheckupPart;
  using checkup::report::label;
  using dual_task::report::text::NO_FIGURE;
  const auto part_of = [](const PersonRecords& p) {
    // Gives null for a person without a part as well as for a part of another kind.
    return dynamic_cast<const CheckupPart*>(p.data.family_part.get());
  };
  // If nobody has a check-up part, the index gets no heading and no empty table.
  if (std::none_of(centre.people.begin(), centre.people.end(), part_of)) return;
  out += std::string("<section id=\"checkup-people\" class=\"long\"><h2>") + text::INDEX_HEADING +
         "</h2>";
  para(out, text::INDEX_EXPLAINED);
  out += std::string("<div class=\"table-scroll\" role=\"region\" aria-label=\"") +
         text::INDEX_TABLE_NAME +
         "\" tabindex=\"0\"><table class=\"cards checkup-people\"><thead><tr>";
  // Five columns, the count of check-ups under the last one's date, so that it fits a printed
  // page.
  for (const char* column : {text::COLUMN_NAME, text::COLUMN_LAST, text::COLUMN_LAST_SCORE,
                             text::COLUMN_MIXING, text::COLUMN_SWITCH}) {
    out += std::string("<th scope=\"col\">") + column + "</th>";
  }
  out += "</tr></thead><tbody>";
  for (const PersonRecords& person : centre.people) {
    out += "<tr><th scope=\"row\">" + esc(person.name) + "</th>";
    const CheckupPart* part = part_of(person);
    // A missing part and a part without check-ups both end as a null last, so they share the
    // one-cell row below.
    const checkup::report::CheckupResult* last = part ? part->summary().last() : nullptr;
    if (!last) {
      // The cell spans 4 columns, the five of the head less the name; a new column must change
      // this number too.
      out += std::string("<td colspan=\"4\">") + text::NO_CHECKUPS + "</td></tr>";
      continue;
    }
    const checkup::report::CheckupSummary& s = part->summary();
    // The count takes in stopped check-ups, while the two costs rest on whole ones from the four
    // weeks' window.
    out += "<td" + label(text::COLUMN_LAST) + ">" + esc(table_date(last->session->started_at)) +
           "<br><span class=\"trend\">" + text::checkup_count(s.checkups.size()) +
           "</span></td><td" + label(text::COLUMN_LAST_SCORE, "num") + ">" +
           (last->figures.score ? text::score_text(*last->figures.score) : std::string(NO_FIGURE)) +
           "</td><td" + label(text::COLUMN_MIXING, "num") + ">" + text::index_cost(s.mixing) +
           "</td><td" + label(text::COLUMN_SWITCH, "num") + ">" + text::index_cost(s.switch_cost) +
           "</td></tr>";
  }
  out += "</tbody></table></div></section>";
}

}  // namespace dual_task::report
