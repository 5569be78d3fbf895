// The check-up's targets, measured: simulated people with known costs play check-ups planned by
// the real generator, read by the real measures. Prints the standard error of one check-up's
// mixing and switch costs, their test-retest reliability for one check-up and for four pooled, the
// split-half reliability of one check-up across people, the share of unchanging people shown an
// arrow over 8 weekly check-ups, the share shown a switch cost that falls by 150 ms over them, and
// the length for a player answering in 1.4 s. The C++ counterpart of bench/checkup_design.py
// (same model; other random draws).
//   bench/checkup_bench [people] [seed]      (defaults 200 2031)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "checkup/measures.h"
#include "checkup/trial_plan.h"

using namespace checkup;

namespace {

// The model of a player (as in the design study).
constexpr double MEDIAN_LOW_MS = 1000, MEDIAN_HIGH_MS = 1600;  // single-rule median, uniform
constexpr double SIGMA = 0.30;                                 // log-normal spread
constexpr double MIX_MEAN = 250, SWITCH_MEAN = 150, COST_SD = 100, COST_CORR = 0.3;
constexpr double PACE_SD = 0.08;                  // a day's pace, on every time
constexpr double ERRORS[3] = {0.04, 0.05, 0.06};  // single, repeat, switch
constexpr double OUTLIER_P = 0.03;                // + U(1, 4) s
constexpr double POST_ERROR = 1.15;
constexpr double PRACTICE = 0.10, PRACTICE_TAU = 40;  // x (1 + 0.10 exp(-i / 40))
constexpr double FALL_MS = 150;
constexpr int WEEKS = 8;
// Length: answers of 1.4 s, a constant 0.8 s interval; practice answers get 1.5 s of feedback;
// four instruction screens of 12 s, a 3 s cue before each later scored block, a 20 s rest.
constexpr double ANSWER_S = 1.4, ITI_S = 0.8, PRACTICE_FEEDBACK_S = 1.5, INSTRUCTION_S = 12,
                 CUE_S = 3, REST_S = 20;
constexpr int INSTRUCTION_SCREENS = 4;

constexpr double PI = 3.14159265358979323846;

struct Sim {
  std::mt19937 random;
  explicit Sim(std::uint32_t seed) : random(seed) {}
  double uniform() { return (static_cast<double>(random()) + 0.5) / 4294967296.0; }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * PI * uniform()); }
};

struct Person {
  double median_ms, mix_ms, switch_ms;
};

Person draw_person(Sim& s) {
  const double z1 = s.normal(), z2 = s.normal();
  return {MEDIAN_LOW_MS + (MEDIAN_HIGH_MS - MEDIAN_LOW_MS) * s.uniform(), MIX_MEAN + COST_SD * z1,
          SWITCH_MEAN + COST_SD * (COST_CORR * z1 + std::sqrt(1 - COST_CORR * COST_CORR) * z2)};
}

// One check-up: a plan from the generator, answered by the person.
std::vector<AnswerRow> play(const Person& p, double switch_shift, Sim& s) {
  const CheckupPlan plan = make_checkup_plan(s.random);
  const double pace = std::exp(PACE_SD * s.normal());
  std::vector<AnswerRow> rows;
  int scored_index = 0, practice = 0;
  for (const Question& q : plan.questions) practice += !q.scored;
  for (std::size_t i = 0; i < plan.questions.size(); ++i) {
    const Question& q = plan.questions[i];
    AnswerRow r;
    r.kind = q.kind;
    r.rule = q.rule;
    r.transition = q.transition;
    r.first_of_block = q.first_of_block;
    r.scored = q.scored;
    r.after_error = i > 0 && plan.questions[i - 1].block == q.block && !rows.back().correct;
    const int c = q.kind == BlockKind::Single ? 0 : q.transition == Transition::Switch ? 2 : 1;
    double usual = p.median_ms;
    if (c >= 1) usual += p.mix_ms;
    if (c == 2) usual += p.switch_ms + switch_shift;
    const double at = q.scored ? practice + scored_index++ : 0;
    double rt =
        usual * pace * (1 + PRACTICE * std::exp(-at / PRACTICE_TAU)) * std::exp(SIGMA * s.normal());
    r.correct = s.uniform() >= ERRORS[q.transition == Transition::First ? 1 : c];
    if (r.after_error) rt *= POST_ERROR;
    if (s.uniform() < OUTLIER_P) rt += 1000 + 3000 * s.uniform();
    r.rt_ms = static_cast<int>(std::lround(rt));
    rows.push_back(r);
  }
  return rows;
}

double length_minutes(const Design& d) {
  const int practice = 2 * d.practice_per_rule + d.mixed_practice;
  const int scored = 4 * d.single_block + 2 * d.mixed_half;
  const double s = INSTRUCTION_SCREENS * INSTRUCTION_S + 4 * CUE_S + REST_S +
                   practice * (ANSWER_S + PRACTICE_FEEDBACK_S) + scored * (ANSWER_S + ITI_S);
  return s / 60;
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

Checkups pointers(const std::vector<std::vector<AnswerRow>>& sets, std::size_t from,
                  std::size_t to) {
  Checkups out;
  for (std::size_t i = from; i < to; ++i) out.push_back(&sets[i]);
  return out;
}

struct PerCost {
  double squared_error = 0;
  int sessions = 0;
  std::vector<double> first, second, early, late;  // check-ups 1 and 2; weeks 1-4 and 5-8
  int arrows = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int people = argc > 1 ? std::atoi(argv[1]) : 200;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atoll(argv[2]) : 2031);
  if (people < 3) {
    std::fprintf(stderr, "usage: %s [people >= 3] [seed]\n", argv[0]);
    return 2;
  }
  const Design& d = CHECKUP_DESIGN;
  Sim s(seed);
  PerCost cost[2];  // Mixing, Switch
  int linear_down = 0, step_down = 0, unusable = 0;
  std::vector<std::vector<AnswerRow>> first_checkups;
  for (int p = 0; p < people; ++p) {
    const Person person = draw_person(s);
    std::vector<std::vector<AnswerRow>> weeks;
    for (int w = 0; w < WEEKS; ++w) weeks.push_back(play(person, 0, s));
    first_checkups.push_back(weeks[0]);
    for (int k = 0; k < 2; ++k) {
      const Cost which = k == 0 ? Cost::Mixing : Cost::Switch;
      const double truth = k == 0 ? person.mix_ms : person.switch_ms;
      PerCost& c = cost[k];
      for (int w = 0; w < WEEKS; ++w) {
        const CheckupFigures f = checkup_figures(weeks[static_cast<std::size_t>(w)]);
        const std::optional<double> v = k == 0 ? f.mixing.cost_ms : f.switch_cost.cost_ms;
        if (!v) {
          ++unusable;
          continue;
        }
        c.squared_error += (*v - truth) * (*v - truth);
        ++c.sessions;
        if (w == 0) c.first.push_back(*v);
        if (w == 1) c.second.push_back(*v);
      }
      const CostFigure e = pooled_cost(pointers(weeks, 0, WEEKS / 2), which);
      const CostFigure l = pooled_cost(pointers(weeks, WEEKS / 2, WEEKS), which);
      if (e.cost_ms && l.cost_ms) {
        c.early.push_back(*e.cost_ms);
        c.late.push_back(*l.cost_ms);
      }
      const Direction dir = cost_change(pointers(weeks, 0, WEEKS), which).direction;
      c.arrows += dir == Direction::Up || dir == Direction::Down;
    }
    // The same person, the switch cost falling by 150 ms: linearly from week 1 to week 8, or as a
    // step between weeks 4 and 5.
    for (int kind = 0; kind < 2; ++kind) {
      std::vector<std::vector<AnswerRow>> falling;
      for (int w = 0; w < WEEKS; ++w) {
        const double shift = kind == 0 ? FALL_MS / 2 - FALL_MS * w / (WEEKS - 1)
                                       : (w < WEEKS / 2 ? FALL_MS / 2 : -FALL_MS / 2);
        falling.push_back(play(person, shift, s));
      }
      const bool down =
          cost_change(pointers(falling, 0, WEEKS), Cost::Switch).direction == Direction::Down;
      (kind == 0 ? linear_down : step_down) += down;
    }
  }
  const Reliability split_mix =
      split_half_reliability(pointers(first_checkups, 0, first_checkups.size()), Cost::Mixing);
  const Reliability split_switch =
      split_half_reliability(pointers(first_checkups, 0, first_checkups.size()), Cost::Switch);

  std::printf("checkup_bench: %d simulated people, seed %u; %s %d %u\n", people, seed,
              "command: build-test/bench/checkup_bench", people, seed);
  std::printf(
      "model: single-rule median U(%.0f, %.0f) ms, log-normal spread %.2f, mixing cost %.0f and "
      "switch cost %.0f ms\n  on average, SD %.0f ms between people, correlation %.1f, costs "
      "raise the condition's median;\n  day pace SD %.2f (log), errors 4/5/6 %% "
      "(single/repeat/switch), %.0f %% slow outliers +1..4 s,\n  answer after an error x%.2f, "
      "within-session practice x(1 + %.2f exp(-i/%.0f))\n",
      MEDIAN_LOW_MS, MEDIAN_HIGH_MS, SIGMA, MIX_MEAN, SWITCH_MEAN, COST_SD, COST_CORR, PACE_SD,
      OUTLIER_P * 100, POST_ERROR, PRACTICE, PRACTICE_TAU);
  std::printf(
      "design: practice %d + %d + %d mixed; single-rule blocks 4 x %d, mixed halves 2 x %d "
      "(colour, shape, mixed, rest, mixed, shape, colour)\n\n",
      d.practice_per_rule, d.practice_per_rule, d.mixed_practice, d.single_block, d.mixed_half);
  std::printf("%-58s %10s %10s %10s\n", "figure", "mixing", "switch", "target");
  auto se = [](const PerCost& c) { return std::sqrt(c.squared_error / c.sessions); };
  std::printf("%-58s %8.0f ms %7.0f ms %10s\n", "standard error of one check-up's cost",
              se(cost[0]), se(cost[1]), "<= 75 ms");
  std::printf("%-58s %10.2f %10.2f %10s\n", "test-retest reliability, one check-up",
              correlation(cost[0].first, cost[0].second),
              correlation(cost[1].first, cost[1].second), ">= 0.6");
  std::printf("%-58s %10.2f %10.2f %10s\n", "test-retest reliability, four weekly check-ups pooled",
              correlation(cost[0].early, cost[0].late), correlation(cost[1].early, cost[1].late),
              ">= 0.85");
  std::printf("%-58s %10.2f %10.2f %10s\n", "split-half reliability of one check-up across people",
              split_mix.coefficient.value_or(NAN), split_switch.coefficient.value_or(NAN), "");
  std::printf("%-58s %9.1f%% %9.1f%% %10s\n", "false arrows, unchanging people, 8 weekly check-ups",
              100.0 * cost[0].arrows / people, 100.0 * cost[1].arrows / people, "<= 5 %");
  std::printf("%-58s %10s %9.1f%% %10s\n", "arrows for a switch cost falling 150 ms, week 1 to 8",
              "", 100.0 * linear_down / people, ">= 80 %");
  std::printf("%-58s %10s %9.1f%% %10s\n", "  (the same 150 ms as a step between weeks 4 and 5)",
              "", 100.0 * step_down / people, "");
  std::printf("%-58s %7.1f min %18s\n", "length for a player answering in 1.4 s", length_minutes(d),
              "<= 7 min");
  if (unusable > 0) std::printf("(%d check-up costs had too few usable answers)\n", unusable);
  return 0;
}
