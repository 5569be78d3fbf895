// How often the care-centre index and the report show a direction that is not there, and how
// often they see one that is: centres of simulated people with known true switch costs and
// accuracies, each playing 8 whole games over 4 weeks, read by the report's own figures. Prints
// the false-arrow rates of unchanging people and the share of clearly improving people (a switch
// cost falling by 350 or by 700 ms over the weeks, errors from 15 % to 5 %) shown improving,
// under the former rule (the means of the halves' per-game figures, 20 ms and 2 points either
// way counting as steady) and under the report's rule (the 95 % range of the difference of the
// halves' pooled figures leaves out zero), and the standard error of one game's switch cost and
// of a 4-week pooled one.
//   bench/arrow_bench [people per centre] [centres] [seed]      (defaults 200 1 2026)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"

using namespace dual_task;

namespace {

constexpr double PI = 3.14159265358979323846;

// Draws for the simulation (not the report's resampling, which keeps its own fixed seed).
struct Draws {
  Resampler random;
  explicit Draws(std::uint64_t seed) : random(seed) {}
  double uniform() { return (static_cast<double>(random.next() >> 11) + 0.5) / 9007199254740992.0; }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * PI * uniform()); }
  bool chance(double p) { return uniform() < p; }
};

// One person on one day: how fast, how large the switch cost, how often wrong.
struct Truth {
  double repeat_median_ms;  // the person's usual time on a repeat question that day
  double cost_ms;           // added to a switch question
  double error_rate;        // any question
  double switch_extra_error;
};

// Answer times of older adults spread widely: log-normal around the usual time, sigma 0.35
// (about a third of the usual time either way), with a switch's extra time added.
constexpr double RT_SIGMA = 0.35;

// A whole game: levels 1-7 in blocks of three, 8-14 alternating, 15-20 three rules at random.
std::vector<AnsweredTrial> play(const Truth& t, Draws& d) {
  std::vector<AnsweredTrial> trials;
  int index = 0;
  for (int level = 1; level <= 20; ++level) {
    for (int q = 1; q <= 6; ++q) {
      AnsweredTrial a;
      a.trial_index = ++index;
      a.level = level;
      if (q == 1) {
        a.transition = Transition::First;
      } else if (level <= BLOCKS_LAST_LEVEL) {
        a.transition = q == 4 ? Transition::Switch : Transition::Repeat;
      } else if (level <= ALTERNATING_LAST_LEVEL) {
        a.transition = Transition::Switch;
      } else {
        a.transition = d.chance(0.6) ? Transition::Switch : Transition::Repeat;
      }
      const bool is_switch = a.transition == Transition::Switch;
      a.correct = !d.chance(t.error_rate + (is_switch ? t.switch_extra_error : 0));
      const double rt = t.repeat_median_ms * std::exp(RT_SIGMA * d.normal()) +
                        (is_switch || a.transition == Transition::First ? t.cost_ms : 0);
      a.rt_ms = static_cast<int>(std::lround(rt));
      trials.push_back(a);
    }
  }
  return trials;
}

SessionSummary summary_of(const std::vector<AnsweredTrial>& trials, int day) {
  SessionSummary s;
  char at[32];
  std::snprintf(at, sizeof at, "2026-11-%02dT10:00:00", day + 1);
  s.started_at = at;
  s.has_session_row = true;
  for (const AnsweredTrial& t : trials) (t.correct ? s.correct : s.wrong)++;
  s.accuracy = static_cast<double>(s.correct) / static_cast<double>(s.correct + s.wrong);
  s.switch_cost = compute_switch_cost(trials);
  return s;
}

// Two games a week over four weeks.
constexpr int DAYS[] = {0, 3, 7, 10, 14, 17, 21, 24};
constexpr int GAMES = static_cast<int>(std::size(DAYS));

// A person's 8 games, their truth moving linearly from `first` to `last` over the weeks.
std::vector<SessionSummary> four_weeks(const Truth& first, const Truth& last, Draws& d) {
  std::vector<SessionSummary> sessions;
  const double day_sigma = 0.08;  // a day's own pace, the same for both kinds of question
  for (int g = 0; g < GAMES; ++g) {
    const double f = static_cast<double>(g) / (GAMES - 1);
    Truth t;
    t.repeat_median_ms =
        (first.repeat_median_ms + f * (last.repeat_median_ms - first.repeat_median_ms)) *
        std::exp(day_sigma * d.normal());
    t.cost_ms = first.cost_ms + f * (last.cost_ms - first.cost_ms);
    t.error_rate = first.error_rate + f * (last.error_rate - first.error_rate);
    t.switch_extra_error = first.switch_extra_error;
    sessions.push_back(summary_of(play(t, d), DAYS[g]));
  }
  return sessions;
}

// The former rule: the mean of the later half's per-game values against the earlier half's,
// within `steady` either way counted as no change.
Direction former_direction(const std::vector<SessionSummary>& sessions, bool cost) {
  std::vector<double> values;
  for (const SessionSummary& s : sessions) {
    const std::optional<double> v = cost ? s.switch_cost.cost_ms : s.accuracy;
    if (v) values.push_back(cost ? *v : *v * 100);
  }
  if (values.size() < 2) return Direction::Unknown;
  const std::size_t half = values.size() / 2;
  double earlier = 0, later = 0;
  for (std::size_t i = 0; i < half; ++i) {
    earlier += values[i];
    later += values[values.size() - 1 - i];
  }
  const double change = (later - earlier) / static_cast<double>(half);
  const double steady = cost ? 20.0 : 2.0;
  return change > steady ? Direction::Up : change < -steady ? Direction::Down : Direction::Steady;
}

struct Tally {
  int people = 0, up = 0, down = 0, steady = 0, unknown = 0;
  void add(Direction d) {
    ++people;
    (d == Direction::Up       ? up
     : d == Direction::Down   ? down
     : d == Direction::Steady ? steady
                              : unknown)++;
  }
  std::string text() const {
    char line[160];
    std::snprintf(line, sizeof line, "up %4d  down %4d  steady %4d  unknown %4d  arrows %5.1f %%",
                  up, down, steady, unknown, 100.0 * (up + down) / people);
    return line;
  }
};

double sd(const std::vector<double>& v) {
  double mean = 0;
  for (double x : v) mean += x;
  mean /= static_cast<double>(v.size());
  double ss = 0;
  for (double x : v) ss += (x - mean) * (x - mean);
  return std::sqrt(ss / static_cast<double>(v.size() - 1));
}

// A person of the centre: usual time and switch cost vary between people.
Truth person(Draws& d, double cost_ms, double error_rate) {
  return {1100 * std::exp(0.25 * d.normal()), cost_ms, error_rate, 0.05};
}

}  // namespace

int main(int argc, char** argv) {
  const int per_centre = argc > 1 ? std::atoi(argv[1]) : 200;
  const int centres = argc > 2 ? std::atoi(argv[2]) : 1;
  const auto seed = static_cast<std::uint64_t>(argc > 3 ? std::atoll(argv[3]) : 2026);
  if (per_centre < 1 || centres < 1) {
    std::fprintf(stderr, "usage: %s [people per centre] [centres] [seed]\n", argv[0]);
    return 2;
  }
  Draws d(seed);
  Tally stable_cost_before, stable_cost_after, stable_acc_before, stable_acc_after;
  // Clearly improving people: the switch cost falls over the weeks by 350 ms or by 700 ms, and
  // errors from 15 % to 5 %.
  struct Improving {
    double cost_from, cost_to;
    Tally cost_before, cost_after, accuracy_before, accuracy_after;
  };
  std::vector<Improving> improving = {{450, 100, {}, {}, {}, {}}, {800, 100, {}, {}, {}, {}}};
  std::vector<double> one_game, pooled;
  int games = 0, games_without_cost = 0;
  for (int c = 0; c < centres; ++c) {
    for (int p = 0; p < per_centre; ++p) {
      // Unchanging: a true cost of 150 ms and 7 % errors all four weeks.
      const Truth same = person(d, 150, 0.07);
      const std::vector<SessionSummary> s = four_weeks(same, same, d);
      const std::vector<const SessionSummary*> w = window_sessions(s, s.size() - 1);
      stable_cost_before.add(former_direction(s, true));
      stable_cost_after.add(switch_cost_change(w).direction);
      stable_acc_before.add(former_direction(s, false));
      stable_acc_after.add(accuracy_change(w).direction);
      for (const SessionSummary& g : s) {
        ++games;
        if (g.switch_cost.cost_ms) {
          one_game.push_back(*g.switch_cost.cost_ms - same.cost_ms);
        } else {
          ++games_without_cost;
        }
      }
      if (const std::optional<double> cost = pool_switch_cost(w).cost_ms) pooled.push_back(*cost);

      for (Improving& k : improving) {
        Truth from = person(d, k.cost_from, 0.15), to = from;
        to.cost_ms = k.cost_to;
        to.error_rate = 0.05;
        const std::vector<SessionSummary> b = four_weeks(from, to, d);
        const std::vector<const SessionSummary*> wb = window_sessions(b, b.size() - 1);
        k.cost_before.add(former_direction(b, true));
        k.cost_after.add(switch_cost_change(wb).direction);
        k.accuracy_before.add(former_direction(b, false));
        k.accuracy_after.add(accuracy_change(wb).direction);
      }
    }
  }
  std::printf("%d centre(s) of %d people, 8 whole games each over 4 weeks, seed %llu\n", centres,
              per_centre, static_cast<unsigned long long>(seed));
  std::printf("\nunchanging people (true switch cost 150 ms, 7 %% errors):\n");
  std::printf("  switch cost, former rule: %s\n", stable_cost_before.text().c_str());
  std::printf("  switch cost, range rule:  %s\n", stable_cost_after.text().c_str());
  std::printf("  accuracy,    former rule: %s\n", stable_acc_before.text().c_str());
  std::printf("  accuracy,    range rule:  %s\n", stable_acc_after.text().c_str());
  for (const Improving& k : improving) {
    std::printf("\nclearly improving people (switch cost %.0f -> %.0f ms, errors 15 -> 5 %%):\n",
                k.cost_from, k.cost_to);
    std::printf("  switch cost, former rule: %s  (down shown: %.1f %%)\n",
                k.cost_before.text().c_str(), 100.0 * k.cost_before.down / k.cost_before.people);
    std::printf("  switch cost, range rule:  %s  (down shown: %.1f %%)\n",
                k.cost_after.text().c_str(), 100.0 * k.cost_after.down / k.cost_after.people);
    std::printf("  accuracy,    former rule: %s  (up shown: %.1f %%)\n",
                k.accuracy_before.text().c_str(),
                100.0 * k.accuracy_before.up / k.accuracy_before.people);
    std::printf("  accuracy,    range rule:  %s  (up shown: %.1f %%)\n",
                k.accuracy_after.text().c_str(),
                100.0 * k.accuracy_after.up / k.accuracy_after.people);
  }
  std::printf("\nstandard error of the switch cost (unchanging people, true 150 ms):\n");
  std::printf("  one game:              %.0f ms  (%d of %d games gave no cost)\n", sd(one_game),
              games_without_cost, games);
  std::printf("  4 weeks pooled (8 games): %.0f ms\n", sd(pooled));
  return 0;
}
