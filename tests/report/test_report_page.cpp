// The person's page: too few answers said in words, a page with no records, and where the page
// says the records lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "report_files.h"
#include "report_pages.h"

namespace {

namespace fs = std::filesystem;
using report_test::ReportFiles;
using report_test::SESSION_HEADER;
using report_test::session_with;
using report_test::Step;
using report_test::TRIAL_HEADER;
using report_test::trial_rows;

// Four repeats and four switches fall short of what a switch cost needs, so the page must say so
// and give both counts rather than a figure.
TEST_F(ReportFiles, NotEnoughDataIsSaidInWords) {
  const std::string started = "2026-03-05T11:00:00";
  std::vector<Step> steps{{'F', true, 900}};
  for (int i = 0; i < 4; ++i) steps.push_back({'R', true, 800});
  for (int i = 0; i < 4; ++i) steps.push_back({'S', true, 1300});
  // The row agrees with the trials below: the same start time, and nine right answers for 1 + 4 +
  // 4 steps.
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) + "velmora_40_dual_task_switching,stopped," + started +
            ",2026-03-05T11:02:00,120,ko,0,9,0,0,0,9\r\n");
  write("velmora_40_dual_task_switching_trials.csv",
        std::string(TRIAL_HEADER) + trial_rows(started, steps));
  const std::string html = dual_task::make_progress_report_html(dir());
  EXPECT_NE(html.find("자료가 부족합니다"), std::string::npos);
  // The opening 'F' step counts in neither group; otherwise one of the fours would read 5.
  EXPECT_NE(html.find("(이번에는 4개와 4개)"), std::string::npos);
  // The switches are 500 ms slower here (1300 against 800), yet the page must not claim that they
  // took longer.
  EXPECT_EQ(html.find("더 걸렸습니다"), std::string::npos);
  // Zero malformed rows shows that the shortage comes from too few questions, not from rows the
  // reader turned away.
  EXPECT_NE(html.find("<strong id=\"malformed-count\">0</strong>"), std::string::npos);
}

TEST_F(ReportFiles, EmptyOrMissingDirectoryStillMakesAPage) {
  // A folder that does not exist must read like an empty one: an exception from either would fail
  // the test.
  for (const fs::path& d : {dir(), dir() / "missing"}) {
    const std::string html = dual_task::make_progress_report_html(d);
    EXPECT_NE(html.find("아직 기록이 없습니다"), std::string::npos);
    EXPECT_NE(html.find("진단하지"), std::string::npos);
  }
}

// In the browser the records lie in the browser's storage: the page names no folder or file
// there and points to the start screen's download instead.
TEST(ReportPage, TellsWhereTheRecordsLie) {
  // Built by hand and rendered twice with only `store` changed, so any difference between the two
  // pages comes from the store alone.
  dual_task::ReportData data;
  data.dir = "/session_logs";
  data.sessions.push_back(session_with("2026-03-02T10:00:00", 700, 900));
  data.store = dual_task::RecordStore::Browser;
  const std::string browser = dual_task::render_progress_report(data);
  EXPECT_NE(browser.find("이 브라우저 안에 저장되어 있으며, 시작 화면의 \"기록 내려받기\""),
            std::string::npos);
  // `dir` is still set here, so the folder's absence from the page is the store's doing, not that
  // of an empty path.
  for (const char* hidden : {"/session_logs", dual_task::REPORT_FILE_NAME, "폴더"}) {
    EXPECT_EQ(browser.find(hidden), std::string::npos) << hidden;
  }
  data.store = dual_task::RecordStore::Folder;
  const std::string desktop = dual_task::render_progress_report(data);
  EXPECT_NE(desktop.find("읽은 폴더: <code>/session_logs</code>"), std::string::npos);
  EXPECT_EQ(desktop.find("기록 내려받기"), std::string::npos);
  // The loader must fill in the store from the build.
  EXPECT_EQ(dual_task::load_report_data(data.dir).store, dual_task::this_build_record_store());
}

}  // namespace
