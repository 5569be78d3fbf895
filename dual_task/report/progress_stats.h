// How far the report's figures can be trusted: 95 % ranges of times by a percentile bootstrap
// over the usable questions, of rates by the Wilson score interval (Newcombe's for a difference),
// the switch cost pooled over the last four weeks, and whether a figure moved over those weeks by
// more than chance would move it. The resampling draws from a generator with a fixed seed and its
// own integer arithmetic, so a page is the same on every build and platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dual_task/report/progress_report.h"

namespace dual_task {

namespace report {
class RangeCache;
}

// Resamples per range: the ends of a 95 % range then move by a few milliseconds at most from one
// seed to another, well below what the page rounds to in a cost of hundreds.
inline constexpr int BOOTSTRAP_RESAMPLES = 1000;
// Resamples for a chart point that stands for a week's or a month's sessions: its range is shown
// nowhere else, and years of sessions would otherwise take seconds to draw.
inline constexpr int SLOT_RESAMPLES = 200;
// The window of the headline figure and of the direction: the last four weeks.
inline constexpr long WINDOW_DAYS = 28;
// The seed every range starts its draws from.
inline constexpr std::uint64_t RESAMPLE_SEED = 0x5EED0F2026ULL;

// The 2.5th and the 97.5th percentile of a figure's resampled values.
struct Range {
  double low = 0;
  double high = 0;
  bool spans_zero() const { return low <= 0 && high >= 0; }
};

// A splitmix64 stream: the same numbers on every compiler and library, unlike the standard
// distributions.
class Resampler {
 public:
  explicit Resampler(std::uint64_t seed = RESAMPLE_SEED) : state_(seed) {}
  std::uint64_t next();
  // A whole number in [0, n), n > 0, from 32 random bits (multiply-shift: for the few hundred
  // values resampled here the bias is below one in ten million). Each 64-bit step gives two.
  std::uint32_t below(std::uint32_t n);

 private:
  std::uint64_t state_;
  std::uint32_t spare_ = 0;
  bool has_spare_ = false;
};

// The medians of `resamples` resamples of `values`; empty for no values.
std::vector<double> median_replicates(TimeView values, Resampler& random,
                                      int resamples = BOOTSTRAP_RESAMPLES);

// The 95 % percentile range of replicates; none for none.
std::optional<Range> percentile_range(std::vector<double> replicates);

// The usual time of `values` with its range, when there are at least MIN_USABLE_TRIALS of them.
std::optional<Range> median_range(TimeView values);
// Switch median minus repeat median, each resampled on its own questions.
std::optional<Range> cost_range(TimeView switch_rts, TimeView repeat_rts);
// The Wilson score interval of part / whole, 0..1: unlike a resample it does not shrink to
// nothing when every answer went the same way (0 of 7 wrong still allows a few in 10).
std::optional<Range> rate_range(long long part, long long whole);
// (part_a / whole_a) - (part_b / whole_b), by Newcombe's hybrid of the two Wilson intervals.
std::optional<Range> rate_difference_range(long long part_a, long long whole_a, long long part_b,
                                           long long whole_b);

// Days since 1970-01-01 of the date part of "YYYY-MM-DDT...".
long day_number(const std::string& started_at);

// The switch cost of several sessions' usable questions taken together.
struct PooledCost {
  int sessions = 0;  // sessions whose questions were pooled
  std::vector<int> switch_rts, repeat_rts;
  std::optional<double> switch_median_ms, repeat_median_ms, cost_ms;
};

PooledCost pool_switch_cost(const std::vector<const SessionSummary*>& sessions);

// The range of the pooled cost (cost_range of its questions), taken from `cache` when it holds
// the range for the same sessions' rows, and kept there when not.
std::optional<Range> pooled_cost_range(const std::vector<const SessionSummary*>& sessions,
                                       const PooledCost& pooled,
                                       report::RangeCache* cache = nullptr);

// The sessions of the WINDOW_DAYS days up to session `last`: those that started no later than it
// and on one of those days.
std::vector<const SessionSummary*> window_sessions(const std::vector<SessionSummary>& sessions,
                                                   std::size_t last);

// How a figure moved over the window: the sessions' earlier half against their later half (the
// middle one of an odd count left out). It is Up or Down only where the 95 % range of the
// difference (later minus earlier) leaves out zero.
enum class Direction { Unknown, Down, Steady, Up };

struct Change {
  Direction direction = Direction::Unknown;
  std::optional<double> earlier, later;  // each half's figure
  std::optional<Range> difference;
};

// The switch cost pooled within each half; the range of the difference is taken from `cache`
// as in pooled_cost_range.
Change switch_cost_change(const std::vector<const SessionSummary*>& window,
                          report::RangeCache* cache = nullptr);
// The accuracy (right of answered, from the session rows) pooled within each half, 0..1.
Change accuracy_change(const std::vector<const SessionSummary*>& window);

}  // namespace dual_task
