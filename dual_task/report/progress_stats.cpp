#include "dual_task/report/progress_stats.h"

#include <algorithm>
#include <cmath>

#include "dual_task/report/range_cache.h"

namespace dual_task {

std::uint64_t Resampler::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint32_t Resampler::below(std::uint32_t n) {
  std::uint64_t bits;
  if (has_spare_) {
    bits = spare_;
  } else {
    const std::uint64_t both = next();
    spare_ = static_cast<std::uint32_t>(both);
    bits = both >> 32;
  }
  has_spare_ = !has_spare_;
  return static_cast<std::uint32_t>((bits * n) >> 32);
}

namespace {

std::vector<double> difference(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> d(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
  return d;
}

}  // namespace

std::vector<double> median_replicates(TimeView values, Resampler& random, int resamples) {
  if (values.empty()) return {};
  std::vector<int> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  const auto n = static_cast<std::uint32_t>(sorted.size());
  // The median is the value at rank `upper`, or the mean of ranks `upper` - 1 and `upper`.
  const std::uint32_t upper = n / 2;
  const bool even = n % 2 == 0;
  std::vector<std::uint32_t> counts(n);
  std::vector<double> out(static_cast<std::size_t>(resamples));
  // A resample is a count per sorted value, so its median is found by one walk over the counts.
  for (double& median_ms : out) {
    std::fill(counts.begin(), counts.end(), 0);
    for (std::uint32_t k = 0; k < n; ++k) ++counts[random.below(n)];
    std::uint32_t seen = 0, i = 0;
    while (seen + counts[i] <= upper - (even ? 1 : 0)) seen += counts[i++];
    const double lower = sorted[i];
    if (!even) {
      median_ms = lower;
      continue;
    }
    // Rank upper - 1 is at i; rank upper too when i's draws reach past it.
    while (seen + counts[i] <= upper) seen += counts[i++];
    median_ms = (lower + sorted[i]) / 2;
  }
  return out;
}

std::optional<Range> percentile_range(std::vector<double> replicates) {
  if (replicates.empty()) return std::nullopt;
  // Linear between the two nearest order statistics, each found without sorting the rest.
  auto quantile = [&](double q) {
    const double at = q * static_cast<double>(replicates.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const auto nth = replicates.begin() + static_cast<std::ptrdiff_t>(below);
    std::nth_element(replicates.begin(), nth, replicates.end());
    const double low = *nth;
    const double high =
        below + 1 < replicates.size() ? *std::min_element(nth + 1, replicates.end()) : low;
    return low + (at - static_cast<double>(below)) * (high - low);
  };
  const double low = quantile(0.025);
  return Range{low, quantile(0.975)};
}

std::optional<Range> median_range(TimeView values) {
  if (static_cast<int>(values.size()) < MIN_USABLE_TRIALS) return std::nullopt;
  Resampler random;
  return percentile_range(median_replicates(values, random));
}

std::optional<Range> cost_range(TimeView switch_rts, TimeView repeat_rts) {
  if (static_cast<int>(switch_rts.size()) < MIN_USABLE_TRIALS ||
      static_cast<int>(repeat_rts.size()) < MIN_USABLE_TRIALS) {
    return std::nullopt;
  }
  Resampler random;
  const std::vector<double> s = median_replicates(switch_rts, random);
  return percentile_range(difference(s, median_replicates(repeat_rts, random)));
}

namespace {

// The Wilson score interval at 95 %.
Range wilson(long long part, long long whole) {
  constexpr double z = 1.959963984540054;
  const double n = static_cast<double>(whole);
  const double p = static_cast<double>(part) / n;
  const double denominator = 1 + z * z / n;
  const double centre = (p + z * z / (2 * n)) / denominator;
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denominator;
  // At none or all the interval ends exactly there; rounding would leave a trace of 1e-17.
  return {part <= 0 ? 0.0 : std::max(0.0, centre - half),
          part >= whole ? 1.0 : std::min(1.0, centre + half)};
}

}  // namespace

std::optional<Range> rate_range(long long part, long long whole) {
  if (whole < MIN_USABLE_TRIALS) return std::nullopt;
  return wilson(part, whole);
}

std::optional<Range> rate_difference_range(long long part_a, long long whole_a, long long part_b,
                                           long long whole_b) {
  if (whole_a < MIN_USABLE_TRIALS || whole_b < MIN_USABLE_TRIALS) return std::nullopt;
  const double a = static_cast<double>(part_a) / static_cast<double>(whole_a);
  const double b = static_cast<double>(part_b) / static_cast<double>(whole_b);
  const Range ra = wilson(part_a, whole_a), rb = wilson(part_b, whole_b);
  return Range{a - b - std::hypot(a - ra.low, rb.high - b),
               a - b + std::hypot(ra.high - a, b - rb.low)};
}

long day_number(const std::string& t) {
  auto part = [&](std::size_t at, std::size_t len) { return std::stol(t.substr(at, len)); };
  long y = part(0, 4);
  const long m = part(5, 2), d = part(8, 2);
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

PooledCost pool_switch_cost(const std::vector<const SessionSummary*>& sessions) {
  PooledCost p;
  for (const SessionSummary* s : sessions) {
    ++p.sessions;
    const SwitchCost& c = s->switch_cost;
    p.switch_rts.insert(p.switch_rts.end(), c.switch_rts.begin(), c.switch_rts.end());
    p.repeat_rts.insert(p.repeat_rts.end(), c.repeat_rts.begin(), c.repeat_rts.end());
  }
  auto usual = [](const std::vector<int>& rts) -> std::optional<double> {
    if (static_cast<int>(rts.size()) < MIN_USABLE_TRIALS) return std::nullopt;
    return median(std::vector<double>(rts.begin(), rts.end()));
  };
  p.switch_median_ms = usual(p.switch_rts);
  p.repeat_median_ms = usual(p.repeat_rts);
  if (p.switch_median_ms && p.repeat_median_ms) {
    p.cost_ms = *p.switch_median_ms - *p.repeat_median_ms;
  }
  return p;
}

namespace {

// What a range over several sessions is kept under: its kind, the first session's start, and
// the rows of them all.
report::RangeKey sessions_key(const char* kind,
                              const std::vector<const SessionSummary*>& sessions) {
  std::uint64_t digest = report::mix_digest(0, sessions.size());
  for (const SessionSummary* s : sessions) digest = report::mix_digest(digest, s->trials_digest);
  return {kind, sessions.empty() ? std::string() : sessions.front()->started_at.str(), digest};
}

}  // namespace

std::optional<Range> pooled_cost_range(const std::vector<const SessionSummary*>& sessions,
                                       const PooledCost& pooled, report::RangeCache* cache) {
  auto draw = [&pooled] { return cost_range(pooled.switch_rts, pooled.repeat_rts); };
  return cache ? cache->get(sessions_key("pooled-cost", sessions), draw) : draw();
}

std::vector<const SessionSummary*> window_sessions(const std::vector<SessionSummary>& sessions,
                                                   std::size_t last) {
  std::vector<const SessionSummary*> window;
  if (last >= sessions.size()) return window;
  const std::string& end = sessions[last].started_at;
  const long from = day_number(end) - (WINDOW_DAYS - 1);
  for (const SessionSummary& s : sessions) {
    if (s.started_at <= end && day_number(s.started_at) >= from) window.push_back(&s);
  }
  return window;
}

namespace {

// The earlier and the later half of the window's sessions, the middle one of an odd count out.
std::pair<std::vector<const SessionSummary*>, std::vector<const SessionSummary*>> halves(
    const std::vector<const SessionSummary*>& window) {
  const std::size_t half = window.size() / 2;
  return {{window.begin(), window.begin() + static_cast<std::ptrdiff_t>(half)},
          {window.end() - static_cast<std::ptrdiff_t>(half), window.end()}};
}

Direction direction_of(const std::optional<Range>& difference) {
  if (!difference) return Direction::Unknown;
  if (difference->low > 0) return Direction::Up;
  if (difference->high < 0) return Direction::Down;
  return Direction::Steady;
}

}  // namespace

Change switch_cost_change(const std::vector<const SessionSummary*>& window,
                          report::RangeCache* cache) {
  Change change;
  const auto [first, second] = halves(window);
  if (first.empty()) return change;
  const PooledCost earlier = pool_switch_cost(first);
  const PooledCost later = pool_switch_cost(second);
  change.earlier = earlier.cost_ms;
  change.later = later.cost_ms;
  if (!earlier.cost_ms || !later.cost_ms) return change;
  auto draw = [&earlier, &later] {
    Resampler random;
    const std::vector<double> e = difference(median_replicates(earlier.switch_rts, random),
                                             median_replicates(earlier.repeat_rts, random));
    const std::vector<double> l = difference(median_replicates(later.switch_rts, random),
                                             median_replicates(later.repeat_rts, random));
    return percentile_range(difference(l, e));
  };
  change.difference = cache ? cache->get(sessions_key("cost-change", window), draw) : draw();
  change.direction = direction_of(change.difference);
  return change;
}

Change accuracy_change(const std::vector<const SessionSummary*>& window) {
  Change change;
  const auto [first, second] = halves(window);
  if (first.empty()) return change;
  auto counts = [](const std::vector<const SessionSummary*>& half) {
    long long right = 0, answered = 0;
    for (const SessionSummary* s : half) {
      right += s->correct;
      answered += s->correct + s->wrong;
    }
    return std::make_pair(right, answered);
  };
  const auto [right_e, answered_e] = counts(first);
  const auto [right_l, answered_l] = counts(second);
  if (answered_e <= 0 || answered_l <= 0) return change;
  change.earlier = static_cast<double>(right_e) / static_cast<double>(answered_e);
  change.later = static_cast<double>(right_l) / static_cast<double>(answered_l);
  change.difference = rate_difference_range(right_l, answered_l, right_e, answered_e);
  change.direction = direction_of(change.difference);
  return change;
}

}  // namespace dual_task
