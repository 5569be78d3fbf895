// Several processes at once on one session log: finishes together, a lock held by another
// program, another finish slipping in while the file is created, and a process that aborts right
// after its finish.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "lock_holder.h"
#include "session_log_fixture.h"
#include "shared_session_logger.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using session_log_test::COMPLETED_ROW;
using session_log_test::expect_crlf_lines;
using session_log_test::HEADER;
using session_log_test::SessionLogTest;
using session_log_test::wait_child;
using test_support::read_csv;
using test_support::read_file;

TEST_F(SessionLogTest, ProcessesFinishingTogetherKeepRowsWholeAndOneHeader) {
  constexpr int CHILDREN = 6, SESSIONS = 60;
  int barrier[2];
  ASSERT_EQ(::pipe(barrier), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < CHILDREN; ++c) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(barrier[1]);
      char byte;
      while (::read(barrier[0], &byte, 1) < 0 && errno == EINTR) {
      }
      try {
        SessionLogger log("test_game", dir_.path());
        for (int i = 0; i < SESSIONS; ++i) {
          log.start("ko");
          log.set_metric("score", i);
          try {
            log.finish("child" + std::to_string(c));
          } catch (const SessionLogError&) {
            // The lock is tried only for a moment: under this much contention a row may wait
            // and goes with the next one, as in the game.
          }
        }
        for (int tries = 0; !log.writer().retry(); ++tries) {
          if (tries > 500) ::_exit(2);
          ::usleep(10000);
        }
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    if (pid > 0) children.push_back(pid);
  }
  ::close(barrier[0]);
  ::close(barrier[1]);  // the end of the pipe releases every child at once
  for (pid_t pid : children) EXPECT_EQ(wait_child(pid), 0);
  ASSERT_EQ(children.size(), std::size_t(CHILDREN)) << "fork failed";

  const auto rows = read_csv(file());
  ASSERT_EQ(rows.size(), std::size_t(1 + CHILDREN * SESSIONS));
  EXPECT_EQ(rows[0], HEADER);
  std::vector<int> per_child(CHILDREN, 0);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 12u) << "row " << i;
    const std::string& status = rows[i][1];
    ASSERT_EQ(status.rfind("child", 0), 0u) << "row " << i << ": " << status;
    ++per_child[std::stoi(status.substr(5))];
  }
  EXPECT_EQ(per_child, std::vector<int>(CHILDREN, SESSIONS));
  expect_crlf_lines(file());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
      << "stray files left in the log directory";
}

// Another program holding the file's lock never holds up the writer for long: a hold shorter
// than the writer's patience is waited out; a longer one leaves the row waiting, with a reason a
// person understands, and counted among the failed attempts named at the end; the row is written
// once the lock is given back.
TEST_F(SessionLogTest, ALockHeldElsewhereIsWaitedOutBrieflyOrLeavesTheRowWaiting) {
  struct Case {
    const char* name;
    std::chrono::milliseconds hold;
    bool written_at_once;
  };
  const Case cases[] = {
      {"held for a moment", 10ms, true},
      {"held for long", 8s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    SessionLogger log = make_logger();
    log.start();
    test_support::LockHolder other({file()}, c.hold);
    ASSERT_TRUE(other.held());
    const auto began = std::chrono::steady_clock::now();
    std::optional<std::string> reason;
    try {
      log.finish("completed");
    } catch (const SessionLogError& e) {
      reason = e.reason();
    }
    const auto took = std::chrono::steady_clock::now() - began;
    if (c.written_at_once) {
      EXPECT_FALSE(reason.has_value()) << *reason;
    } else {
      ASSERT_TRUE(reason.has_value()) << "the writer waited for the lock";
      EXPECT_EQ(*reason, LogFileOps::LOCKED_BY_OTHER);
      EXPECT_LT(took, c.hold / 8) << "the writer waited for the lock";
      EXPECT_EQ(read_file(file()), "");
      ASSERT_EQ(log.writer().pending().size(), 1u);
      EXPECT_EQ(log.writer().pending()[0].reason, LogFileOps::LOCKED_BY_OTHER);
      EXPECT_FALSE(log.writer().retry()) << "the lock is still held";
      EXPECT_EQ(log.writer().failed_attempts().at(LogFileOps::LOCKED_BY_OTHER), 2);
      other.release();
      EXPECT_TRUE(log.writer().retry());
    }
    EXPECT_EQ(read_file(file()), SessionLogger::HEADER + COMPLETED_ROW);
  }
}

// The test binary's flock stands in for the C library's, so a test can stop a process right
// before it takes the lock: the moment another process's finish may slip in.
struct LockPause {
  bool armed = false;
  int notify = -1, resume = -1;
};
LockPause lock_pause;

}  // namespace

extern "C" int flock(int fd, int operation) __THROW {
  using Real = int (*)(int, int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "flock"));
  if (lock_pause.armed && (operation & LOCK_EX)) {
    lock_pause.armed = false;
    char byte = 0;
    (void)!::write(lock_pause.notify, &byte, 1);
    (void)!::read(lock_pause.resume, &byte, 1);
  }
  return real(fd, operation);
}

namespace {

// A process that creates the file and is held before locking it, while another finishes first:
// the file must still start with the header.
TEST_F(SessionLogTest, HeaderSurvivesAnotherFinishDuringCreation) {
  int paused[2], resume[2];
  ASSERT_EQ(::pipe(paused), 0);
  ASSERT_EQ(::pipe(resume), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(paused[0]);
    ::close(resume[1]);
    lock_pause = {true, paused[1], resume[0]};
    try {
      SessionLogger log = make_logger();
      log.start("ko");
      log.finish("first");
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(paused[1]);
  ::close(resume[0]);
  char byte;
  const bool held = ::read(paused[0], &byte, 1) == 1;  // end of file: it never locked

  SessionLogger log = make_logger();
  log.start("ko");
  log.finish("second");
  ::close(resume[1]);  // let the held process go on
  ::close(paused[0]);
  EXPECT_EQ(wait_child(pid), 0);
  EXPECT_TRUE(held) << "the finish took no exclusive flock";

  const auto rows = read_csv(file());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], HEADER);
  EXPECT_EQ(rows[1][1], "second");
  EXPECT_EQ(rows[2][1], "first");
}

TEST_F(SessionLogTest, RowSurvivesAProcessAbortingRightAfterFinish) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    try {
      SessionLogger log = make_logger();
      log.start("ko");
      log.set_metric("score", 17);
      log.finish("crashed");
    } catch (...) {
      ::_exit(1);
    }
    std::abort();
  }
  EXPECT_EQ(wait_child(pid), 128 + SIGABRT);
  const auto rows = read_csv(file());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], HEADER);
  EXPECT_EQ(rows[1][1], "crashed");
  EXPECT_EQ(rows[1][11], "17");
}

}  // namespace
