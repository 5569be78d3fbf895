// The engine's operations for the records that the page bridge and the entries use in place of
// the session logger itself: the listener that hears of written rows, and the last try of rows
// that waited.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "dual_task/record_schema.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;

namespace {

// What the listener heard, from whichever thread wrote the rows.
class Heard {
 public:
  void add(const fs::path& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.push_back(path.filename());
  }
  std::vector<fs::path> paths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
  }

 private:
  std::mutex mutex_;
  std::vector<fs::path> paths_;
};

}  // namespace

// The page hears of each row as it lands, the question's before its session's, and of a row
// that had to wait only once the last try at the end of a run has written it.
TEST(EngineRecords, TheListenerHearsEachRowOnceItIsOnDisk) {
  TempDir dir;
  auto game = make_game(dir.path());
  Heard heard;
  game->on_records_written([&heard](const fs::path& path) { heard.add(path); });
  drain();
  key(SDLK_SPACE);
  frame(*game);
  answer_with_space(*game, correct_index(*game));
  key(SDLK_ESCAPE);
  frame(*game);
  game->wait_for_records();
  EXPECT_EQ(heard.paths(), (std::vector<fs::path>{TRIALS_FILE_NAME, SESSIONS_FILE_NAME}));
  EXPECT_TRUE(game->record_account().pending.empty());

  // A folder where the session file is: the next session's row waits, and nothing is told.
  const fs::path sessions = dir.path() / SESSIONS_FILE_NAME;
  fs::rename(sessions, dir.path() / "kept.csv");
  fs::create_directory(sessions);
  key(SDLK_SPACE);
  frame(*game);
  key(SDLK_ESCAPE);
  frame(*game);
  game->settle_records();
  ASSERT_EQ(game->record_account().pending.size(), 1u);
  EXPECT_FALSE(game->retry_waiting_records());
  EXPECT_EQ(heard.paths().size(), 2u);

  fs::remove(sessions);
  fs::rename(dir.path() / "kept.csv", sessions);
  EXPECT_TRUE(game->retry_waiting_records());
  EXPECT_EQ(heard.paths(),
            (std::vector<fs::path>{TRIALS_FILE_NAME, SESSIONS_FILE_NAME, SESSIONS_FILE_NAME}));
  EXPECT_EQ(read_csv(sessions).size(), 3u);  // the header and both sessions
}
