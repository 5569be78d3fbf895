// dual_task_report: makes the progress report from a directory of session and trial CSV files,
// for example files gathered from several machines, or one report per person of a care centre.
//
//   dual_task_report <dir> [out.html]
//
// When <dir> itself holds record files, or out.html is given, everything in <dir> and up to two
// folders below it makes one report. Otherwise each folder of <dir> that holds records (one per
// person, named for them) gets its own report inside it, and <dir>/index.html links to them all.
// Exit status: 0 written; 1 a report could not be written; 2 wrong usage or <dir> is not a
// directory; 3 no session or trial file of this game was found in <dir>.
// A file or folder that could not be read, a link that could not be followed and a file like
// this game's records whose header is not the game's are named on standard error with the
// reason, whatever the exit status.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_arguments.h"
#include "dual_task/report/progress_report.h"
#include "shared_session_logger.h"

namespace fs = std::filesystem;

namespace {

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s <dir> [out.html]\n"
               "  Reads every %s and %s file in <dir> and up to two folders below it\n"
               "  (files are told apart by their header line, whatever their names) and writes\n"
               "  the progress report to out.html, by default <dir>/%s.\n"
               "  A <dir> without record files of its own whose folders hold records (one folder\n"
               "  per person) gets a report in each such folder and an index, <dir>/%s.\n",
               program, dual_task::SESSIONS_FILE_NAME, dual_task::TRIALS_FILE_NAME,
               dual_task::REPORT_FILE_NAME, dual_task::INDEX_FILE_NAME);
  return 2;
}

void print_unread_record_files(const std::vector<dual_task::UnreadRecordFile>& files,
                               const std::string& prefix) {
  for (const dual_task::UnreadRecordFile& f : files) {
    std::fprintf(stderr,
                 "dual_task_report: not read as this game's records: %s%s: %s (%lld rows)\n",
                 prefix.c_str(), f.file.c_str(), f.reason.c_str(), f.rows);
  }
}

void print_unreadable(const dual_task::ReportData& data, const std::string& prefix) {
  for (const std::string& f : data.unreadable_files) {
    std::fprintf(stderr, "dual_task_report: could not read %s%s\n", prefix.c_str(), f.c_str());
  }
  print_unread_record_files(data.unread_record_files, prefix);
}

// The ranges drawn for the page kept beside the records for the next build; a folder that cannot
// hold them (read-only, full) only makes the next build slower, and is named.
void keep_ranges(const dual_task::ReportData& data) {
  const std::string error = dual_task::keep_range_cache(data);
  if (!error.empty()) {
    std::fprintf(stderr, "dual_task_report: the ranges are drawn anew next time: %s\n",
                 error.c_str());
  }
}

// One report of everything in `dir`.
int single_report(const fs::path& dir, const std::string& shown, const fs::path& out) {
  dual_task::ReportData data = dual_task::load_report_data(dir);
  if (data.session_files.empty() && data.trial_files.empty()) {
    std::fprintf(stderr,
                 "dual_task_report: %s: no session or trial file of this game here "
                 "(looked for CSV files whose first line is the header of %s or %s)\n",
                 shown.c_str(), dual_task::SESSIONS_FILE_NAME, dual_task::TRIALS_FILE_NAME);
    print_unreadable(data, "");
    return 3;
  }
  dual_task::use_range_cache(data);
  dual_task::write_report_file(out, dual_task::render_progress_report(data));
  keep_ranges(data);
  std::printf("%s\n", out.u8string().c_str());
  std::printf(
      "%zu sessions from %zu session and %zu trial files; %lld session rows, %lld trial "
      "rows; %lld malformed rows skipped, %lld rows of other games, %lld duplicates, %lld "
      "conflicting trial rows left out\n",
      data.sessions.size(), data.session_files.size(), data.trial_files.size(), data.session_rows,
      data.trial_rows, data.malformed_rows, data.foreign_rows, data.duplicate_rows,
      data.conflicting_rows);
  for (const dual_task::SkippedRow& row : data.skipped_examples) {
    std::fprintf(stderr, "skipped %s line %lld: %s\n", row.file.c_str(), row.line,
                 row.reason.c_str());
  }
  print_unreadable(data, "");
  return 0;
}

// A report in each person's folder and the index beside them. A report that cannot be written
// does not keep the others from being written.
int centre_reports(dual_task::CentreData& centre) {
  int status = 0;
  for (dual_task::PersonRecords& person : centre.people) {
    const fs::path out = person.data.dir / dual_task::REPORT_FILE_NAME;
    try {
      dual_task::use_range_cache(person.data);
      dual_task::write_report_file(out, dual_task::render_progress_report(person.data));
      keep_ranges(person.data);
      std::printf("%s: %zu sessions, %lld malformed rows skipped\n", out.u8string().c_str(),
                  person.data.sessions.size(), person.data.malformed_rows);
    } catch (const SessionLogError& e) {
      std::fprintf(stderr, "dual_task_report: cannot write the report: %s\n", e.what());
      status = 1;
    }
    print_unreadable(person.data, person.name + "/");
  }
  for (const std::string& f : centre.unreadable_files) {
    std::fprintf(stderr, "dual_task_report: could not read %s\n", f.c_str());
  }
  print_unread_record_files(centre.unread_record_files, "");
  const fs::path index = centre.dir / dual_task::INDEX_FILE_NAME;
  try {
    dual_task::write_report_file(index, dual_task::render_centre_index(centre));
    std::printf("%s: %zu people\n", index.u8string().c_str(), centre.people.size());
  } catch (const SessionLogError& e) {
    std::fprintf(stderr, "dual_task_report: cannot write the index: %s\n", e.what());
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = dual_task::utf8_arguments(argc, argv);
  if (argc < 2 || argc > 3) return usage(argc > 0 ? args[0].c_str() : "dual_task_report");
  const std::string first = args[1];
  if (first == "-h" || first == "--help") {
    usage(args[0].c_str());
    return 0;
  }
  const fs::path dir = fs::u8path(first);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "dual_task_report: %s: %s\n", first.c_str(),
                 ec ? ec.message().c_str() : "not a directory");
    return 2;
  }
  try {
    if (argc == 2 && !dual_task::holds_record_files(dir)) {
      dual_task::CentreData centre = dual_task::load_centre_data(dir);
      if (!centre.people.empty()) return centre_reports(centre);
    }
    return single_report(dir, first,
                         argc == 3 ? fs::u8path(args[2]) : dir / dual_task::REPORT_FILE_NAME);
  } catch (const SessionLogError& e) {
    std::fprintf(stderr, "dual_task_report: cannot write the report: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dual_task_report: %s\n", e.what());
    return 1;
  }
}
