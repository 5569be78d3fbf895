// The session log's rows: the header and one row per finish, whole local seconds, only the six
// counters and the language, quoting, and nothing outside a session.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "session_log_fixture.h"
#include "shared_session_logger.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using session_log_test::expect_crlf_lines;
using session_log_test::HEADER;
using session_log_test::Row;
using session_log_test::SessionLogTest;
using session_log_test::TimePoint;
using test_support::local_time;
using test_support::read_csv;
using test_support::read_file;

// The logger reads its time from now_, so moving that clock between start and finish sets both
// timestamps and the duration exactly. The second session shows that the header is not written
// again and that nothing carries over from the first.
TEST_F(SessionLogTest, FirstFinishWritesHeaderThenEachFinishOneRow) {
  SessionLogger log = make_logger();
  EXPECT_EQ(log.file_path(), file());
  log.start("ko");
  // Without an amount, increment adds 1, which gives the "1" under levels_cleared in the row
  // below.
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

  // The clock still stands where the first session ended, so this one starts at 14:04:05. It
  // touches no counter, so its six zeros show that start clears the old values.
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

// A finish with no open session returns without throwing and does not even create the file.
TEST_F(SessionLogTest, FinishWithoutOpenSessionWritesNothing) {
  SessionLogger log = make_logger();
  log.finish("completed");
  EXPECT_FALSE(fs::exists(file()));

  log.start();
  log.finish("completed");
  // Comparing the whole file, not a row count, also catches a stray header or blank line from the
  // second finish.
  const std::string once = read_file(file());
  log.finish("again");
  EXPECT_EQ(read_file(file()), once);
}

// The duration comes from the full-precision times and is then cut to whole seconds, not from the
// printed ones: 14:03:00.900 to 14:03:02.100 is 1.2 s, so 1, though the printed seconds differ by
// 2.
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
    // One logger appends every case to the same file, so the count is the header plus the rows so
    // far: 2 after the first case, 4 after the third.
    ASSERT_EQ(rows.size(), ++row + 1);
    EXPECT_EQ(Row(rows.back().begin() + 2, rows.back().begin() + 5), c.times);
  }
}

// Changes made while no session is open are dropped, not saved up for the next start.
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
  // Column 5 onward is the language and the six counters. A score of 7, not 12, shows the earlier
  // 5 was lost.
  EXPECT_EQ(Row(rows[1].begin() + 5, rows[1].end()), (Row{"ko", "0", "0", "0", "0", "0", "7"}));
  EXPECT_EQ(Row(rows[2].begin() + 5, rows[2].end()), (Row{"ko", "0", "0", "0", "0", "0", "0"}));
}

// Unknown names are accepted without an error but never reach the row, and a language set during
// the session replaces the one given to start.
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
  // Were the commas in the key and the status left unquoted, the row would split into 14 fields.
  ASSERT_EQ(rows[1].size(), 12u);
  EXPECT_EQ(rows[1][0], key);
  EXPECT_EQ(rows[1][1], "left \"early\", tired");
  EXPECT_EQ(rows[1][5], "k\"o");
  const std::string bytes = read_file(file(key));
  // The raw bytes are checked too, since reading the fields back does not show how they were
  // quoted: the field is wrapped in quotes and each inner quote is doubled.
  EXPECT_NE(bytes.find("\r\n\"dual,task\",\"left \"\"early\"\", tired\","), std::string::npos)
      << bytes;
}

}  // namespace
