// The ranges and directions of a person with a known truth: a direction only beyond chance, one
// game's range wider than a pooled month's, the same ranges on every build, and rates of all or
// nothing that keep a range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"
#include "report_pages.h"

namespace {

using dual_task::AnsweredTrial;
using dual_task::Transition;
using report_test::index_row;

// A person with a known truth: 8 whole games over 4 weeks, the switch cost and the error rate
// moving in a straight line from the first game to the last. Answer times spread as an older
// adult's do (log-normal, a third of the usual time either way), from a fixed seed.
std::vector<dual_task::SessionSummary> known_person(double cost_first, double cost_last,
                                                    double errors_first, double errors_last,
                                                    std::uint64_t seed) {
  dual_task::Resampler random(seed);
  auto uniform = [&] {
    return (static_cast<double>(random.next() >> 11) + 0.5) / 9007199254740992.0;
  };
  auto normal = [&] {
    return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
  };
  const int days[] = {0, 3, 7, 10, 14, 17, 21, 24};
  std::vector<dual_task::SessionSummary> sessions;
  for (int g = 0; g < 8; ++g) {
    const double f = g / 7.0;
    const double cost = cost_first + f * (cost_last - cost_first);
    const double errors = errors_first + f * (errors_last - errors_first);
    std::vector<AnsweredTrial> trials;
    for (int level = 1; level <= 20; ++level) {
      for (int q = 1; q <= 6; ++q) {
        AnsweredTrial t;
        t.trial_index = static_cast<int>(trials.size()) + 1;
        t.level = level;
        t.transition = q == 1                ? Transition::First
                       : level > 7 || q == 4 ? Transition::Switch
                                             : Transition::Repeat;
        t.correct = uniform() >= errors;
        t.rt_ms = static_cast<int>(std::lround(1100 * std::exp(0.35 * normal()) +
                                               (t.transition == Transition::Switch ? cost : 0)));
        trials.push_back(t);
      }
    }
    dual_task::SessionSummary s;
    char at[32];
    std::snprintf(at, sizeof at, "2026-11-%02dT10:00:00", days[g] + 1);
    s.started_at = at;
    s.has_session_row = true;
    s.status = "completed";
    for (const AnsweredTrial& t : trials) (t.correct ? s.correct : s.wrong)++;
    s.accuracy = static_cast<double>(s.correct) / static_cast<double>(s.correct + s.wrong);
    s.trial_rows = static_cast<int>(trials.size());
    s.switch_cost = dual_task::compute_switch_cost(trials);
    sessions.push_back(s);
  }
  return sessions;
}

// Directions over four weeks: shown only where the change is larger than chance would give, the
// same in the index and on the person's page; a session before the four weeks does not count.
TEST(KnownTruth, DirectionOnlyBeyondChance) {
  using dual_task::Direction;
  struct Case {
    const char* name;
    double cost_first, cost_last, errors_first, errors_last;
    Direction cost, accuracy;
    const char* cost_words;
    const char* accuracy_words;
  };
  const std::vector<Case> cases = {
      {"steady", 150, 150, 0.07, 0.07, Direction::Steady, Direction::Steady,
       "4주: → 뚜렷한 변화 없음", "4주: → 뚜렷한 변화 없음"},
      {"cost falls by 600 ms", 700, 100, 0.07, 0.07, Direction::Down, Direction::Steady,
       "4주: ↓ 줄어듦", "4주: → 뚜렷한 변화 없음"},
      {"cost rises by 600 ms", 100, 700, 0.07, 0.07, Direction::Up, Direction::Steady,
       "4주: ↑ 늘어남", "4주: → 뚜렷한 변화 없음"},
      {"errors 25 % to 3 %", 150, 150, 0.25, 0.03, Direction::Steady, Direction::Up,
       "4주: → 뚜렷한 변화 없음", "4주: ↑ 오름"},
      {"errors 3 % to 25 %", 150, 150, 0.03, 0.25, Direction::Steady, Direction::Down,
       "4주: → 뚜렷한 변화 없음", "4주: ↓ 내림"},
  };
  dual_task::CentreData centre;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    std::vector<dual_task::SessionSummary> sessions =
        known_person(c.cost_first, c.cost_last, c.errors_first, c.errors_last, 11 + k);
    // Long before the four weeks: a game that would tip every direction if it counted.
    dual_task::SessionSummary old = known_person(2000, 2000, 0.6, 0.6, 99)[0];
    old.started_at = "2026-08-01T10:00:00";
    sessions.insert(sessions.begin(), old);
    const auto window = dual_task::window_sessions(sessions, sessions.size() - 1);
    ASSERT_EQ(window.size(), 8u) << c.name;
    EXPECT_EQ(dual_task::switch_cost_change(window).direction, c.cost) << c.name;
    EXPECT_EQ(dual_task::accuracy_change(window).direction, c.accuracy) << c.name;
    dual_task::ReportData data;
    data.sessions = sessions;
    const std::string page = dual_task::render_progress_report(data);
    for (const char* words : {c.cost_words, c.accuracy_words}) {
      const std::string bare = std::string(words).substr(std::string("4주: ").size());
      EXPECT_NE(page.find("<strong>" + bare + "</strong>"), std::string::npos) << c.name << bare;
    }
    centre.people.push_back({c.name, data});
  }
  const std::string index = dual_task::render_centre_index(centre);
  for (const Case& c : cases) {
    const std::string row = index_row(index, c.name);
    ASSERT_FALSE(row.empty()) << c.name;
    const std::size_t accuracy_cell = row.find(c.accuracy_words);
    ASSERT_NE(accuracy_cell, std::string::npos) << c.name;
    EXPECT_NE(row.find(c.cost_words, accuracy_cell + 1), std::string::npos) << c.name;
  }
}

// One game's cost rests on a handful of switch questions, a month's on dozens: its range is wider,
// and the page says so; a range that takes in zero is said to tell nothing.
TEST(KnownTruth, OneGameRangeIsWiderThanAPooledMonth) {
  const std::vector<dual_task::SessionSummary> sessions = known_person(150, 150, 0.07, 0.07, 5);
  const dual_task::SwitchCost* few = nullptr;
  for (const auto& s : sessions) {
    if (s.switch_cost.switch_rts.size() == 5) few = &s.switch_cost;
  }
  ASSERT_NE(few, nullptr) << "a game of the fixture has 5 usable switch questions";
  const auto one = dual_task::cost_range(few->switch_rts, few->repeat_rts);
  const dual_task::PooledCost month =
      dual_task::pool_switch_cost(dual_task::window_sessions(sessions, sessions.size() - 1));
  const auto pooled = dual_task::cost_range(month.switch_rts, month.repeat_rts);
  ASSERT_TRUE(one && pooled);
  EXPECT_GT(month.switch_rts.size(), 40u);
  EXPECT_GT(one->high - one->low, 2 * (pooled->high - pooled->low));
  EXPECT_LE(pooled->low, *month.cost_ms);
  EXPECT_GE(pooled->high, *month.cost_ms);

  // The same person's page: the pooled headline with its counts, the last game as one game's.
  dual_task::ReportData data;
  data.sessions = sessions;
  const std::string page = dual_task::render_progress_report(data);
  EXPECT_NE(page.find("바뀐 규칙 " + std::to_string(month.switch_rts.size()) + "문제, 같은 규칙 " +
                      std::to_string(month.repeat_rts.size()) + "문제"),
            std::string::npos);
  EXPECT_NE(page.find("이번 한 번의 연습으로 본 전환 비용"), std::string::npos);
  EXPECT_EQ(page.find("컨디션"), std::string::npos);

  // A range that takes in zero: the game cannot tell.
  const std::vector<dual_task::SessionSummary> none = known_person(0, 0, 0.07, 0.07, 6);
  const dual_task::PooledCost flat =
      dual_task::pool_switch_cost(dual_task::window_sessions(none, none.size() - 1));
  const auto flat_range = dual_task::cost_range(flat.switch_rts, flat.repeat_rts);
  ASSERT_TRUE(flat_range);
  EXPECT_TRUE(flat_range->spans_zero());
  data.sessions = none;
  EXPECT_NE(dual_task::render_progress_report(data).find("이 게임으로는 알 수 없습니다"),
            std::string::npos);
}

// A page is the same every time it is built from the same records: ranges and all.
TEST(KnownTruth, RangesAreTheSameOnEveryBuild) {
  dual_task::ReportData data;
  data.sessions = known_person(300, 150, 0.1, 0.05, 8);
  const std::string first = dual_task::render_progress_report(data);
  EXPECT_NE(first.find("class=\"range\""), std::string::npos);
  EXPECT_EQ(dual_task::render_progress_report(data), first);
  dual_task::CentreData centre;
  centre.people.push_back({"한", data});
  EXPECT_EQ(dual_task::render_centre_index(centre), dual_task::render_centre_index(centre));
  // The resampling is the program's own arithmetic, not a library's distribution: these figures
  // are the same from every compiler and standard library the suite is built with.
  const std::vector<int> switch_rts{1480, 1210, 2050, 990, 1720, 1330};
  const std::vector<int> repeat_rts{1010, 930,  1250, 870, 1120, 1400, 980, 1060, 1190, 900,  1330,
                                    1005, 1150, 1220, 960, 1080, 1500, 940, 1030, 1110, 1270, 1000};
  const auto cost = dual_task::cost_range(switch_rts, repeat_rts);
  const auto usual = dual_task::median_range(repeat_rts);
  ASSERT_TRUE(cost && usual);
  EXPECT_NEAR(cost->low, 40, 1e-9);
  EXPECT_NEAR(cost->high, 755.0625, 1e-9);
  EXPECT_NEAR(usual->low, 999.875, 1e-9);
  EXPECT_NEAR(usual->high, 1170, 1e-9);
}

// A rate's range never shrinks to a point: all right or all wrong still leaves room either way.
TEST(KnownTruth, RatesOfAllOrNothingKeepARange) {
  struct Case {
    long long part, whole;
    double low_at_most, high_at_least;
  };
  for (const Case& c : std::vector<Case>{{0, 7, 0, 0.3}, {7, 7, 0.7, 1}, {0, 27, 0, 0.1}}) {
    const auto r = dual_task::rate_range(c.part, c.whole);
    ASSERT_TRUE(r);
    EXPECT_LE(r->low, c.low_at_most) << c.part << "/" << c.whole;
    EXPECT_GE(r->high, c.high_at_least) << c.part << "/" << c.whole;
    EXPECT_LT(r->high - r->low, 0.6) << c.part << "/" << c.whole;
  }
  EXPECT_FALSE(dual_task::rate_range(0, dual_task::MIN_USABLE_TRIALS - 1));
  // One error in 7 against none in 22: the difference cannot be told from nothing.
  const auto difference = dual_task::rate_difference_range(1, 7, 0, 22);
  ASSERT_TRUE(difference);
  EXPECT_TRUE(difference->spans_zero());
}

}  // namespace
