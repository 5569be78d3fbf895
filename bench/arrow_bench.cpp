// How often the care-centre index and the report show a direction that is not there, and how
// often they see one that is: centres of simulated people with known true switch costs and
// accuracies, each playing 8 whole games over 4 weeks, read by the report's own figures. Prints
// the false-arrow rates of unchanging people and the share of clearly improving people (a switch
// cost falling from 450 or from 800 ms to 100 ms over the weeks, errors from 15 % to 5 %) shown
// improving, under the former rule (the means of the halves' per-game figures, 20 ms and 2 points
// either way counting as steady) and under the report's rule (the 95 % range of the difference of
// the halves' pooled figures leaves out zero); the standard error of one game's switch cost and
// of a 4-week pooled one; how often the 4-week range holds a falling person's current cost; and
// the test-retest reliability of one game's and of four weeks' cost across people whose true
// costs differ by 100 ms (standard deviation).
//
// The people answer by the older-adult answer model: a person's usual time on a repeat question
// is drawn from 1.2 to 2.0 s and the spread of their answers, log-normal, from sigma 0.25 to 0.35;
// size questions (two options, seen at a glance) take 15 % less; 3 % of answers are slow lapses,
// 1.5 to 5 s longer; the answer after an error is 20 % slower; and a day's own pace moves all of a
// game's answers together (sigma 0.08).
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

// One person on one day: how fast, how spread, how large the switch cost, how often wrong.
struct Truth {
  double repeat_median_ms;  // the person's usual time on a repeat question that day
  double sigma;             // the log-normal spread of their answers
  double cost_ms;           // added to a switch question
  double error_rate;        // any question
  double switch_extra_error;
};

// The older-adult answer model's parts that do not vary between people.
constexpr double SIZE_SPEEDUP = 0.85;   // size questions
constexpr double LAPSE_RATE = 0.03;     // slow lapses of attention
constexpr double LAPSE_FROM_MS = 1500;  // what a lapse adds, from
constexpr double LAPSE_TO_MS = 5000;    // to
constexpr double AFTER_ERROR_SLOWING = 1.2;

// A whole game: levels 1-7 in blocks of three, 8-14 alternating, 15-20 three rules at random.
std::vector<AnsweredTrial> play(const Truth& t, Draws& d) {
  std::vector<AnsweredTrial> trials;
  int index = 0;
  bool previous_correct = true;
  for (int level = 1; level <= 20; ++level) {
    Rule rule = Rule::Color;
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
      if (is_switch) {
        const int rules = level > ALTERNATING_LAST_LEVEL ? 3 : 2;
        const int step = rules == 2 || d.chance(0.5) ? 1 : 2;
        rule = static_cast<Rule>((static_cast<int>(rule) + step) % rules);
      }
      a.rule = rule;
      a.correct = !d.chance(t.error_rate + (is_switch ? t.switch_extra_error : 0));
      double rt = t.repeat_median_ms * std::exp(t.sigma * d.normal());
      if (rule == Rule::Size) rt *= SIZE_SPEEDUP;
      if (!previous_correct) rt *= AFTER_ERROR_SLOWING;
      if (is_switch || a.transition == Transition::First) rt += t.cost_ms;
      if (d.chance(LAPSE_RATE)) rt += LAPSE_FROM_MS + (LAPSE_TO_MS - LAPSE_FROM_MS) * d.uniform();
      a.rt_ms = static_cast<int>(std::lround(rt));
      previous_correct = a.correct;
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
  s.trials_digest = static_cast<std::uint64_t>(day) + 1;  // what a range is kept under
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
    t.sigma = first.sigma;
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

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
  ma /= static_cast<double>(a.size());
  mb /= static_cast<double>(b.size());
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

// A person of the centre by the older-adult answer model: usual time and spread vary between
// people.
Truth person(Draws& d, double cost_ms, double error_rate) {
  return {1200 + 800 * d.uniform(), 0.25 + 0.10 * d.uniform(), cost_ms, error_rate, 0.05};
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
  // Falling 800 -> 100 ms: does the 4-week range hold the current cost, or the weeks' mean?
  int ranges = 0, holds_current = 0, holds_mean = 0;
  // Two independent 4-week stretches of people whose true costs differ (sd 100 ms).
  std::vector<double> game_a, game_b, weeks_a, weeks_b;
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
        if (k.cost_from == 800) {
          const PooledCost pb = pool_switch_cost(wb);
          if (const std::optional<Range> r = pooled_cost_range(wb, pb)) {
            ++ranges;
            holds_current += r->low <= k.cost_to && k.cost_to <= r->high;
            const double mean = (k.cost_from + k.cost_to) / 2;
            holds_mean += r->low <= mean && mean <= r->high;
          }
        }
      }

      const Truth differing = person(d, 150 + 100 * d.normal(), 0.07);
      const std::vector<SessionSummary> a = four_weeks(differing, differing, d);
      const std::vector<SessionSummary> b = four_weeks(differing, differing, d);
      if (a.front().switch_cost.cost_ms && b.front().switch_cost.cost_ms) {
        game_a.push_back(*a.front().switch_cost.cost_ms);
        game_b.push_back(*b.front().switch_cost.cost_ms);
      }
      const std::optional<double> pa = pool_switch_cost(window_sessions(a, a.size() - 1)).cost_ms;
      const std::optional<double> pb = pool_switch_cost(window_sessions(b, b.size() - 1)).cost_ms;
      if (pa && pb) {
        weeks_a.push_back(*pa);
        weeks_b.push_back(*pb);
      }
    }
  }
  std::printf("%d centre(s) of %d people, 8 whole games each over 4 weeks, seed %llu\n", centres,
              per_centre, static_cast<unsigned long long>(seed));
  std::printf(
      "older-adult answer model: usual time 1.2-2.0 s, log-normal sigma 0.25-0.35, size x%.2f, "
      "%.0f %% lapses of +%.1f-%.1f s, x%.1f after an error\n",
      SIZE_SPEEDUP, 100 * LAPSE_RATE, LAPSE_FROM_MS / 1000, LAPSE_TO_MS / 1000,
      AFTER_ERROR_SLOWING);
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
  std::printf("\nthe 4-week range of people whose cost fell 800 -> 100 ms (%d ranges):\n", ranges);
  std::printf("  holds the current cost (100 ms):     %.1f %%\n", 100.0 * holds_current / ranges);
  std::printf("  holds the weeks' mean cost (450 ms): %.1f %%\n", 100.0 * holds_mean / ranges);
  std::printf(
      "\ntest-retest reliability across people (true cost 150 ms, sd 100 ms between "
      "people; two independent 4-week stretches each):\n");
  std::printf("  one game against one game:       r = %.2f  (%zu people)\n",
              correlation(game_a, game_b), game_a.size());
  std::printf("  4 weeks against 4 weeks (8 games): r = %.2f  (%zu people)\n",
              correlation(weeks_a, weeks_b), weeks_a.size());
  return 0;
}
