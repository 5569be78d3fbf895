// The check-up's figures: costs recovered from planned times, what is left out of the times, the
// coverage of the ranges, the overall score, the split-half reliability and the standard error of
// measurement on sets whose truth is known, and the direction between the halves of the weeks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "checkup/measures.h"
#include "checkup/trial_plan.h"

using namespace checkup;

namespace {

// The usual times planned for each condition, the spread around them, the share of errors.
struct Planned {
  double single_ms = 1000, repeat_ms = 1250, switch_ms = 1400;
  double sigma = 0;  // log-normal spread; 0 = every time exactly as planned
  double errors = 0;
};

double gauss(std::mt19937& random) {
  // Box-Muller from raw draws, the same on every standard library.
  const double u1 = (static_cast<double>(random()) + 0.5) / 4294967296.0;
  const double u2 = (static_cast<double>(random()) + 0.5) / 4294967296.0;
  return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// A whole check-up of the given design played with the planned times.
std::vector<AnswerRow> play(const Planned& p, std::mt19937& random,
                            const Design& design = CHECKUP_DESIGN) {
  const CheckupPlan plan = make_checkup_plan(random, design);
  std::vector<AnswerRow> rows;
  for (std::size_t i = 0; i < plan.questions.size(); ++i) {
    const Question& q = plan.questions[i];
    AnswerRow r;
    r.kind = q.kind;
    r.rule = q.rule;
    r.transition = q.transition;
    r.first_of_block = q.first_of_block;
    r.scored = q.scored;
    r.after_error = i > 0 && plan.questions[i - 1].block == q.block && !rows.back().correct;
    r.correct = p.errors <= 0 || (static_cast<double>(random()) / 4294967296.0) >= p.errors;
    const double usual = q.kind == BlockKind::Single          ? p.single_ms
                         : q.transition == Transition::Switch ? p.switch_ms
                                                              : p.repeat_ms;
    r.rt_ms = static_cast<int>(std::lround(usual * std::exp(p.sigma * gauss(random))));
    rows.push_back(r);
  }
  return rows;
}

bool covers(const std::optional<Range>& r, double truth) {
  return r && r->low <= truth && truth <= r->high;
}

}  // namespace

// Times exactly as planned: each cost is the planned difference, its range shrinks to it.
TEST(CheckupMeasures, PlannedTimesGiveThePlannedCosts) {
  const std::vector<Planned> cases{
      {1000, 1250, 1400}, {1600, 1600, 1600}, {900, 850, 1500}, {1200, 1700, 1650}};
  for (const Planned& p : cases) {
    std::mt19937 random(3);
    const CheckupFigures f = checkup_figures(play(p, random));
    SCOPED_TRACE(std::to_string(p.single_ms) + " " + std::to_string(p.repeat_ms) + " " +
                 std::to_string(p.switch_ms));
    ASSERT_TRUE(f.mixing.cost_ms && f.switch_cost.cost_ms);
    EXPECT_NEAR(*f.mixing.cost_ms, p.repeat_ms - p.single_ms, 1e-6);
    EXPECT_NEAR(*f.switch_cost.cost_ms, p.switch_ms - p.repeat_ms, 1e-6);
    EXPECT_NEAR(f.mixing.range->low, p.repeat_ms - p.single_ms, 1e-6);
    EXPECT_NEAR(f.switch_cost.range->high, p.switch_ms - p.repeat_ms, 1e-6);
    EXPECT_NEAR(*f.conditions[0].usual_ms, p.single_ms, 1e-6);
  }
}

// Spread times, errors and all: each cost lies within four of its standard errors of the planned
// one (which chance alone misses once in ten thousand), inside a range about 1.96 standard errors
// either way, and the counts are those of the plan's usable questions.
TEST(CheckupMeasures, SpreadTimesRecoverPlannedCosts) {
  const Planned p{1100, 1400, 1550, 0.3, 0.05};
  std::mt19937 random(11);
  const std::vector<AnswerRow> rows = play(p, random);
  const CheckupFigures f = checkup_figures(rows);
  for (const auto& [figure, truth] :
       {std::make_pair(f.mixing, 300.0), std::make_pair(f.switch_cost, 150.0)}) {
    ASSERT_TRUE(figure.cost_ms && figure.se_ms && figure.range);
    EXPECT_NEAR(*figure.cost_ms, truth, 4 * *figure.se_ms);
    EXPECT_GT(*figure.se_ms, 30);
    EXPECT_LT(*figure.se_ms, 300);
    EXPECT_LT(figure.range->low, *figure.cost_ms);
    EXPECT_GT(figure.range->high, *figure.cost_ms);
    EXPECT_NEAR((figure.range->high - figure.range->low) / (2 * 1.96 * *figure.se_ms), 1, 0.25);
  }
  int usable_repeats = 0, usable_single = 0;
  for (const AnswerRow& r : rows) {
    if (!usable(r)) continue;
    usable_repeats += r.kind == BlockKind::Mixed && r.transition == Transition::Repeat;
    usable_single += r.kind == BlockKind::Single;
  }
  EXPECT_EQ(f.mixing.slower_count, usable_repeats);
  EXPECT_EQ(f.mixing.faster_count, usable_single);
  EXPECT_EQ(f.switch_cost.faster_count, usable_repeats);
  EXPECT_GT(usable_single, 20);
}

// Each kind of answer that must not count, given an absurd time: the costs stay exact.
TEST(CheckupMeasures, LeftOutAnswersDoNotMoveTheTimes) {
  struct Case {
    const char* what;
    std::function<void(AnswerRow&)> make;
    bool counted_as_error;  // still in its condition's error count
  };
  const std::vector<Case> cases{
      {"first of block", [](AnswerRow& r) { r.first_of_block = true; }, false},
      {"after an error", [](AnswerRow& r) { r.after_error = true; }, false},
      {"wrong", [](AnswerRow& r) { r.correct = false; }, true},
      {"practice", [](AnswerRow& r) { r.scored = false; }, false},
      {"too fast", [](AnswerRow& r) { r.rt_ms = 150; }, false},
      {"too slow", [](AnswerRow& r) { r.rt_ms = 60000; }, false},
      {"negative time", [](AnswerRow& r) { r.rt_ms = -4; }, false},
  };
  for (const Case& c : cases) {
    std::mt19937 random(5);
    std::vector<AnswerRow> rows = play(Planned{}, random);
    // A fifth of each condition's answers becomes this kind, with a time far off.
    int k = 0;
    for (AnswerRow& r : rows) {
      if (!usable(r) || ++k % 5 != 0) continue;
      r.rt_ms = 9000;
      c.make(r);
    }
    const CheckupFigures f = checkup_figures(rows);
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(f.mixing.cost_ms && f.switch_cost.cost_ms);
    EXPECT_NEAR(*f.mixing.cost_ms, 250, 1e-6);
    EXPECT_NEAR(*f.switch_cost.cost_ms, 150, 1e-6);
    int wrong = 0;
    for (const ConditionFigure& cf : f.conditions) wrong += cf.wrong;
    EXPECT_EQ(wrong > 0, c.counted_as_error);
  }
}

TEST(CheckupMeasures, TooFewAnswersGiveNoFigure) {
  const std::vector<std::vector<AnswerRow>> cases{
      {},
      {{BlockKind::Single, Rule::Colour, Transition::Repeat, true, 900, false, false, true}},
  };
  for (const std::vector<AnswerRow>& rows : cases) {
    const CheckupFigures f = checkup_figures(rows);
    EXPECT_FALSE(f.mixing.cost_ms);
    EXPECT_FALSE(f.switch_cost.range);
    EXPECT_FALSE(f.conditions[0].error_rate);
  }
  EXPECT_FALSE(usual_time_ms({1000, 1000, 1000, 1000}));
}

// The 95 % ranges of one check-up hold the true costs about 95 % of the time.
TEST(CheckupMeasures, RangesCoverTheTruthAboutNineteenTimesInTwenty) {
  const Planned p{1300, 1550, 1700, 0.3, 0.05};
  const int runs = 800;
  int mixing = 0, switching = 0;
  std::mt19937 random(2031);
  for (int i = 0; i < runs; ++i) {
    const CheckupFigures f = checkup_figures(play(p, random));
    mixing += covers(f.mixing.range, 250);
    switching += covers(f.switch_cost.range, 150);
  }
  // 800 runs: a true 95 % (a percentile range of a trimmed mean runs a point or two short of it)
  // lies within 91..98 %, and a 90 % range (a wrong quantile) falls below it.
  for (int covered : {mixing, switching}) {
    EXPECT_GE(covered, runs * 91 / 100);
    EXPECT_LE(covered, runs * 98 / 100);
  }
}

TEST(CheckupMeasures, OverallScoreAccuracyFirstSpeedOnlyWhenAccurate) {
  const double speed_1000 = 5 * std::log(3.0) / std::log(6.0);
  struct Case {
    int correct, answered;
    std::optional<double> median_ms, score;
  };
  const std::vector<Case> cases{
      {40, 40, 500, 10.0},  // fastest counted time
      {40, 40, 300, 10.0},  // faster still counts as the fastest
      {40, 40, 3000, 5.0},  // slowest: speed adds nothing
      {40, 40, 8000, 5.0},
      {33, 40, 1000, 5 * 0.825 + speed_1000},
      {32, 40, 1000, 4.0},  // exactly 80 %: speed does not count
      {20, 40, 600, 2.5},
      {0, 40, std::nullopt, 0.0},
      {20, 40, std::nullopt, 2.5},           // no time needed below the bar
      {36, 40, std::nullopt, std::nullopt},  // above the bar, no time: no score
      {0, 0, 1000, std::nullopt},
      {41, 40, 1000, std::nullopt},
      {-1, 40, 1000, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> s = overall_score(c.correct, c.answered, c.median_ms);
    SCOPED_TRACE(std::to_string(c.correct) + "/" + std::to_string(c.answered));
    ASSERT_EQ(s.has_value(), c.score.has_value());
    if (s) {
      EXPECT_NEAR(*s, *c.score, 1e-9);
    }
  }
}

TEST(CheckupMeasures, ScoreOfACheckupUsesItsAccuracyAndMixedTimes) {
  std::mt19937 random(9);
  const CheckupFigures f = checkup_figures(play(Planned{1000, 1000, 1000}, random));
  EXPECT_EQ(f.correct, f.answered);
  ASSERT_TRUE(f.score);
  EXPECT_NEAR(*f.score, 5 + 5 * std::log(3.0) / std::log(6.0), 1e-9);
}

namespace {

// One unit (a person, or one person's check-up) of mixed-block answers whose switch cost is
// `cost_ms`: `count` repeats and `count` switches around 1000 ms and 1000 + cost.
std::vector<AnswerRow> mixed_unit(double cost_ms, int count, double sigma, std::mt19937& random) {
  std::vector<AnswerRow> rows;
  for (int i = 0; i < 2 * count; ++i) {
    AnswerRow r;
    r.kind = BlockKind::Mixed;
    r.transition = i % 2 == 0 ? Transition::Repeat : Transition::Switch;
    r.rule = i % 2 == 0 ? Rule::Colour : Rule::Shape;
    r.correct = true;
    const double usual = r.transition == Transition::Switch ? 1000 + cost_ms : 1000;
    r.rt_ms = static_cast<int>(std::lround(usual * std::exp(sigma * gauss(random))));
    rows.push_back(r);
  }
  return rows;
}

Checkups pointers(const std::vector<std::vector<AnswerRow>>& sets) {
  Checkups out;
  for (const auto& s : sets) out.push_back(&s);
  return out;
}

double correlation(const std::vector<double>& x, const std::vector<double>& y) {
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
  mx /= static_cast<double>(x.size());
  my /= static_cast<double>(y.size());
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

}  // namespace

// Units whose true costs spread by 120 ms, each measured with an error of about 75 ms: the
// split-half coefficient agrees with the correlation of a second, independent measurement of the
// same units and with 120^2 / (120^2 + SEM^2); units that share one true cost give about none.
TEST(CheckupMeasures, SplitHalfReliabilityOnSetsOfKnownReliability) {
  std::mt19937 random(77);
  const int units = 300;
  std::vector<std::vector<AnswerRow>> first, second, same;
  for (int u = 0; u < units; ++u) {
    const double truth = 200 + 120 * gauss(random);
    first.push_back(mixed_unit(truth, 40, 0.3, random));
    second.push_back(mixed_unit(truth, 40, 0.3, random));
    same.push_back(mixed_unit(200, 40, 0.3, random));
  }
  const Reliability rel = split_half_reliability(pointers(first), Cost::Switch, 200);
  ASSERT_TRUE(rel.coefficient);
  EXPECT_EQ(rel.units, units);
  EXPECT_EQ(rel.splits, 200);
  std::vector<double> a, b;
  for (int u = 0; u < units; ++u) {
    a.push_back(*checkup_figures(first[static_cast<std::size_t>(u)]).switch_cost.cost_ms);
    b.push_back(*checkup_figures(second[static_cast<std::size_t>(u)]).switch_cost.cost_ms);
  }
  const double retest = correlation(a, b);
  const std::optional<double> sem = standard_error_of_measurement(pointers(first), Cost::Switch);
  ASSERT_TRUE(sem);
  const double expected = 120.0 * 120 / (120.0 * 120 + *sem * *sem);
  EXPECT_GT(expected, 0.55);
  EXPECT_LT(expected, 0.85);
  EXPECT_NEAR(*rel.coefficient, retest, 0.1);
  EXPECT_NEAR(*rel.coefficient, expected, 0.08);
  EXPECT_LE(rel.spread->low, *rel.coefficient);
  EXPECT_GE(rel.spread->high, *rel.coefficient);

  const Reliability none = split_half_reliability(pointers(same), Cost::Switch, 200);
  ASSERT_TRUE(none.coefficient);
  EXPECT_LT(std::abs(*none.coefficient), 0.2);

  // Too few units, or units with too few answers, give no coefficient.
  const std::vector<std::vector<AnswerRow>> two(first.begin(), first.begin() + 2);
  EXPECT_FALSE(split_half_reliability(pointers(two), Cost::Switch).coefficient);
  std::vector<std::vector<AnswerRow>> thin;
  for (int u = 0; u < 10; ++u) thin.push_back(mixed_unit(100.0 * u, 9, 0.3, random));
  const Reliability thin_rel = split_half_reliability(pointers(thin), Cost::Switch);
  EXPECT_EQ(thin_rel.units, 0);
  EXPECT_FALSE(thin_rel.coefficient);
}

// The standard error of measurement is the spread of the same person's check-ups around the truth.
TEST(CheckupMeasures, StandardErrorOfMeasurementMatchesTheSpreadOfRepeatedCheckups) {
  const Planned p{1300, 1550, 1700, 0.3, 0.05};
  std::mt19937 random(4);
  std::vector<std::vector<AnswerRow>> checkups;
  double ss_mix = 0, ss_switch = 0;
  const int runs = 200;
  for (int i = 0; i < runs; ++i) {
    checkups.push_back(play(p, random));
    const CheckupFigures f = checkup_figures(checkups.back());
    ss_mix += (*f.mixing.cost_ms - 250) * (*f.mixing.cost_ms - 250);
    ss_switch += (*f.switch_cost.cost_ms - 150) * (*f.switch_cost.cost_ms - 150);
  }
  const double spread_mix = std::sqrt(ss_mix / runs), spread_switch = std::sqrt(ss_switch / runs);
  const std::optional<double> sem_mix =
      standard_error_of_measurement(pointers(checkups), Cost::Mixing);
  const std::optional<double> sem_switch =
      standard_error_of_measurement(pointers(checkups), Cost::Switch);
  ASSERT_TRUE(sem_mix && sem_switch);
  EXPECT_NEAR(*sem_mix / spread_mix, 1.0, 0.15);
  EXPECT_NEAR(*sem_switch / spread_switch, 1.0, 0.15);
  EXPECT_FALSE(standard_error_of_measurement({}, Cost::Mixing));
}

TEST(CheckupMeasures, DirectionOnlyWhenTheHalvesDifferBeyondChance) {
  struct Case {
    const char* what;
    std::vector<double> switch_costs;  // one check-up each, in order
    double sigma;
    Direction direction;
  };
  const std::vector<Case> cases{
      {"unchanged, exact", {150, 150, 150, 150, 150, 150, 150, 150}, 0, Direction::Steady},
      {"unchanged, spread", {150, 150, 150, 150, 150, 150}, 0.3, Direction::Steady},
      {"falling far", {400, 400, 400, 400, 0, 0, 0, 0}, 0.1, Direction::Down},
      {"rising far", {0, 0, 0, 400, 400, 400}, 0.1, Direction::Up},
      {"middle one left out", {150, 3000, 150}, 0, Direction::Steady},
      {"one check-up", {150}, 0, Direction::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(8);
    std::vector<std::vector<AnswerRow>> sets;
    for (double cost : c.switch_costs) {
      sets.push_back(play(Planned{1000, 1200, 1200 + cost, c.sigma, 0}, random));
    }
    const Change change = cost_change(pointers(sets), Cost::Switch);
    EXPECT_EQ(change.direction, c.direction);
    if (c.direction == Direction::Steady && c.sigma == 0) {
      ASSERT_TRUE(change.difference);
      EXPECT_NEAR(change.difference->low, 0, 1e-6);
      EXPECT_NEAR(change.difference->high, 0, 1e-6);
    }
  }
  // A later half without answers has no figure, and so no direction.
  std::mt19937 random(8);
  std::vector<std::vector<AnswerRow>> sets{play(Planned{}, random), {}};
  const Change change = cost_change(pointers(sets), Cost::Switch);
  EXPECT_EQ(change.direction, Direction::Unknown);
  EXPECT_TRUE(change.earlier);
  EXPECT_FALSE(change.later);
}
