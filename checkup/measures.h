// A check-up's figures from its answer rows: the mixing cost (repeat answers in the mixed block
// against answers in the blocks of one rule) and the local switch cost (switch against repeat
// answers in the mixed block), each with a 95 % range and its counts; the error rates; one overall
// score of accuracy and speed; over several check-ups the pooled costs, whether a cost moved
// between the earlier and the later half beyond chance, the split-half reliability of a cost and
// its standard error of measurement.
//
// A condition's usual time is the mean of the logarithms of its usable times with the fastest and
// the slowest 10 % left out, turned back into milliseconds (a geometric mean, robust to the slow
// outliers that long answer times of older players bring); a cost is the difference of two usual
// times. Usable: a scored, right answer within 200..10000 ms that is neither the first question of
// a block nor the answer after an error, given while the window kept the focus (a time with the
// window in the background is not the player's). Ranges are percentile bootstraps over the usable
// answers, resampled within each condition, from a generator with a fixed seed, so a figure is the
// same on every build.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "checkup/trial_plan.h"

namespace checkup {

inline constexpr int MIN_RT_MS = 200;
inline constexpr int MAX_RT_MS = 10000;
// Fewer usable answers in a condition than this give no figure.
inline constexpr int MIN_USABLE = 5;
// Share left out at each end before the mean of the logarithms.
inline constexpr double TRIM = 0.10;
inline constexpr int RESAMPLES = 1000;
inline constexpr int SPLITS = 500;
// The overall score: accuracy counts first; speed only above this accuracy.
inline constexpr double SPEED_ACCURACY = 0.80;
inline constexpr double FAST_MS = 500, SLOW_MS = 3000;

struct AnswerRow {
  BlockKind kind = BlockKind::Single;
  Rule rule = Rule::Colour;
  Transition transition = Transition::First;
  bool correct = false;
  int rt_ms = 0;
  bool first_of_block = false;
  bool after_error = false;  // the question before in the same block was answered wrong
  bool scored = true;        // false for practice
  bool focus_lost = false;   // the window lost the focus while the question was shown
};

enum class Condition : std::uint8_t { Single, Repeat, Switch };
enum class Cost : std::uint8_t { Mixing, Switch };

// The condition whose times the row belongs to; none for a practice row or a block's first.
std::optional<Condition> condition_of(const AnswerRow& row);
// Whether the row's time is counted.
bool usable(const AnswerRow& row);
// The usual time of `times_ms` (see above); none for fewer than MIN_USABLE.
std::optional<double> usual_time_ms(const std::vector<double>& times_ms);

struct Range {
  double low = 0, high = 0;
  bool spans_zero() const { return low <= 0 && high >= 0; }
};

// A splitmix64 stream: the same numbers on every compiler and library.
class Draws {
 public:
  explicit Draws(std::uint64_t seed = 0x5EED0F2031ULL) : state_(seed) {}
  std::uint64_t next();
  std::uint32_t below(std::uint32_t n);  // n > 0
 private:
  std::uint64_t state_;
};

// The 95 % percentile range of replicates, linear between order statistics; none for none.
std::optional<Range> percentile_range(std::vector<double> replicates);

struct CostFigure {
  std::optional<double> cost_ms;
  std::optional<Range> range;   // 95 %
  std::optional<double> se_ms;  // the standard deviation of the resampled costs
  int slower_count = 0;         // usable answers: repeats (mixing), switches (switch)
  int faster_count = 0;         // single-rule answers (mixing), repeats (switch)
};

struct ConditionFigure {
  int usable = 0;
  std::optional<double> usual_ms;
  // Errors among the scored answers that are neither first of a block nor after an error.
  int answered = 0, wrong = 0;
  std::optional<double> error_rate;
};

struct CheckupFigures {
  std::array<ConditionFigure, 3> conditions;  // by Condition
  CostFigure mixing, switch_cost;
  int answered = 0, correct = 0;  // every scored answer
  std::optional<double> accuracy;
  std::optional<double> mixed_median_ms;  // usable mixed-block times, for the score
  std::optional<double> score;            // 0..10
};

CheckupFigures checkup_figures(const std::vector<AnswerRow>& rows);

// 0..10: 5 x accuracy, plus, only where accuracy is above SPEED_ACCURACY, up to 5 for speed,
// 5 x (ln SLOW_MS - ln T) / (ln SLOW_MS - ln FAST_MS), T the median usable mixed-block time held
// to FAST_MS..SLOW_MS. None without answers, or above the accuracy without a time.
std::optional<double> overall_score(int correct, int answered,
                                    std::optional<double> mixed_median_ms);

using Checkups = std::vector<const std::vector<AnswerRow>*>;

// One cost over several check-ups' usable answers taken together.
CostFigure pooled_cost(const Checkups& checkups, Cost cost);

// How a cost moved: the check-ups' earlier half against their later half (the middle one of an
// odd count left out), each pooled. Up or Down only where the 95 % range of the difference (later
// minus earlier) leaves out zero.
enum class Direction : std::uint8_t { Unknown, Down, Steady, Up };
struct Change {
  Direction direction = Direction::Unknown;
  std::optional<double> earlier, later;
  std::optional<Range> difference;
};
Change cost_change(const Checkups& checkups, Cost cost);

// Permutation-based split-half reliability of a cost across units (one person's check-ups, or
// several people's): each split divides every unit's usable answers of each condition at random
// into two halves, the cost of each half is correlated across the units, and Spearman-Brown's
// 2r / (1 + r) corrects for the halved length; `coefficient` is the mean over the splits,
// `spread` the 2.5th to 97.5th percentile of the splits' values. Units with fewer than
// 2 x MIN_USABLE usable answers in a condition are left out; none under three units.
struct Reliability {
  std::optional<double> coefficient;
  std::optional<Range> spread;
  int units = 0;
  int splits = 0;
};
Reliability split_half_reliability(const Checkups& units, Cost cost, int splits = SPLITS);

// The standard error of measurement of one check-up's cost: the root mean square of the
// check-ups' own bootstrap standard errors; none without one.
std::optional<double> standard_error_of_measurement(const Checkups& checkups, Cost cost);

}  // namespace checkup
