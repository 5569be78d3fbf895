// Writing the report: the file written whole or the failure reported, and the command-line
// program's exit codes and outputs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dual_task/report/progress_report.h"
#include "report_files.h"
#include "shared_session_logger.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using report_test::ReportFiles;
using report_test::SESSION_HEADER;
using test_support::read_file;

// The good write comes first and the read-only folder last, since taking away the write permission
// would stop the earlier steps.
TEST_F(ReportFiles, WritesTheReportWholeAndReportsAFailure) {
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) +
            "velmora_40_dual_task_switching,completed,2026-03-05T11:00:00,2026-03-05T11:10:00,600,"
            "ko,0,100,20,0,0,100\r\n");
  dual_task::write_progress_report(dir());
  const fs::path report = dir() / dual_task::REPORT_FILE_NAME;
  // The second page is built with the report already in the folder, so equality also needs the
  // report not to be taken for a record.
  EXPECT_EQ(read_file(report), dual_task::make_progress_report_html(dir()));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir())) ++files;
  // The two are the session file and the report; a leftover would make three.
  EXPECT_EQ(files, 2u) << "no temporary file left behind";

  EXPECT_THROW(dual_task::write_progress_report(dir() / "missing"), SessionLogError);
  if (::geteuid() != 0) {  // root writes anywhere
    // Only the owner's write bit goes, so the records can still be read. The report from above
    // already exists, and overwriting it in place could succeed; the expected error rests on the
    // writer needing a new entry in the folder.
    fs::permissions(dir(), fs::perms::owner_write, fs::perm_options::remove);
    try {
      dual_task::write_progress_report(dir());
      ADD_FAILURE() << "no error from a read-only directory";
    } catch (const SessionLogError& e) {
      EXPECT_NE(e.path().find(dual_task::REPORT_FILE_NAME), std::string::npos);
      EXPECT_FALSE(e.reason().empty());
    }
  }
}

TEST_F(ReportFiles, CommandLineProgram) {
  const std::string program = std::string(GAME_DIR) + "/dual_task_report";
  // std::system returns a wait status, not the exit code, so it is decoded here; a run without a
  // normal exit gives -1, which matches no expected code.
  auto run = [&](const std::string& args) {
    const int status = std::system((program + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // Quoted for the shell; a suffix such as /missing joins the quoted part as one argument.
  const std::string d = "'" + dir().string() + "'";
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run(d + "/missing"), 2);
  // Must run before the first write below, while the folder exists but holds no records.
  EXPECT_EQ(run(d), 3) << "nothing of this game to report";
  write("device1/velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) +
            "velmora_40_dual_task_switching,completed,2026-03-05T11:00:00,2026-03-05T11:10:00,600,"
            "ko,0,100,20,0,0,100\r\n");
  // Given an output file, the folders below make one report, whatever they hold.
  EXPECT_EQ(run(d + " " + d + "/out.html"), 0);
  // 120 is the row's 100 right and 20 wrong; no trials file is needed for this sentence.
  EXPECT_NE(read_file(dir() / "out.html").find("120문제 중 100문제를 맞혔습니다"),
            std::string::npos);
  // Missing parent folders of the output are not created: the run fails with 1, apart from the 2
  // of a bad input folder.
  EXPECT_EQ(run(d + " " + d + "/no/such/dir/out.html"), 1);
  // Without one, a folder holding records only in its folders is a care centre's.
  EXPECT_EQ(run(d), 0);
  EXPECT_TRUE(fs::exists(dir() / "device1" / dual_task::REPORT_FILE_NAME));
  EXPECT_TRUE(fs::exists(dir() / dual_task::INDEX_FILE_NAME));
  // No report at the top yet, so the one found at the end must come from the last run.
  EXPECT_FALSE(fs::exists(dir() / dual_task::REPORT_FILE_NAME));
  // The same records placed at the top turn the folder from a centre's into one person's.
  write("velmora_40_dual_task_switching_sessions.csv",
        read_file(dir() / "device1/velmora_40_dual_task_switching_sessions.csv"));
  EXPECT_EQ(run(d), 0);
  EXPECT_TRUE(fs::exists(dir() / dual_task::REPORT_FILE_NAME));
}

}  // namespace
