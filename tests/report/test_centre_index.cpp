// A care centre's folder: a report per person and an index that links them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "report_files.h"
#include "report_pages.h"
#include "report_program.h"
#include "report_sample.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using report_test::index_row;
using report_test::ProgramRun;
using report_test::ReportFiles;
using report_test::run_report_program;
using test_support::read_file;

// The percent-decoded form of a link.
std::string decoded(const std::string& link) {
  std::string out;
  for (std::size_t i = 0; i < link.size(); ++i) {
    if (link[i] == '%' && i + 2 < link.size()) {
      out += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += link[i];
    }
  }
  return out;
}

// A care centre's folder: one folder per person, however deep their files lie within it.
TEST_F(ReportFiles, CentreFolderGetsAReportPerPersonAndAnIndex) {
  report_sample::write(dir() / "김영희" / "session_logs", 3, 1);
  report_sample::write(dir() / "박철수", 5, 2);
  report_sample::write(dir() / "Lee & Park" / "tablet", 8, 3);
  write("빈 폴더/notes.txt", "no records here");
  const ProgramRun run = run_report_program({dir().string()}, dir(), false);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir() / dual_task::REPORT_FILE_NAME));
  const std::string index = read_file(dir() / dual_task::INDEX_FILE_NAME);

  struct Person {
    std::string name, escaped;
    const char* sessions;
  };
  std::vector<std::string> linked;
  for (const Person& p : {Person{"Lee & Park", "Lee &amp; Park", "8번"},
                          {"김영희", "김영희", "3번"},
                          {"박철수", "박철수", "5번"}}) {
    const std::string report = read_file(dir() / p.name / dual_task::REPORT_FILE_NAME);
    EXPECT_NE(report.find("지금까지 연습한 기록이 " + std::string(p.sessions, 1) + "번"),
              std::string::npos)
        << p.name;
    EXPECT_NE(index_row(index, p.escaped).find(p.sessions), std::string::npos) << p.name;
  }
  // Every link leads to a report written, in the order of the names.
  for (std::size_t at = index.find("href=\""); at != std::string::npos;
       at = index.find("href=\"", at + 1)) {
    const std::size_t from = at + 6;
    const std::string link = decoded(index.substr(from, index.find('"', from) - from));
    EXPECT_TRUE(fs::is_regular_file(dir() / fs::u8path(link))) << link;
    linked.push_back(link);
  }
  EXPECT_EQ(linked,
            (std::vector<std::string>{std::string("Lee & Park/") + dual_task::REPORT_FILE_NAME,
                                      std::string("김영희/") + dual_task::REPORT_FILE_NAME,
                                      std::string("박철수/") + dual_task::REPORT_FILE_NAME}));
  EXPECT_EQ(index.find("빈 폴더"), std::string::npos);

  // Record files in the folder itself: one report of everything, as for one person.
  report_sample::write(dir(), 2, 4);
  fs::remove(dir() / dual_task::INDEX_FILE_NAME);
  ASSERT_EQ(run_report_program({dir().string()}, dir(), false).status, 0);
  EXPECT_NE(read_file(dir() / dual_task::REPORT_FILE_NAME).find("지금까지 연습한 기록이 18번"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir() / dual_task::INDEX_FILE_NAME));
}

}  // namespace
