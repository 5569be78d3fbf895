// The session log under faults: every failing file call ends with each session written once and
// in order, failed writes leave the header first and whole rows, an end that cannot be read gets
// no second CR, and real file-system faults keep rows waiting and earlier rows intact.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "faulty_log_ops.h"
#include "session_log_fixture.h"
#include "shared_session_logger.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using session_log_test::COMPLETED_ROW;
using session_log_test::expect_crlf_lines;
using session_log_test::FaultyOps;
using session_log_test::HEADER;
using session_log_test::Row;
using session_log_test::SessionLogTest;
using session_log_test::TORN_ROW;
using test_support::local_time;
using test_support::read_csv;
using test_support::read_file;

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

}  // namespace
