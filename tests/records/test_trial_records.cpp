// The frame every game's trial record shares: calendar days, one CSV line from its fields, and
// the numbering and keying of a session's answered questions.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "local_time.h"
#include "shared_trial_records.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;

namespace {

TEST(TrialRecords, DaysFromCivilAcrossLeapDaysCenturiesAndTheEpoch) {
  struct Case {
    long long y;
    unsigned m, d;
    long long days;
  };
  const Case cases[] = {
      {1970, 1, 1, 0},     {1969, 12, 31, -1},  {2000, 2, 29, 11016},  {2000, 3, 1, 11017},
      {2024, 3, 5, 19787}, {2100, 3, 1, 47541}, {1600, 1, 1, -135140}, {1, 1, 1, -719162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(days_from_civil(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(TrialRecords, CsvLineJoinsTheFieldsAsGivenAndEndsWithCrLf) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::string line;
  };
  const Case cases[] = {
      {"one field", {"a"}, "a\r\n"},
      {"empty fields keep their commas", {"", "x", ""}, ",x,\r\n"},
      // Quoting is the field's own (SessionLogger::csv_field): the line adds none.
      {"quoted fields stay as they are",
       {SessionLogger::csv_field("a,b"), SessionLogger::csv_field("say \"hi\""), "7"},
       "\"a,b\",\"say \"\"hi\"\"\",7\r\n"},
      {"Korean bytes unchanged", {"빨강", "큰 별"}, "빨강,큰 별\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csv_line(c.fields.data(), c.fields.size()), c.line) << c.name;
  }
  const std::array<std::string, 3> fixed{"1", "2", "3"};
  EXPECT_EQ(csv_line(fixed), "1,2,3\r\n");
}

// Both games number the questions of each session from 1 and key the session once; a session
// that the logger starts again, even within the same millisecond, gets a key of its own.
TEST(TrialRecords, NumberingRestartsWithEachSessionAndKeysItOnce) {
  TempDir dir;
  const auto at = local_time(9, 30, 15, 250);
  SessionLogger log("family_numbering_test", dir.path(), [at] { return at; });
  TrialNumbering numbering;
  EXPECT_FALSE(numbering.next(log)) << "no session open yet";

  log.start();
  const auto first = numbering.next(log);
  const auto second = numbering.next(log);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->trial_index, 1);
  EXPECT_EQ(second->trial_index, 2);
  EXPECT_EQ(first->session_started_at, "2024-03-05T09:30:15");
  EXPECT_EQ(first->session_id, session_key(at, process_tag(), 1));
  EXPECT_EQ(second->session_id, first->session_id);
  log.finish("completed");
  EXPECT_FALSE(numbering.next(log)) << "the session is closed";

  log.start();
  const auto again = numbering.next(log);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->trial_index, 1);
  EXPECT_EQ(again->session_id, session_key(at, process_tag(), 2));
  EXPECT_NE(again->session_id, first->session_id);
  EXPECT_EQ(again->session_id.substr(0, 23), "2024-03-05T09:30:15.250");
}

}  // namespace
