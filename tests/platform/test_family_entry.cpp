// What both games' entries share: the stop without a display, the lines that name the records
// that could not be written, and the one records folder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "dual_task/language.h"
#include "engine/entry_support.h"
#include "run_without_display.h"
#include "test_support.h"
#include "ui_kit/family_texts.h"

using namespace dual_task;
using namespace test_support;

namespace {

// As the first game does (Program.NoDisplayIsReportedAndEndsCleanly): the check-up ran on
// unseen before.
TEST(FamilyEntry, TheCheckupStopsAndSaysSoWithoutADisplay) {
  const ProgramRun run = run_without_display(std::string(CHECKUP_DIR) + "/checkup");
  ASSERT_TRUE(run.exited) << "ended by signal " << run.status << ": " << run.err;
  EXPECT_EQ(run.status, 0);
  const auto line = run.err.find("no display found: ");
  ASSERT_NE(line, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("video driver", line), std::string::npos) << run.err;
}

// The first game's records folder, where a platform keeps one per game, is the folder its
// records always had; the check-up's files lie beside them.
TEST(FamilyEntry, TheRecordsFolderIsTheOneTheFirstGameAlwaysUsed) {
  EXPECT_EQ(family_text("records_folder"), GAME_TITLE);
}

// Fails the trial file's every write and the session file's sync, and remembers which handle is
// the session file's.
class RefusingOps : public LogFileOps {
 public:
  static constexpr const char* FULL = "No space left on device";
  static constexpr const char* SYNC = "Input/output error";

  bool exists(const std::filesystem::path& file) override { return real_->exists(file); }
  void place_with_header(const std::filesystem::path& file, const std::string& header) override {
    real_->place_with_header(file, header);
  }
  std::string open_append(const std::filesystem::path& file, Handle& handle) override {
    if (file.filename().u8string().find("_trials.csv") != std::string::npos) return FULL;
    const std::string reason = real_->open_append(file, handle);
    if (reason.empty()) sessions_ = handle;
    return reason;
  }
  std::string lock(Handle handle) override { return real_->lock(handle); }
  std::string size(Handle handle, std::int64_t& bytes) override {
    return real_->size(handle, bytes);
  }
  std::string read_tail(Handle handle, std::int64_t end, std::size_t count,
                        std::string& tail) override {
    return real_->read_tail(handle, end, count, tail);
  }
  std::string write(Handle handle, const std::string& data) override {
    return real_->write(handle, data);
  }
  std::string sync(Handle handle) override {
    const std::string real = real_->sync(handle);
    return handle == sessions_ ? SYNC : real;
  }
  std::string truncate(Handle handle, std::int64_t bytes) override {
    return real_->truncate(handle, bytes);
  }
  void unlock(Handle handle) override { real_->unlock(handle); }
  std::string close(Handle handle) override { return real_->close(handle); }

 private:
  std::shared_ptr<LogFileOps> real_ = system_log_file_ops();
  Handle sessions_ = -1;
};

// Every kind of line that names a record at the end of a run, to the byte: what a person reads
// in a terminal (and a support script greps for) stays as it was.
TEST(FamilyEntry, LostRecordLinesKeepTheirWords) {
  TempDir dir;
  const fs::path sessions = dir.path() / CSV_NAME;
  // A header changed by hand and a row cut short: a header note and a repair.
  std::ofstream(sessions, std::ios::binary) << "Game" << SessionLogger::HEADER.substr(4) << "x,y";
  set_screen_size(1440, 900);
  EngineOptions options;
  options.web = false;
  options.log_dir = dir.path();
  options.log_file_ops = std::make_shared<RefusingOps>();
  options.make_level_manager = [] { return std::make_unique<LevelManager>(std::mt19937(7)); };
  auto game = std::make_unique<Game>(std::move(options));
  drain();
  key(SDLK_SPACE);
  frame(*game);
  answer_with_space(*game, correct_index(*game));
  key(SDLK_ESCAPE);
  frame(*game);
  game->settle_records();

  testing::internal::CaptureStderr();
  report_lost_record(*game);
  const std::string err = testing::internal::GetCapturedStderr();

  const RecordWriter& writer = game->session_logger()->writer();
  ASSERT_EQ(writer.pending().size(), 1u) << err;
  ASSERT_EQ(writer.warnings().size(), 1u) << err;
  ASSERT_EQ(writer.repairs().size(), 1u) << err;
  ASSERT_EQ(writer.header_notes().size(), 1u) << err;
  ASSERT_EQ(writer.failed_attempts().size(), 1u) << err;
  const auto found = writer.failed_attempts().find(RefusingOps::FULL);
  ASSERT_NE(found, writer.failed_attempts().end()) << err;
  const int times = found->second;
  const std::string trials = writer.pending().front().path.u8string();
  const std::string expected =
      "세션 기록을 저장하지 못했습니다 (session record not saved): " + trials + ": " +
      RefusingOps::FULL + " (1 row)\n" +
      "세션 기록을 디스크에 확정하지 못했습니다 (session record not synced): " +
      writer.warnings()[0] + "\n" +
      "기록을 쓰지 못해 다시 시도했습니다 (record write failed, tried again): " +
      RefusingOps::FULL + " (" + std::to_string(times) + " times)\n" +
      "기록 파일을 손보았습니다 (record file repaired): " + writer.repairs()[0] + "\n" +
      "기록 파일의 첫 줄이 이 게임의 머리글과 다릅니다 (record file header not recognised): " +
      writer.header_notes()[0] + "\n";
  EXPECT_GE(times, 2) << "the last try counts too";
  EXPECT_EQ(err, expected);
}

}  // namespace
