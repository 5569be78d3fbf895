// The small forms a long history is held in: a figure that may be missing reads as an optional
// double does, a list of question times copies, moves, grows and lets go as a vector would, and a
// session's summary, a trial group and a session row stay within the room a million sessions can
// afford.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dual_task/report/long_history.h"
#include "dual_task/report/progress_report.h"
#include "dual_task/report/row_checks.h"
#include "dual_task/report/session_join.h"

namespace {

using dual_task::Figure;
using dual_task::TimeList;
using dual_task::TimeView;

TEST(ReportMemory, FigureReadsAsAnOptionalDouble) {
  // Every value a figure can hold, and none, through each way in and out.
  const std::vector<std::optional<double>> cases = {std::nullopt, 0.0,    -0.0,  1.0,       -250.5,
                                                    0.125,        1e-300, 1e300, 86400000.0};
  for (const std::optional<double>& want : cases) {
    SCOPED_TRACE(want ? std::to_string(*want) : std::string("none"));
    const Figure f = want;
    EXPECT_EQ(f.has_value(), want.has_value());
    EXPECT_EQ(static_cast<bool>(f), want.has_value());
    EXPECT_EQ(std::optional<double>(f), want);
    EXPECT_EQ(f.value_or(-7.0), want.value_or(-7.0));
    EXPECT_EQ(f == std::nullopt, !want.has_value());
    EXPECT_EQ(f != std::nullopt, want.has_value());
    if (want) {
      EXPECT_EQ(*f, *want);
      EXPECT_EQ(f.value(), *want);
      EXPECT_EQ(f, Figure(*want));
      EXPECT_NE(f, Figure());
    } else {
      EXPECT_THROW((void)f.value(), std::bad_optional_access);
      EXPECT_EQ(f, Figure());
    }
    Figure reset = f;
    reset.reset();
    EXPECT_FALSE(reset.has_value());
  }
  // Two present figures compare by value; none equals only none.
  EXPECT_NE(Figure(1.0), Figure(2.0));
  EXPECT_EQ(Figure(std::nullopt), Figure(std::optional<double>()));
  // A figure is half the room of an optional double.
  EXPECT_LT(sizeof(Figure), sizeof(std::optional<double>));
}

TEST(ReportMemory, TimeListKeepsItsTimesThroughCopiesMovesAndGrowth) {
  TimeList a;
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.capacity(), 0u);
  EXPECT_EQ(a.begin(), a.end());
  std::vector<int> want;
  for (int i = 0; i < 1000; ++i) {  // many times over the first room of eight
    a.push_back(200 + i * 7);
    want.push_back(200 + i * 7);
  }
  ASSERT_EQ(a.size(), want.size());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), want.begin(), want.end()));

  TimeList copy = a;  // a copy has times of its own
  copy[0] = -1;
  EXPECT_EQ(a[0], 200);
  EXPECT_EQ(copy[0], -1);
  EXPECT_NE(copy, a);
  copy = a;
  EXPECT_EQ(copy, a);
  const TimeList& same = copy;
  copy = same;  // assigning a list to itself keeps it
  EXPECT_EQ(copy, a);

  TimeList moved = std::move(copy);
  EXPECT_EQ(moved, a);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved list is empty
  TimeList other = {1, 2, 3};
  other = std::move(moved);
  EXPECT_EQ(other, a);

  const TimeList from_vector = want;
  EXPECT_EQ(from_vector, a);
  const TimeView view_of_list = a, view_of_vector = want;
  ASSERT_EQ(view_of_list.size(), view_of_vector.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(view_of_list[i], view_of_vector[i]);
  const TimeView empty_view = TimeList();
  EXPECT_TRUE(empty_view.empty());
  EXPECT_EQ(empty_view.begin(), empty_view.end());
}

TEST(ReportMemory, TimesFitAndLetGoOfTheirRoom) {
  dual_task::SessionSummary s;
  for (int i = 0; i < 9; ++i) {
    s.rts.push_back(1000 + i);
    s.switch_cost.repeat_rts.push_back(900 + i);
  }
  s.switch_cost.switch_rts.push_back(1500);
  ASSERT_GT(s.rts.capacity(), s.rts.size());
  dual_task::report::fit_question_times(s);
  // Fitted: no spare room, the same times.
  for (const TimeList* list : {&s.rts, &s.switch_cost.repeat_rts, &s.switch_cost.switch_rts}) {
    EXPECT_EQ(list->capacity(), list->size());
  }
  EXPECT_EQ(s.rts, (TimeList{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}));
  EXPECT_EQ(s.switch_cost.switch_rts, TimeList{1500});
  EXPECT_EQ(s.switch_cost.alternating_rts.capacity(), 0u);  // an empty list holds no room
  dual_task::report::drop_question_times(s);
  for (const TimeList* list : {&s.rts, &s.switch_cost.repeat_rts, &s.switch_cost.switch_rts,
                               &s.switch_cost.alternating_rts, &s.switch_cost.three_rule_rts}) {
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(list->capacity(), 0u);
  }
}

TEST(ReportMemory, ASessionAndATrialGroupStayWithinTheirRoom) {
  // A million sessions are held as summaries while their trial groups are read: the room each
  // takes is what decides whether such a history fits in memory. (The bounds are those of a
  // 64-bit build with libstdc++; other libraries' strings are no larger.)
  EXPECT_LE(sizeof(dual_task::SessionSummary), 320u);
  EXPECT_LE(sizeof(dual_task::report::TrialGroup), 144u);
  EXPECT_LE(sizeof(dual_task::report::SessionRowData), 64u);
  EXPECT_EQ(sizeof(TimeList), sizeof(void*));
}

}  // namespace
