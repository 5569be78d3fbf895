// A record file that is a symbolic link is never written through; a log folder that is one is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "session_log_fixture.h"
#include "shared_session_logger.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using session_log_test::COMPLETED_ROW;
using session_log_test::SessionLogTest;
using test_support::read_file;

// A record file that is a symbolic link is never written through, whatever it points to: no
// other file of the user's grows, the rows wait as for a file that cannot be written, and the
// reason names where the link points. Once the link is gone the rows land in a file of their
// own. A log folder that is a link is the user's choice and is written into.
TEST_F(SessionLogTest, ARecordFileThatIsALinkIsNeverWrittenThrough) {
  const std::string header = SessionLogger::HEADER;
  struct Case {
    const char* name;
    fs::path target;  // as the link holds it
    std::optional<std::string> target_bytes;
  };
  const Case cases[] = {
      {"a link to another file of the user's", dir_.path() / "notes.txt",
       std::string("the user's own notes")},
      {"a link to a record file with its header", dir_.path() / "elsewhere.csv",
       header + COMPLETED_ROW},
      {"a relative link", "notes.txt", std::string("the user's own notes")},
      {"a dangling link", dir_.path() / "missing.csv", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    const fs::path target = c.target.is_absolute() ? c.target : dir_.path() / c.target;
    fs::remove(target);
    if (c.target_bytes) std::ofstream(target, std::ios::binary) << *c.target_bytes;
    fs::create_symlink(c.target, file());
    SessionLogger log = make_logger();
    for (int session = 0; session < 2; ++session) {
      log.start();
      try {
        log.finish("completed");
        ADD_FAILURE() << "written through the link";
      } catch (const SessionLogError& e) {
        EXPECT_FALSE(e.written());
        EXPECT_NE(e.reason().find("symbolic link to '" + c.target.string() + "'"),
                  std::string::npos)
            << e.reason();
        EXPECT_EQ(e.reason().find("does not exist") != std::string::npos, !c.target_bytes)
            << e.reason();
      }
    }
    EXPECT_EQ(log.writer().pending().size(), 2u);
    EXPECT_FALSE(log.writer().retry());
    if (c.target_bytes) {
      EXPECT_EQ(read_file(target), *c.target_bytes);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "made through the link";
    }
    EXPECT_TRUE(fs::is_symlink(file()));
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".new."), std::string::npos)
          << "stray file " << entry.path();
    }

    fs::remove(file());
    EXPECT_TRUE(log.writer().retry());
    EXPECT_EQ(read_file(file()), header + COMPLETED_ROW + COMPLETED_ROW);
    if (c.target_bytes) {
      EXPECT_EQ(read_file(target), *c.target_bytes);
    }
  }

  const fs::path real_logs = dir_.path() / "real_logs", linked_logs = dir_.path() / "logs";
  fs::create_directory(real_logs);
  fs::create_directory_symlink(real_logs, linked_logs);
  SessionLogger log("test_game", linked_logs, [now = now_] { return *now; });
  log.start();
  log.finish("completed");
  EXPECT_EQ(read_file(real_logs / "test_game_sessions.csv"), header + COMPLETED_ROW);
}

}  // namespace
