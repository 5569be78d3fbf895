// Record writes away from the frame loop: jobs run in order on the queue's worker and at once
// after it stops; the real game takes every answer while a record file's sync is slow or another
// program holds its lock, and every row lands afterwards, once and in order, or is named at the
// end of the run.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "dual_task/entry.h"
#include "lock_holder.h"
#include "record_queue.h"
#include "dual_task/report/progress_report.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;
using namespace std::chrono_literals;

namespace {

using Row = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// The system's file calls, noting the thread of each one; a sync can be made slow.
class WatchedOps : public LogFileOps {
 public:
  explicit WatchedOps(std::chrono::milliseconds sync_delay = 0ms) : sync_delay_(sync_delay) {}

  // How many calls ran on `thread`.
  int calls_on(std::thread::id thread) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count(threads_.begin(), threads_.end(), thread));
  }
  int calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(threads_.size());
  }

  std::string create_directories(const fs::path& dir) override {
    note();
    return real_->create_directories(dir);
  }
  bool exists(const fs::path& file) override {
    note();
    return real_->exists(file);
  }
  void place_with_header(const fs::path& file, const std::string& header) override {
    note();
    real_->place_with_header(file, header);
  }
  std::string open_append(const fs::path& file, Handle& handle) override {
    note();
    return real_->open_append(file, handle);
  }
  std::string lock(Handle handle) override {
    note();
    return real_->lock(handle);
  }
  std::string size(Handle handle, std::int64_t& bytes) override {
    note();
    return real_->size(handle, bytes);
  }
  std::string read_tail(Handle handle, std::int64_t end, std::size_t count,
                        std::string& tail) override {
    note();
    return real_->read_tail(handle, end, count, tail);
  }
  std::string write(Handle handle, const std::string& data) override {
    note();
    return real_->write(handle, data);
  }
  std::string sync(Handle handle) override {
    note();
    std::this_thread::sleep_for(sync_delay_);
    return real_->sync(handle);
  }
  std::string truncate(Handle handle, std::int64_t bytes) override {
    note();
    return real_->truncate(handle, bytes);
  }
  void unlock(Handle handle) override {
    note();
    real_->unlock(handle);
  }
  std::string close(Handle handle) override {
    note();
    return real_->close(handle);
  }

 private:
  void note() {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
  }
  const std::chrono::milliseconds sync_delay_;
  std::shared_ptr<LogFileOps> real_ = system_log_file_ops();
  std::mutex mutex_;
  std::vector<std::thread::id> threads_;
};

// ---- the queue on its own ---------------------------------------------------------------------

std::string line(const std::string& text) {
  return text + "\r\n";
}

// Rows of two files handed over in turn are written in that order, none on the caller's thread;
// what came of each is read back in the same order. Once stopped, the queue writes at once, on
// the caller's thread.
TEST(RecordQueue, JobsRunInOrderAwayFromTheCallerAndAtOnceAfterStop) {
  TempDir dir;
  const fs::path a = dir.path() / "a.csv", b = dir.path() / "b.csv";
  auto ops = std::make_shared<WatchedOps>();
  RecordWriter writer(ops);
  RecordQueue queue(writer);
  queue.make_directory(dir.path());
  for (int i = 1; i <= 3; ++i) {
    queue.append(a, line("a"), line("a" + std::to_string(i)));
    queue.append(b, line("b"), line("b" + std::to_string(i)));
  }
  queue.drain();
  EXPECT_EQ(read_file(a), line("a") + line("a1") + line("a2") + line("a3"));
  EXPECT_EQ(read_file(b), line("b") + line("b1") + line("b2") + line("b3"));
  EXPECT_GT(ops->calls(), 0);
  EXPECT_EQ(ops->calls_on(std::this_thread::get_id()), 0);

  const auto outcomes = queue.take_outcomes();
  ASSERT_EQ(outcomes.size(), 7u);
  EXPECT_EQ(outcomes[0].kind, RecordQueue::Outcome::Kind::Directory);
  for (std::size_t i = 1; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i].kind, RecordQueue::Outcome::Kind::Row) << i;
    EXPECT_EQ(outcomes[i].path, i % 2 ? a : b) << i;
    EXPECT_FALSE(outcomes[i].error.has_value()) << i;
    EXPECT_EQ(outcomes[i].written, 1u) << i;
  }
  EXPECT_TRUE(queue.take_outcomes().empty()) << "an outcome is taken once";

  queue.stop();
  const int before = ops->calls_on(std::this_thread::get_id());
  queue.append(a, line("a"), line("a4"));
  EXPECT_EQ(read_file(a), line("a") + line("a1") + line("a2") + line("a3") + line("a4"));
  EXPECT_GT(ops->calls_on(std::this_thread::get_id()), before);
  EXPECT_EQ(queue.take_outcomes().size(), 1u);
}

// A row that cannot be written waits, and the rows of its file wait behind it, while other files
// go on; the worker tries them again by itself, also while rows of another file keep coming
// more often than it tries, and tells how many it wrote.
TEST(RecordQueue, WaitingRowsAreTriedAgainWithoutALaterRow) {
  TempDir dir;
  const fs::path a = dir.path() / "a.csv", b = dir.path() / "b.csv";
  fs::create_directory(b);  // in the way of the file
  RecordWriter writer;
  RecordQueue queue(writer, 20ms);
  queue.append(b, line("b"), line("b1"));
  queue.append(a, line("a"), line("a1"));
  queue.append(b, line("b"), line("b2"));
  queue.drain();
  auto outcomes = queue.take_outcomes();
  ASSERT_EQ(outcomes.size(), 3u);
  for (std::size_t i : {0u, 2u}) {
    ASSERT_TRUE(outcomes[i].error.has_value()) << i;
    EXPECT_NE(outcomes[i].error->find(b.u8string()), std::string::npos) << *outcomes[i].error;
    EXPECT_EQ(outcomes[i].written, 0u) << i;
  }
  EXPECT_FALSE(outcomes[1].error.has_value());
  EXPECT_EQ(outcomes[1].written, 1u);
  EXPECT_EQ(outcomes[2].waiting, 2u);
  ASSERT_EQ(queue.account().pending.size(), 2u);

  fs::remove(b);
  std::string a_rows = line("a") + line("a1");
  const Clock::time_point give_up = Clock::now() + 10s;
  for (int i = 2; !queue.account().pending.empty() && Clock::now() < give_up; ++i) {
    queue.append(a, line("a"), line("a" + std::to_string(i)));
    a_rows += line("a" + std::to_string(i));
    std::this_thread::sleep_for(5ms);
  }
  queue.drain();
  EXPECT_EQ(read_file(b), line("b") + line("b1") + line("b2"));
  EXPECT_EQ(read_file(a), a_rows);
  outcomes = queue.take_outcomes();
  const auto retry = std::find_if(outcomes.begin(), outcomes.end(), [](const auto& o) {
    return o.kind == RecordQueue::Outcome::Kind::Retry;
  });
  ASSERT_NE(retry, outcomes.end()) << "the retry that wrote the rows is told";
  EXPECT_EQ(retry->written, 2u);
  EXPECT_EQ(retry->waiting, 0u);
  EXPECT_FALSE(retry->error.has_value());
}

// ---- the real game while the records stall ----------------------------------------------------

class StalledRecords : public ::testing::Test {
 protected:
  void SetUp() override { set_screen_size(1440, 900); }

  void make(std::shared_ptr<LogFileOps> ops) {
    EngineOptions options;
    options.web = false;
    options.log_dir = dir.path();
    options.log_file_ops = std::move(ops);
    options.record_retry_every = 50ms;
    options.make_level_manager = [] { return std::make_unique<LevelManager>(std::mt19937(3)); };
    game = std::make_unique<Game>(std::move(options));
    drain();
  }

  // One frame as the loop runs it; the longest so far is kept.
  bool timed_frame() {
    const Clock::time_point began = Clock::now();
    const bool running = frame(*game);
    longest = std::max(longest, Clock::now() - began);
    return running;
  }

  // Starts a game and answers `count` questions right, every frame timed, the feedback run out.
  void play(int count) {
    key(SDLK_SPACE);
    timed_frame();
    ASSERT_EQ(game->state(), GameState::Playing);
    for (int i = 0; i < count; ++i) {
      const int answered = game->total_trials();
      game->focus_option(correct_index(*game));
      key(SDLK_SPACE);
      timed_frame();
      ASSERT_EQ(game->state(), GameState::Feedback) << "answer " << i + 1 << " was not taken";
      ASSERT_EQ(game->total_trials(), answered + 1);
      while (game->state() == GameState::Feedback) timed_frame();
    }
  }

  fs::path sessions() const { return dir.path() / SESSIONS_FILE_NAME; }
  fs::path trials() const { return dir.path() / TRIALS_FILE_NAME; }

  // The trial rows' numbers, in the file's order.
  std::vector<std::string> trial_numbers() const {
    std::vector<std::string> numbers;
    const auto rows = read_csv(trials());
    for (std::size_t i = 1; i < rows.size(); ++i) numbers.push_back(rows[i].at(1));
    return numbers;
  }

  TempDir dir;
  std::unique_ptr<Game> game;
  Clock::duration longest{};
};

// Each row's sync takes half a second: no frame waits for one, no file call runs on the game's
// thread, and the close request's end of the run still leaves every row on disk, once, in order.
TEST_F(StalledRecords, SlowSyncHoldsUpNoFrame) {
  constexpr auto DELAY = 500ms;
  auto ops = std::make_shared<WatchedOps>(DELAY);
  make(ops);
  play(4);
  quit();
  EXPECT_FALSE(timed_frame());
  EXPECT_LT(longest, DELAY / 2) << "a frame waited for a sync";
  EXPECT_EQ(ops->calls_on(std::this_thread::get_id()), 0) << "a file call ran on the game thread";

  testing::internal::CaptureStderr();
  finish_and_report(*game);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  EXPECT_EQ(trial_numbers(), (std::vector<std::string>{"1", "2", "3", "4"}));
  const auto rows = read_csv(sessions());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ((Row{rows[1][1], rows[1][7], rows[1][8]}), (Row{"stopped", "4", "0"}));
}

// Another program holds both files' locks: play goes on, the rows wait (the reason says why),
// and once the lock is given back the worker writes them by itself, once and in order, and the
// report on disk then agrees with the files.
TEST_F(StalledRecords, HeldLockHoldsUpNoFrameAndItsRowsLandOnceReleased) {
  constexpr auto HOLD = 20s;
  auto ops = std::make_shared<WatchedOps>();
  make(ops);
  LockHolder other({sessions(), trials()}, HOLD);
  ASSERT_TRUE(other.held());
  play(3);
  key(SDLK_ESCAPE);
  timed_frame();
  EXPECT_EQ(game->state(), GameState::Menu);
  EXPECT_LT(longest, HOLD / 20) << "a frame waited for the lock";
  EXPECT_EQ(ops->calls_on(std::this_thread::get_id()), 0) << "a file call ran on the game thread";

  game->wait_for_records();
  ASSERT_TRUE(game->session_log_error().has_value());
  EXPECT_NE(game->session_log_error()->find(LogFileOps::LOCKED_BY_OTHER), std::string::npos)
      << *game->session_log_error();
  const auto waiting = game->record_account().pending;
  ASSERT_EQ(waiting.size(), 4u);  // three trial rows in their order, then the session's
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    EXPECT_EQ(waiting[i].path, i < 3 ? trials() : sessions()) << i;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& row = waiting[i].row;
    const std::size_t from = row.find(',') + 1;
    EXPECT_EQ(row.substr(from, row.find(',', from) - from), std::to_string(i + 1)) << row;
  }
  // The first row of each file met the lock; the rows behind it wait their turn.
  EXPECT_EQ(waiting[0].reason, LogFileOps::LOCKED_BY_OTHER);
  EXPECT_EQ(waiting[3].reason, LogFileOps::LOCKED_BY_OTHER);
  EXPECT_EQ(read_file(trials()), "");
  EXPECT_EQ(read_file(sessions()), "");

  other.release();
  const Clock::time_point give_up = Clock::now() + 10s;
  while (!game->record_account().pending.empty() && Clock::now() < give_up) {
    timed_frame();
  }
  EXPECT_TRUE(game->record_account().pending.empty()) << "the rows never landed";
  game->wait_for_records();
  EXPECT_FALSE(game->session_log_error().has_value());
  EXPECT_EQ(trial_numbers(), (std::vector<std::string>{"1", "2", "3"}));
  const auto rows = read_csv(sessions());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ((Row{rows[1][1], rows[1][7]}), (Row{"stopped", "3"}));

  game->wait_for_report();
  const bool agrees = read_file(dir.path() / "velmora_40_dual_task_switching_report.html") ==
                      make_progress_report_html(dir.path());
  EXPECT_TRUE(agrees) << "the page on disk is older than the files";
}

// A lock never given back: the end of the run does not wait for it, and names every row it
// kept from its file, with the reason.
TEST_F(StalledRecords, LockNeverGivenBackHasItsRowsNamedAtTheEnd) {
  make(nullptr);
  LockHolder other({sessions(), trials()}, 30s);
  ASSERT_TRUE(other.held());
  play(2);
  testing::internal::CaptureStderr();
  finish_and_report(*game);
  const std::string err = testing::internal::GetCapturedStderr();
  other.release();
  const std::string locked = std::string(": ") + LogFileOps::LOCKED_BY_OTHER;
  EXPECT_NE(err.find(trials().u8string() + locked + " (2 rows)"), std::string::npos) << err;
  EXPECT_NE(err.find(sessions().u8string() + locked + " (1 row)"), std::string::npos) << err;
  EXPECT_EQ(read_file(trials()), "");
  EXPECT_EQ(read_file(sessions()), "");
}

}  // namespace
