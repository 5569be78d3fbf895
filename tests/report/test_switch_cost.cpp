// The switch cost: medians and error rates with their exclusions, within the blocks-of-3 levels,
// and the other levels' usual times beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "report_files.h"

namespace {

using dual_task::AnsweredTrial;
using dual_task::Transition;
using report_test::KNOWN_SESSION;
using report_test::ReportFiles;
using report_test::SESSION_HEADER;
using report_test::session_row;
using report_test::Step;
using report_test::TRIAL_HEADER;
using report_test::trials_of;

TEST(SwitchCost, MediansAndErrorRatesLeaveOutTheExcludedTrials) {
  const dual_task::SwitchCost c = dual_task::compute_switch_cost(trials_of(KNOWN_SESSION));
  EXPECT_EQ(c.repeat_rt_trials, 6);
  EXPECT_EQ(c.switch_rt_trials, 6);
  ASSERT_TRUE(c.repeat_median_ms && c.switch_median_ms && c.cost_ms);
  EXPECT_DOUBLE_EQ(*c.repeat_median_ms, 750);
  EXPECT_DOUBLE_EQ(*c.switch_median_ms, 1250);
  EXPECT_DOUBLE_EQ(*c.cost_ms, 500);
  // Errors count where the times do not: repeat 7 trials (1 wrong), switch 8 trials (2 wrong).
  EXPECT_EQ(c.repeat_error_trials, 7);
  EXPECT_EQ(c.repeat_errors, 1);
  EXPECT_EQ(c.switch_error_trials, 8);
  EXPECT_EQ(c.switch_errors, 2);
  ASSERT_TRUE(c.error_cost);
  EXPECT_DOUBLE_EQ(*c.error_cost, 2.0 / 8 - 1.0 / 7);
}

TEST(SwitchCost, BoundsOrderAndMissingPredecessors) {
  // Five repeats and five switches after a first trial, with the times given.
  auto session = [](int repeat_rt, int switch_rt) {
    std::vector<Step> steps{{'F', true, 1000}};
    for (int i = 0; i < 5; ++i) {
      steps.push_back({'R', true, repeat_rt});
      steps.push_back({'S', true, switch_rt});
    }
    return trials_of(steps);
  };
  struct Case {
    int repeat_rt, switch_rt;
    bool has_cost;
  };
  for (const Case& k : {Case{200, 10000, true}, Case{199, 1000, false}, Case{800, 10001, false}}) {
    const auto c = dual_task::compute_switch_cost(session(k.repeat_rt, k.switch_rt));
    EXPECT_EQ(c.cost_ms.has_value(), k.has_cost) << k.repeat_rt << " " << k.switch_rt;
    if (k.has_cost) {
      EXPECT_DOUBLE_EQ(*c.cost_ms, k.switch_rt - k.repeat_rt);
    }
  }

  // Order of the rows does not matter; a trial whose predecessor is missing is not used.
  auto rows = session(700, 900);
  std::reverse(rows.begin(), rows.end());
  EXPECT_DOUBLE_EQ(*dual_task::compute_switch_cost(rows).cost_ms, 200);
  rows.erase(std::find_if(rows.begin(), rows.end(),
                          [](const AnsweredTrial& t) { return t.trial_index == 4; }));
  const auto gap = dual_task::compute_switch_cost(rows);
  EXPECT_EQ(gap.repeat_rt_trials, 4);  // repeat 4 is gone
  EXPECT_EQ(gap.switch_rt_trials, 4);  // switch 5 lost its predecessor
  EXPECT_EQ(gap.switch_error_trials, 4);
  EXPECT_FALSE(gap.cost_ms);
  EXPECT_FALSE(gap.repeat_median_ms);
  EXPECT_FALSE(gap.switch_median_ms);
}

TEST(SwitchCost, FewerThanFiveUsableTrialsGivesNoNumber) {
  // Four usable switch trials, plenty of repeats, and errors on both sides.
  std::vector<Step> steps{{'F', true, 900}};
  for (int i = 0; i < 8; ++i) steps.push_back({'R', i != 3, 800});
  for (int i = 0; i < 4; ++i) steps.push_back({'S', true, 1200});
  const auto c = dual_task::compute_switch_cost(trials_of(steps));
  EXPECT_EQ(c.switch_rt_trials, 4);
  EXPECT_FALSE(c.cost_ms);
  EXPECT_FALSE(c.switch_median_ms);
  EXPECT_FALSE(c.error_cost);
  EXPECT_TRUE(c.repeat_median_ms);
  EXPECT_FALSE(dual_task::median({}));
}

// The exclusions of the switch trials hold for the other levels' usual times too, and each
// needs its own five usable trials.
TEST(SwitchCost, OtherLevelsTimesLeaveOutWhatTheSwitchTrialsLeaveOut) {
  std::vector<AnsweredTrial> trials;
  auto add = [&](int level, Transition transition, bool correct, int rt, bool focus_lost = false) {
    AnsweredTrial t;
    t.trial_index = static_cast<int>(trials.size()) + 1;
    t.level = level;
    t.transition = transition;
    t.correct = correct;
    t.rt_ms = rt;
    t.focus_lost = focus_lost;
    trials.push_back(t);
  };
  add(8, Transition::First, true, 9000);
  for (int rt : {1000, 1100, 1200, 1300, 1400}) add(8, Transition::Switch, true, rt);
  add(8, Transition::Switch, false, 9000);       // wrong
  add(8, Transition::Switch, true, 9000);        // after a wrong answer
  add(9, Transition::Switch, true, 9000, true);  // focus lost
  add(9, Transition::Switch, true, 150);         // too fast
  add(15, Transition::First, true, 9000);
  for (int rt : {2000, 2100, 2200, 2300}) add(15, Transition::Switch, true, rt);
  const dual_task::SwitchCost c = dual_task::compute_switch_cost(trials);
  EXPECT_EQ(c.alternating_rt_trials, 5);
  ASSERT_TRUE(c.alternating_median_ms);
  EXPECT_DOUBLE_EQ(*c.alternating_median_ms, 1200);
  EXPECT_EQ(c.three_rule_rt_trials, 4);
  EXPECT_FALSE(c.three_rule_median_ms);
  // None of them is a switch or a repeat of the blocks-of-3 levels.
  EXPECT_EQ(c.switch_error_trials + c.repeat_error_trials, 0);
  EXPECT_FALSE(c.cost_ms);
}

// The trial rows of a whole game as the game writes them: levels 1-7 ask one rule for three
// questions and then the other, levels 8-14 alternate colour and shape, levels 15-20 go through
// colour, shape and size. Every answer is right and takes `rt(level, is_switch)` ms.
std::string game_rows(const std::string& started_at, int (*rt)(int level, bool is_switch)) {
  static const char* const RULE_KEYS[] = {"color", "shape", "size"};
  std::string out;
  int index = 0;
  for (int level = 1; level <= 20; ++level) {
    const char* schedule = level <= 7 ? "blocks_of_3" : level <= 14 ? "alternating" : "random_3";
    int run = 0;
    for (int trial = 1; trial <= 6; ++trial) {
      const int rule = level <= 7 ? (trial <= 3 ? 0 : 1) : (trial - 1) % (level <= 14 ? 2 : 3);
      const int previous = level <= 7 ? (trial <= 4 ? 0 : 1) : (trial - 2) % (level <= 14 ? 2 : 3);
      const bool is_switch = trial > 1 && rule != previous;
      run = trial == 1 || is_switch ? 1 : run + 1;
      const std::string answer = rule == 0 ? "빨강" : rule == 1 ? "세모" : "큰";
      const std::string options = rule == 0   ? "파랑|빨강|노랑|초록"
                                  : rule == 1 ? "세모|네모|별|동그라미"
                                              : "큰|작은";
      out += started_at + "," + std::to_string(++index) + "," + std::to_string(level) + "," +
             std::to_string(trial) + "," + schedule + "," + RULE_KEYS[rule] + "," +
             (trial == 1 ? "" : RULE_KEYS[previous]) + "," +
             (trial == 1  ? "first"
              : is_switch ? "switch"
                          : "repeat") +
             "," + std::to_string(run) + ",큰,빨강,세모,\"" + options + "\"," + answer + "," +
             answer + ",1," + std::to_string(rt(level, is_switch)) + ",key,0,linux\r\n";
    }
  }
  return out;
}

// Levels 8-20 are uniformly slower than levels 1-7, where switch and repeat questions take the
// same time. Compared across all levels, that difference would pass for a switch cost of 700 ms.
TEST_F(ReportFiles, SwitchCostComparesWithinTheBlocksOfThreeLevels) {
  const std::string started = "2026-03-05T11:00:00";
  write("velmora_40_dual_task_switching_sessions.csv",
        std::string(SESSION_HEADER) + session_row(started, 120, 0));
  write("velmora_40_dual_task_switching_trials.csv",
        std::string(TRIAL_HEADER) + game_rows(started, [](int level, bool) {
          return level <= 7 ? 700 + 10 * level : level <= 14 ? 1400 : 1700;
        }));
  const dual_task::ReportData data = dual_task::load_report_data(dir());
  ASSERT_EQ(data.malformed_rows, 0);
  ASSERT_EQ(data.sessions.size(), 1u);
  const dual_task::SwitchCost& c = data.sessions[0].switch_cost;
  EXPECT_EQ(c.switch_rt_trials, 7);  // question 4 of levels 1-7
  EXPECT_EQ(c.repeat_rt_trials, 28);
  ASSERT_TRUE(c.cost_ms);
  EXPECT_NEAR(*c.cost_ms, 0, 1e-9);
  EXPECT_DOUBLE_EQ(*c.repeat_median_ms, 740);
  ASSERT_TRUE(c.error_cost);
  EXPECT_DOUBLE_EQ(*c.error_cost, 0);
  // The other levels' usual times stand beside it: every question but the first of its level.
  EXPECT_EQ(c.alternating_rt_trials, 7 * 5);
  EXPECT_EQ(c.three_rule_rt_trials, 6 * 5);
  EXPECT_DOUBLE_EQ(*c.alternating_median_ms, 1400);
  EXPECT_DOUBLE_EQ(*c.three_rule_median_ms, 1700);

  const std::string html = dual_task::render_progress_report(data);
  EXPECT_NE(html.find("걸린 시간이 같았습니다 (같은 규칙 0.74초, 바뀐 규칙 0.74초)."),
            std::string::npos);
  EXPECT_NE(html.find("규칙이 번갈아 바뀌는 8~14단계에서는 보통 1.4초 (대략 1.4~1.4초 사이, "
                      "35문제), 세 가지를 묻는 15~20단계에서는 보통 1.7초 (대략 1.7~1.7초 사이, "
                      "30문제) 걸렸습니다."),
            std::string::npos);
}

}  // namespace
