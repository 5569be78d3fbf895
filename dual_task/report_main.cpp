// dual_task_report: makes the progress report from a directory of session and trial CSV files,
// for example files gathered from several machines.
//
//   dual_task_report <dir> [out.html]
//
// Exit status: 0 written; 1 the report could not be written; 2 wrong usage or <dir> is not a
// directory; 3 no session or trial file of this game was found in <dir>.
// A file or folder that could not be read is named on standard error with the system's reason,
// whatever the exit status.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "program_arguments.h"
#include "progress_report.h"
#include "shared_session_logger.h"

namespace fs = std::filesystem;

namespace {

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s <dir> [out.html]\n"
               "  Reads every %s and %s file in <dir> and up to two folders below it\n"
               "  (files are told apart by their header line, whatever their names) and writes\n"
               "  the progress report to out.html, by default <dir>/%s.\n",
               program, dual_task::SESSIONS_FILE_NAME, dual_task::TRIALS_FILE_NAME,
               dual_task::REPORT_FILE_NAME);
  return 2;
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
  const fs::path out = argc == 3 ? fs::u8path(args[2]) : dir / dual_task::REPORT_FILE_NAME;
  try {
    const dual_task::ReportData data = dual_task::load_report_data(dir);
    if (data.session_files.empty() && data.trial_files.empty()) {
      std::fprintf(stderr,
                   "dual_task_report: %s: no session or trial file of this game here "
                   "(looked for CSV files whose first line is the header of %s or %s)\n",
                   first.c_str(), dual_task::SESSIONS_FILE_NAME, dual_task::TRIALS_FILE_NAME);
      for (const std::string& f : data.unreadable_files) {
        std::fprintf(stderr, "dual_task_report: could not read %s\n", f.c_str());
      }
      return 3;
    }
    dual_task::write_report_file(out, dual_task::render_progress_report(data));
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
    for (const std::string& f : data.unreadable_files) {
      std::fprintf(stderr, "dual_task_report: could not read %s\n", f.c_str());
    }
    return 0;
  } catch (const SessionLogError& e) {
    std::fprintf(stderr, "dual_task_report: cannot write the report: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dual_task_report: %s\n", e.what());
    return 1;
  }
}
