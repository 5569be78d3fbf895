// The shared per-session CSV log: rows, header, times, failures, and several processes at once.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared_session_logger.h"
#include "local_time.h"
#include "lock_holder.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::local_time;
using test_support::read_csv;
using test_support::read_file;
using Row = std::vector<std::string>;
using TimePoint = SessionLogger::TimePoint;

const Row HEADER{"game",           "status",           "started_at",
                 "ended_at",       "duration_seconds", "language",
                 "levels_cleared", "correct_actions",  "wrong_actions",
                 "hints_used",     "restarts",         "score"};

// The row a session started and finished at 14:03:00 writes, and the start of one cut short.
const std::string COMPLETED_ROW =
    "test_game,completed,2024-03-05T14:03:00,2024-03-05T14:03:00,0,ko,0,0,0,0,0,0\r\n";
const std::string TORN_ROW = "test_game,stopped,2024-03-05T1";

// Every line ends in CR LF and nothing else ends a line.
void expect_crlf_lines(const fs::path& file) {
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

TEST_F(SessionLogTest, FirstFinishWritesHeaderThenEachFinishOneRow) {
  SessionLogger log = make_logger();
  EXPECT_EQ(log.file_path(), file());
  log.start("ko");
  log.increment("levels_cleared");
  log.increment("correct_actions", 5);
  log.increment("wrong_actions", 2);
  log.increment("hints_used");
  log.increment("restarts", 3);
  log.set_metric("score", 420);
  *now_ += 65s;
  log.finish("completed");
  EXPECT_FALSE(log.active());

  auto rows = read_csv(file());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], HEADER);
  EXPECT_EQ(rows[1], (Row{"test_game", "completed", "2024-03-05T14:03:00", "2024-03-05T14:04:05",
                          "65", "ko", "1", "5", "2", "1", "3", "420"}));

  log.start("en");
  *now_ += 10s;
  log.finish("quit");
  rows = read_csv(file());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], HEADER);
  EXPECT_EQ(rows[2], (Row{"test_game", "quit", "2024-03-05T14:04:05", "2024-03-05T14:04:15", "10",
                          "en", "0", "0", "0", "0", "0", "0"}));
  expect_crlf_lines(file());
}

// Whatever the file already ends with, its bytes stay and the new row starts a line of its own;
// a file with nothing in it gets the header, since rows without it are lost to every reader.
TEST_F(SessionLogTest, ExistingFileKeepsItsBytesAndTheRowStartsItsOwnLine) {
  const std::string header = SessionLogger::HEADER;
  const std::string row = COMPLETED_ROW, torn_row = TORN_ROW;
  struct Case {
    const char* name;
    std::string before, added;
    bool line_ended;  // named among the writer's repairs
  };
  const Case cases[] = {
      {"empty file", "", header + row, false},
      {"header only", header, row, false},
      {"header without its line end", header.substr(0, header.size() - 2), "\r\n" + row, true},
      {"row cut short", header + torn_row, "\r\n" + row, true},
      {"row ending in a bare CR", header + torn_row + "\r", "\n" + row, true},
      {"NUL bytes after a power loss", header + std::string(4, '\0'), "\r\n" + row, true},
      {"row ending in a bare LF", header + torn_row + "\n", row, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    std::ofstream(file(), std::ios::binary) << c.before;
    SessionLogger log = make_logger();
    log.start();
    log.finish("completed");
    EXPECT_EQ(read_file(file()), c.before + c.added);
    EXPECT_EQ(log.writer().repairs().size(), c.line_ended ? 1u : 0u);
  }
}

TEST_F(SessionLogTest, FinishWithoutOpenSessionWritesNothing) {
  SessionLogger log = make_logger();
  log.finish("completed");
  EXPECT_FALSE(fs::exists(file()));

  log.start();
  log.finish("completed");
  const std::string once = read_file(file());
  log.finish("again");
  EXPECT_EQ(read_file(file()), once);
}

TEST_F(SessionLogTest, TimesAreWholeLocalSecondsAndDurationIsUnclamped) {
  struct Case {
    TimePoint start, end;
    Row times;  // started_at, ended_at, duration_seconds
  };
  const Case cases[] = {
      {local_time(14, 3, 0, 900),
       local_time(14, 3, 2, 100),
       {"2024-03-05T14:03:00", "2024-03-05T14:03:02", "1"}},
      {local_time(23, 59, 59, 999),
       local_time(23, 59, 59, 999) + 1ms,
       {"2024-03-05T23:59:59", "2024-03-06T00:00:00", "0"}},
      // The clock was set back between start and finish.
      {local_time(14, 3, 10),
       local_time(14, 3, 5),
       {"2024-03-05T14:03:10", "2024-03-05T14:03:05", "-5"}},
  };
  SessionLogger log = make_logger();
  std::size_t row = 0;
  for (const Case& c : cases) {
    *now_ = c.start;
    log.start();
    *now_ = c.end;
    log.finish("completed");
    const auto rows = read_csv(file());
    ASSERT_EQ(rows.size(), ++row + 1);
    EXPECT_EQ(Row(rows.back().begin() + 2, rows.back().begin() + 5), c.times);
  }
}

TEST_F(SessionLogTest, ChangesOutsideASessionAreIgnored) {
  SessionLogger log = make_logger();
  log.increment("score", 5);
  log.set_metric("restarts", 3);
  log.set_metadata("language", "en");
  EXPECT_TRUE(log.metrics().empty());
  EXPECT_TRUE(log.metadata().empty());

  log.start("ko");
  log.increment("score", 7);
  log.finish("completed");
  log.increment("score", 5);  // after the finish: no session again
  log.set_metric("hints_used", 4);
  log.set_metadata("language", "en");
  log.start("ko");
  log.finish("completed");

  const auto rows = read_csv(file());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Row(rows[1].begin() + 5, rows[1].end()), (Row{"ko", "0", "0", "0", "0", "0", "7"}));
  EXPECT_EQ(Row(rows[2].begin() + 5, rows[2].end()), (Row{"ko", "0", "0", "0", "0", "0", "0"}));
}

TEST_F(SessionLogTest, OnlyTheSixCountersAndLanguageAreWritten) {
  SessionLogger log = make_logger();
  log.start("ko");
  log.set_metric("bonus", 99);
  log.increment("streak", 3);
  log.set_metadata("mode", "hard");
  log.set_metadata("language", "en");
  log.increment("score", 10);
  log.set_metric("levels_cleared", 2);
  log.finish("completed");

  const auto rows = read_csv(file());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], HEADER);
  EXPECT_EQ(Row(rows[1].begin() + 5, rows[1].end()), (Row{"en", "2", "0", "0", "0", "0", "10"}));
  const std::string bytes = read_file(file());
  EXPECT_EQ(bytes.find("99"), std::string::npos);
  EXPECT_EQ(bytes.find("hard"), std::string::npos);
}

TEST_F(SessionLogTest, FieldsWithCommaOrQuoteAreQuoted) {
  const std::string key = "dual,task";
  SessionLogger log = make_logger(key);
  log.start("k\"o");
  log.finish("left \"early\", tired");

  const auto rows = read_csv(file(key));
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[1].size(), 12u);
  EXPECT_EQ(rows[1][0], key);
  EXPECT_EQ(rows[1][1], "left \"early\", tired");
  EXPECT_EQ(rows[1][5], "k\"o");
  const std::string bytes = read_file(file(key));
  EXPECT_NE(bytes.find("\r\n\"dual,task\",\"left \"\"early\"\", tired\","), std::string::npos)
      << bytes;
}

// The real file calls, with any one of them made to fail on demand.
class FaultyOps : public LogFileOps {
 public:
  enum class Op {
    CreateDirectories,
    Place,
    Open,
    Lock,
    Write,
    PartialWrite,
    Sync,
    Truncate,
    Close
  };

  // The next `times` calls of `op` fail with `reason`. A partial write puts part of the text in
  // the file before it fails, as a full disk does: half of it, or all but `short_by` bytes.
  void fail(Op op, int times, std::string reason, std::size_t short_by = 0) {
    op_ = op;
    times_ = times;
    reason_ = std::move(reason);
    short_by_ = short_by;
  }
  void also_fail_truncate() { truncate_fails_ = true; }
  void also_fail_read() { read_fails_ = true; }

  std::string create_directories(const fs::path& dir) override {
    return hit(Op::CreateDirectories) ? reason_ : real_->create_directories(dir);
  }
  bool exists(const fs::path& file) override { return real_->exists(file); }
  // A full disk cannot take the new file holding its header either.
  void place_with_header(const fs::path& file, const std::string& header) override {
    if (!place_fails_) real_->place_with_header(file, header);
  }
  void also_fail_place() { place_fails_ = true; }
  std::string open_append(const fs::path& file, Handle& handle) override {
    return hit(Op::Open) ? reason_ : real_->open_append(file, handle);
  }
  std::string lock(Handle handle) override { return hit(Op::Lock) ? reason_ : real_->lock(handle); }
  std::string size(Handle handle, std::int64_t& bytes) override {
    return real_->size(handle, bytes);
  }
  std::string read_tail(Handle handle, std::int64_t end, std::size_t count,
                        std::string& tail) override {
    if (read_fails_) return "Input/output error";
    return real_->read_tail(handle, end, count, tail);
  }
  std::string write(Handle handle, const std::string& data) override {
    if (hit(Op::Write)) return reason_;
    if (hit(Op::PartialWrite)) {
      const std::size_t kept = short_by_ ? data.size() - short_by_ : data.size() / 2;
      (void)real_->write(handle, data.substr(0, kept));
      return reason_;
    }
    return real_->write(handle, data);
  }
  std::string sync(Handle handle) override {
    const std::string real = real_->sync(handle);
    return hit(Op::Sync) ? reason_ : real;
  }
  std::string truncate(Handle handle, std::int64_t bytes) override {
    return truncate_fails_ ? "truncate refused" : real_->truncate(handle, bytes);
  }
  void unlock(Handle handle) override { real_->unlock(handle); }
  std::string close(Handle handle) override {
    const std::string real = real_->close(handle);
    return hit(Op::Close) ? reason_ : real;
  }

 private:
  bool hit(Op op) {
    if (op != op_ || times_ == 0) return false;
    --times_;
    return true;
  }
  std::shared_ptr<LogFileOps> real_ = system_log_file_ops();
  Op op_ = Op::Open;
  int times_ = 0;
  std::string reason_;
  bool truncate_fails_ = false;
  bool read_fails_ = false;
  bool place_fails_ = false;
  std::size_t short_by_ = 0;
};

// Session Z is written, session A meets the fault, session B comes after it; at the end every
// waiting row is tried once more. Z, A and B must each be on disk exactly once, in that order,
// with their own counts, whatever failed in between.
TEST_F(SessionLogTest, EveryFaultEndsWithEachSessionWrittenOnceInOrder) {
  using Op = FaultyOps::Op;
  struct Case {
    const char* name;
    Op op;
    int times;  // how many calls in a row fail
    bool a_written_at_once;
    bool b_waits;  // B is still unwritten after its own finish
  };
  const Case cases[] = {
      {"directory cannot be created", Op::CreateDirectories, 1, false, false},
      {"directory fails at start and finish", Op::CreateDirectories, 2, false, false},
      {"file cannot be opened", Op::Open, 1, false, false},
      {"file cannot be locked", Op::Lock, 1, false, false},
      {"write fails", Op::Write, 1, false, false},
      {"disk full midway through the row", Op::PartialWrite, 1, false, false},
      {"sync fails after a whole write", Op::Sync, 1, true, false},
      {"close fails after a whole write", Op::Close, 1, true, false},
      {"still failing when B finishes", Op::Open, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file());
    auto ops = std::make_shared<FaultyOps>();
    SessionLogger log(
        "test_game", dir_.path(), [now = now_] { return *now; }, ops);
    auto play = [&](const char* status, int correct, int wrong) {
      log.increment("correct_actions", correct);
      log.increment("wrong_actions", wrong);
      log.set_metric("score", correct);
      *now_ += 10s;
      log.finish(status);
    };

    log.start();
    play("stopped", 2, 0);  // Z
    const std::string before = read_file(file());

    if (c.op == Op::CreateDirectories && c.times == 2) {
      ops->fail(c.op, c.times, "No space left on device");
      EXPECT_THROW(log.start(), SessionLogError);
      EXPECT_TRUE(log.active()) << "play is recorded even without a directory";
    } else {
      log.start();
      ops->fail(c.op, c.times, "No space left on device");
    }
    try {
      play("completed", 97, 23);  // A
      EXPECT_TRUE(false) << "the failure was not reported";
    } catch (const SessionLogError& e) {
      EXPECT_EQ(e.written(), c.a_written_at_once);
      EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos);
    }
    EXPECT_FALSE(log.active()) << "a failed write must not keep the session open";
    EXPECT_EQ(log.writer().pending().size(), c.a_written_at_once ? 0u : 1u);
    const std::string after_a = read_file(file());
    EXPECT_EQ(after_a.substr(0, before.size()), before) << "earlier rows damaged";
    if (!c.a_written_at_once) {
      EXPECT_EQ(after_a, before) << "a partial row was left behind";
    }

    log.start();
    if (c.b_waits) {
      EXPECT_THROW(play("stopped", 1, 2), SessionLogError);
      EXPECT_EQ(log.writer().pending().size(), 2u);
      EXPECT_EQ(read_file(file()), before) << "B must not overtake A";
    } else {
      EXPECT_NO_THROW(play("stopped", 1, 2));  // B
    }
    EXPECT_TRUE(log.writer().retry());  // the program's end

    const auto rows = read_csv(file());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], HEADER);
    const Row expected[] = {
        {"stopped", "2", "0"}, {"completed", "97", "23"}, {"stopped", "1", "2"}};
    for (int i = 0; i < 3; ++i) {
      const Row& r = rows[i + 1];
      ASSERT_EQ(r.size(), 12u);
      EXPECT_EQ((Row{r[1], r[7], r[8]}), expected[i]) << "row " << i + 1;
      EXPECT_EQ(r[11], r[7]) << "score differs from correct_actions in row " << i + 1;
    }
    EXPECT_EQ(rows[2][2], "2024-03-05T14:03:10") << "A keeps its own start time";
    EXPECT_EQ(rows[2][3], "2024-03-05T14:03:20") << "A keeps the end time of its finish";
    EXPECT_EQ(log.writer().warnings().size(), c.a_written_at_once ? 1u : 0u);
    expect_crlf_lines(file());
    *now_ = local_time(14, 3, 0);
  }
}

// A write that fails part-way is taken back; where it cannot be, the fragment stays, is named,
// and is finished where it stands, so the row is whole and on disk once. When another writer has
// appended after the fragment, its line is ended instead and the row is written afresh. Whatever
// failed, a file the writer began gets its header above the first row.
TEST_F(SessionLogTest, FailedWritesLeaveHeaderFirstAndWholeRows) {
  const std::string header = SessionLogger::HEADER;
  auto row = [](const std::string& status) {
    return "test_game," + status + ",2024-03-05T14:03:00,2024-03-05T14:03:00,0,ko,0,0,0,0,0,0\r\n";
  };
  const std::string stopped = row("stopped"), completed = row("completed");
  const std::string first_half = (header + completed).substr(0, (header + completed).size() / 2);
  ASSERT_LT(first_half.size(), header.size()) << "the fragment should end inside the header";
  const std::string half_row = completed.substr(0, completed.size() / 2);
  const std::string all_but_lf = completed.substr(0, completed.size() - 1);
  struct Case {
    const char* name;
    bool earlier_row;     // a row is in the file before the fault
    bool truncate_fails;  // the fragment cannot be taken back
    std::size_t short_by;
    bool other_writer;  // another process appends after the fragment before the retry
    std::string after_fault, after_retry;
    bool read_fails = false;  // the file's bytes cannot be read back (a write-only file)
  };
  const Case cases[] = {
      {"first write into a new file fails", false, false, 0, false, "", header + completed},
      {"first write leaves part of the header behind", false, true, 0, false, first_half,
       header + completed},
      // The other writer finishes the header it finds cut short: it is not owed a second time.
      {"part of the header behind, then another writer", false, true, 0, true, first_half,
       header + row("other") + completed},
      {"a later write leaves part of its row behind", true, true, 0, false,
       header + stopped + half_row, header + stopped + completed},
      // The row is whole but for its LF: written, not lost; the next write ends its line.
      {"a later write leaves all its row but the LF", true, true, 1, true,
       header + stopped + all_but_lf, header + stopped + completed + row("other")},
      {"part of the header behind, in a file that cannot be read", false, true, 0, false,
       first_half, header + completed, true},
      {"part of a row behind, in a file that cannot be read", true, true, 0, false,
       header + stopped + half_row, header + stopped + completed, true},
      {"another writer appended after the fragment", true, true, 0, true,
       header + stopped + half_row,
       header + stopped + half_row + "\r\n" + row("other") + completed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    auto ops = std::make_shared<FaultyOps>();
    SessionLogger log(
        "test_game", dir_.path(), [now = now_] { return *now; }, ops);
    if (c.earlier_row) {
      log.start();
      log.finish("stopped");
    }
    ops->also_fail_place();
    if (c.read_fails) ops->also_fail_read();
    ops->fail(FaultyOps::Op::PartialWrite, 1, "No space left on device", c.short_by);
    if (c.truncate_fails) ops->also_fail_truncate();
    log.start();
    const bool whole = c.short_by == 1;
    try {
      log.finish("completed");
      ADD_FAILURE() << "not reported";
    } catch (const SessionLogError& e) {
      EXPECT_EQ(e.reason().find("partial row could not be removed") != std::string::npos,
                c.truncate_fails && !whole)
          << e.reason();
      EXPECT_EQ(e.written(), whole) << e.reason();
    }
    EXPECT_EQ(read_file(file()), c.after_fault);
    // An end read back in vain is named too, even where this writer knew it.
    EXPECT_EQ(log.writer().repairs().size(),
              (c.truncate_fails && !whole ? 1u : 0u) + (c.read_fails && c.earlier_row ? 1u : 0u));
    EXPECT_EQ(log.writer().pending().size(), whole ? 0u : 1u);
    if (c.other_writer) {
      SessionLogger other = make_logger();
      other.start();
      other.finish("other");
    }
    EXPECT_TRUE(log.writer().retry());
    EXPECT_EQ(read_file(file()), c.after_retry);
  }
}

// A writer that cannot read how the file ends puts a bare LF before its row, whatever the end
// is; the case that matters is a row lacking only its LF (another writer's disk filled just
// before its last byte), which must come out as one CR LF, never "\r\r\n".
TEST_F(SessionLogTest, AnEndThatCannotBeReadNeverGetsASecondCR) {
  const std::string header = SessionLogger::HEADER;
  const std::string row = COMPLETED_ROW, torn_row = TORN_ROW;
  const std::string bare = row.substr(0, row.size() - 2);  // without CR LF
  struct Case {
    const char* name;
    std::string before, added;
  };
  const Case cases[] = {
      {"a whole row", header + row, "\n" + row},
      {"a row lacking only its LF", header + bare + "\r", "\n" + row},
      {"a row lacking its CR LF", header + bare, "\n" + row},
      {"a torn row", header + torn_row, "\n" + row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    std::ofstream(file(), std::ios::binary) << c.before;
    auto ops = std::make_shared<FaultyOps>();
    ops->also_fail_read();
    SessionLogger log(
        "test_game", dir_.path(), [now = now_] { return *now; }, ops);
    log.start();
    log.finish("completed");
    const std::string after = read_file(file());
    EXPECT_EQ(after, c.before + c.added);
    EXPECT_EQ(after.find("\r\r"), std::string::npos);
    ASSERT_EQ(log.writer().repairs().size(), 1u);
    EXPECT_NE(log.writer().repairs()[0].find("could not be read (Input/output error)"),
              std::string::npos)
        << log.writer().repairs()[0];
  }

  // The same end as two writers really make it: the first one's disk fills before the row's LF
  // and the cut cannot be taken back; the second cannot read the file.
  fs::remove(file());
  auto first_ops = std::make_shared<FaultyOps>();
  SessionLogger first(
      "test_game", dir_.path(), [now = now_] { return *now; }, first_ops);
  first.start();
  first.finish("stopped");
  const std::string stopped = read_file(file()).substr(header.size());
  first_ops->fail(FaultyOps::Op::PartialWrite, 1, "No space left on device", 1);
  first_ops->also_fail_truncate();
  first.start();
  EXPECT_THROW(first.finish("completed"), SessionLogError);
  ASSERT_EQ(read_file(file()), header + stopped + row.substr(0, row.size() - 1));
  auto second_ops = std::make_shared<FaultyOps>();
  second_ops->also_fail_read();
  SessionLogger second(
      "test_game", dir_.path(), [now = now_] { return *now; }, second_ops);
  second.start();
  second.finish("completed");
  EXPECT_EQ(read_file(file()), header + stopped + row + row);
}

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

// Appending to a file whose first line is not the header the writer would put there (a
// spreadsheet's re-save, a hand edit, an earlier form of the file) still adds the rows below
// it, and names the file once, saying how the line differs. An exact header, or a file that
// cannot be read, is not named.
TEST_F(SessionLogTest, AHeaderNotTheWritersOwnIsNamedOnceAndTheRowsStillGoBelowIt) {
  const std::string header = SessionLogger::HEADER, row = COMPLETED_ROW;
  const std::string names = header.substr(0, header.size() - 2);
  struct Case {
    const char* name;
    std::string first_line;
    const char* note;  // how it differs; nullptr when the file is not named
    bool unreadable = false;
  };
  const Case cases[] = {
      {"the exact header", header, nullptr},
      {"one name's letter case", "Game" + header.substr(4), "it differs only in letter case"},
      {"a byte-order mark", "\xEF\xBB\xBF" + header, "it differs only in a byte-order mark"},
      {"a trailing comma", names + ",\r\n", "it differs only in a trailing comma"},
      {"spaces and letter case", " Game , status" + header.substr(11),
       "it differs only in letter case and spaces"},
      {"a bare LF", names + "\n", "it differs only in its line end"},
      {"an earlier form without the last column", names.substr(0, names.size() - 6) + "\r\n",
       "it lacks the last column(s) score"},
      {"a column more", names + ",notes\r\n", "it has column(s) after the last one: notes"},
      {"another file's header", "name,phone\r\n", "it is another header"},
      {"another file's header, unreadable", "name,phone\r\n", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    // Two rows: a file shorter than the header is taken for a torn header when unreadable.
    std::ofstream(file(), std::ios::binary) << c.first_line << row << row;
    auto ops = std::make_shared<FaultyOps>();
    if (c.unreadable) ops->also_fail_read();
    SessionLogger log(
        "test_game", dir_.path(), [now = now_] { return *now; }, ops);
    for (int session = 0; session < 2; ++session) {
      log.start();
      log.finish("completed");
    }
    EXPECT_EQ(read_file(file()), c.first_line + row + row + (c.unreadable ? "\n" : "") + row + row);
    const auto& notes = log.writer().header_notes();
    if (!c.note) {
      EXPECT_TRUE(notes.empty()) << notes.front();
      continue;
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind(file().u8string() + ": ", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find(std::string("(") + c.note + ")"), std::string::npos) << notes[0];
  }

  // The note shows the line as it is, control bytes spelled out.
  fs::remove(file());
  std::ofstream(file(), std::ios::binary) << "\xEF\xBB\xBFGame,status\tx\r\n" << row;
  SessionLogger log = make_logger();
  log.start();
  log.finish("completed");
  ASSERT_EQ(log.writer().header_notes().size(), 1u);
  EXPECT_NE(
      log.writer().header_notes()[0].find("First line: '\xEF\xBB\xBFGame,status\\x09x\\r\\n'"),
      std::string::npos)
      << log.writer().header_notes()[0];
}

// Real file-system faults: a directory that can never be made, a directory removed while a
// session is open, a file name taken by a directory.
TEST_F(SessionLogTest, RealFileSystemFaultsKeepRowsWaitingAndEarlierRowsIntact) {
  const fs::path plain = dir_.path() / "plain_file";
  std::ofstream(plain) << "x";
  for (const fs::path& log_dir : {plain / "logs", plain}) {
    SessionLogger log("test_game", log_dir, [now = now_] { return *now; });
    EXPECT_THROW(log.start(), SessionLogError) << log_dir;
    log.increment("correct_actions", 3);
    EXPECT_EQ(log.metrics().at("correct_actions"), 3);
    EXPECT_THROW(log.finish("completed"), SessionLogError);
    ASSERT_EQ(log.writer().pending().size(), 1u);
    EXPECT_FALSE(log.writer().retry());
    EXPECT_NE(log.writer().pending()[0].reason, "");
  }
  EXPECT_EQ(read_file(plain), "x");

  const fs::path logs = dir_.path() / "logs";
  SessionLogger log("test_game", logs, [now = now_] { return *now; });
  log.start();
  log.finish("stopped");
  log.start();
  log.increment("correct_actions", 4);
  fs::remove_all(logs);  // removed during play: made again at the finish
  log.finish("completed");
  auto rows = read_csv(logs / "test_game_sessions.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], HEADER);
  EXPECT_EQ(rows[1][7], "4");

  fs::remove_all(logs);
  fs::create_directories(logs / "test_game_sessions.csv");  // the file's name is a directory
  log.start();
  log.increment("correct_actions", 5);
  EXPECT_THROW(log.finish("completed"), SessionLogError);
  fs::remove(logs / "test_game_sessions.csv");
  log.start();
  log.increment("correct_actions", 6);
  log.finish("stopped");
  rows = read_csv(logs / "test_game_sessions.csv");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ((Row{rows[1][1], rows[1][7]}), (Row{"completed", "5"}));
  EXPECT_EQ((Row{rows[2][1], rows[2][7]}), (Row{"stopped", "6"}));
}

// Waits for a child and gives its exit code, or 128 + the signal that ended it.
int wait_child(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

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

// Rows never land on a line they do not own. A file the writer may only write to (its end cannot
// be read) still gets the row on a line of its own, and a file holding only the start of its
// header (a first write that stopped, then the program ended) gets the rest of the header before
// the next run's rows. Run as an ordinary user, since root reads a file of mode 0200 anyway.
TEST_F(SessionLogTest, RowsOnlyLandOnLinesOfTheirOwn) {
  const std::string header = SessionLogger::HEADER;
  const std::string row = COMPLETED_ROW, torn_row = TORN_ROW;
  struct Case {
    const char* name;
    std::string before;
    bool write_only;
    int games;  // runs of the program, one game each
    std::string after;
  };
  const Case cases[] = {
      // Unread, the end gets a bare LF: it ends a torn line, makes an empty one after a whole
      // line, and finishes a CR left without its LF, never adding a CR of its own.
      {"write-only file ending in a torn row", header + torn_row, true, 1,
       header + torn_row + "\n" + row},
      {"write-only file ending whole", header + row, true, 1, header + row + "\n" + row},
      {"write-only file ending in a row without its LF", header + row.substr(0, row.size() - 1),
       true, 1, header + row + row},
      {"write-only empty file", "", true, 1, header + row},
      {"write-only file holding a torn header", header.substr(0, 30), true, 1, header + row},
      {"torn header, then two games", header.substr(0, 30), false, 2, header + row + row},
      {"header without its line end", header.substr(0, header.size() - 2), false, 1, header + row},
  };
  fs::permissions(dir_.path(), fs::perms::all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file());
    std::ofstream(file(), std::ios::binary) << c.before;
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
    }
    fs::permissions(file(), c.write_only ? fs::perms::owner_write
                                         : fs::perms::owner_read | fs::perms::owner_write);
    for (int game = 0; game < c.games; ++game) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        if (c.write_only && std::ifstream(file())) ::_exit(4);  // still readable: no test
        try {
          SessionLogger log = make_logger();
          log.start();
          log.finish("completed");
        } catch (...) {
          ::_exit(1);
        }
        ::_exit(0);
      }
      ASSERT_EQ(wait_child(pid), 0) << "game " << game + 1;
    }
    EXPECT_EQ(read_file(file()), c.after);
  }
}

}  // namespace
