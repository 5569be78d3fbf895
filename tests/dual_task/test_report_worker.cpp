// The progress report built away from the game's main thread: requests never wait for a build,
// requests during a build make one more build of the folder asked last, the last build is
// finished before the worker (and the program) ends, and a failure reaches the end of the run.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "dual_task/entry.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/report_worker.h"
#include "shared_session_logger.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using dual_task::ReportWorker;
using namespace test_support;

// A build that holds until released, recording the folders it was asked for. A build that is
// never released gives up after a while, so that a fault shows as a failure, not a hang.
class HeldBuilds {
 public:
  ReportWorker::Build build() {
    return [this](const fs::path& dir) {
      std::unique_lock<std::mutex> lock(mutex_);
      started_.push_back(dir);
      changed_.notify_all();
      if (!changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; })) {
        timed_out_ = true;
      }
      if (dir.filename() == "fails") throw SessionLogError(dir.string(), "disk full");
    };
  }
  // Waits until `n` builds have started.
  bool started(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return started_.size() >= n; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<fs::path> folders() {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }
  bool timed_out() {
    std::lock_guard<std::mutex> lock(mutex_);
    return timed_out_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<fs::path> started_;
  bool released_ = false;
  bool timed_out_ = false;
};

TEST(ReportWorker, RequestsDuringABuildMakeOneMoreBuildOfTheLastFolder) {
  HeldBuilds builds;
  ReportWorker worker(builds.build());
  worker.request("first");
  ASSERT_TRUE(builds.started(1));
  // The build is held: none of these may wait for it.
  for (const char* dir : {"second", "third", "last"}) worker.request(dir);
  builds.release();
  worker.wait();
  EXPECT_EQ(builds.folders(), (std::vector<fs::path>{"first", "last"}));
  EXPECT_FALSE(builds.timed_out());
  std::optional<std::string> error = std::string("stale");
  ASSERT_TRUE(worker.take_result(error));
  EXPECT_FALSE(error.has_value());
  EXPECT_FALSE(worker.take_result(error)) << "one result is taken once";
}

TEST(ReportWorker, TheEndFinishesTheBuildAskedForLast) {
  HeldBuilds builds;
  {
    ReportWorker worker(builds.build());
    worker.request("first");
    ASSERT_TRUE(builds.started(1));
    worker.request("after");
    builds.release();
  }
  EXPECT_EQ(builds.folders(), (std::vector<fs::path>{"first", "after"}));
}

TEST(ReportWorker, AFailureIsKeptUntilABuildSucceeds) {
  HeldBuilds builds;
  builds.release();
  ReportWorker worker(builds.build());
  std::optional<std::string> error;
  worker.request("fails");
  worker.wait();
  ASSERT_TRUE(worker.take_result(error));
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("disk full"), std::string::npos) << *error;
  worker.request("works");
  worker.wait();
  ASSERT_TRUE(worker.take_result(error));
  EXPECT_FALSE(error.has_value());
}

// A new game from the start screen, its first question answered with option 0: two Space
// presses in one frame. Esc first leaves the feedback of the game before, if any.
void answer_a_new_game(dual_task::Game& game) {
  key(SDLK_ESCAPE);
  key(SDLK_SPACE);
  key(SDLK_SPACE);
  game.handle_events();
}

// The real game: the report of a finished session appears once it is waited for, and one that
// cannot be written is named on standard error at the end of the run.
TEST(ReportWorker, GameEndsWithTheReportWrittenOrItsFailureNamed) {
  TempDir dir;
  dual_task::set_screen_size(1440, 900);
  const fs::path report = dir.path() / "velmora_40_dual_task_switching_report.html";
  auto game = make_game(dir.path());
  drain();
  answer_a_new_game(*game);
  game->finish_session("stopped");
  game->wait_for_report();
  EXPECT_FALSE(game->report_error.has_value());
  const std::string page = read_file(report);
  EXPECT_NE(page.find("<svg"), std::string::npos);

  // A folder where the page's file should be: the next build fails, and the run's end says so.
  fs::remove(report);
  fs::create_directory(report);
  fs::create_directory(report / "keep");
  answer_a_new_game(*game);
  testing::internal::CaptureStderr();
  dual_task::finish_and_report(*game);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(game->report_error.has_value());
  EXPECT_NE(err.find("기록 보고서를 쓰지 못했습니다 (progress report not written): "),
            std::string::npos)
      << err;
  // The session's rows were written all the same.
  EXPECT_EQ(read_csv(dir.path() / CSV_NAME).size(), 3u);
}

// A session row that could not be written at its session's end and is written only by the last
// try at the program's end is on the page on disk once the game has closed.
TEST(ReportWorker, RowsWrittenAtTheEndAreOnThePage) {
  TempDir dir;
  dual_task::set_screen_size(1440, 900);
  const fs::path sessions = dir.path() / CSV_NAME;
  auto game = make_game(dir.path());
  drain();
  answer_a_new_game(*game);
  game->finish_session("stopped");  // written; the page shows one session
  game->wait_for_report();
  // A folder in the way of the session file: the next row waits.
  const std::string first = read_file(sessions);
  fs::rename(sessions, dir.path() / "moved.txt");
  fs::create_directory(sessions);
  answer_a_new_game(*game);
  game->finish_session("stopped");
  game->wait_for_report();
  ASSERT_FALSE(game->record_account().pending.empty());
  fs::remove(sessions);
  fs::rename(dir.path() / "moved.txt", sessions);

  dual_task::finish_and_report(*game);
  EXPECT_TRUE(game->session_logger()->writer().pending().empty());
  ASSERT_EQ(read_csv(sessions).size(), 3u);
  const bool agrees = read_file(dir.path() / "velmora_40_dual_task_switching_report.html") ==
                      dual_task::make_progress_report_html(dir.path());
  EXPECT_TRUE(agrees) << "the page on disk is older than the files";
}

}  // namespace
