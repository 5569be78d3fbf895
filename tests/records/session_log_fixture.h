// The session log's tests share a logger on a clock of their own in a zone away from UTC, writing
// into a temporary folder; the header and a row as the writer puts them; and checks of line ends
// and of a child process's end.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "local_time.h"
#include "shared_session_logger.h"
#include "test_files.h"

namespace session_log_test {

namespace fs = std::filesystem;
using test_support::local_time;
using test_support::read_file;
using Row = std::vector<std::string>;
using TimePoint = SessionLogger::TimePoint;

inline const Row HEADER{"game",           "status",           "started_at",
                        "ended_at",       "duration_seconds", "language",
                        "levels_cleared", "correct_actions",  "wrong_actions",
                        "hints_used",     "restarts",         "score"};

// The row a session started and finished at 14:03:00 writes, and the start of one cut short.
inline const std::string COMPLETED_ROW =
    "test_game,completed,2024-03-05T14:03:00,2024-03-05T14:03:00,0,ko,0,0,0,0,0,0\r\n";
inline const std::string TORN_ROW = "test_game,stopped,2024-03-05T1";

// Every line ends in CR LF and nothing else ends a line.
inline void expect_crlf_lines(const fs::path& file) {
  const std::string bytes = read_file(file);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  std::size_t lf = 0, crlf = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++lf;
      if (i > 0 && bytes[i - 1] == '\r') ++crlf;
    }
  }
  EXPECT_EQ(lf, crlf);
}

class SessionLogTest : public ::testing::Test {
 protected:
  // A zone away from UTC, so local time and UTC differ.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    setenv("TZ", "KST-9", 1);
    tzset();
    now_ = std::make_shared<TimePoint>(local_time(14, 3, 0));
  }
  void TearDown() override {
    if (saved_tz_) {
      setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  SessionLogger make_logger(const std::string& key = "test_game") {
    return SessionLogger(key, dir_.path(), [now = now_] { return *now; });
  }
  fs::path file(const std::string& key = "test_game") const {
    return dir_.path() / (key + "_sessions.csv");
  }

  test_support::TempDir dir_;
  std::shared_ptr<TimePoint> now_;

 private:
  std::optional<std::string> saved_tz_;
};

// Waits for a child and gives its exit code, or 128 + the signal that ended it.
inline int wait_child(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace session_log_test
