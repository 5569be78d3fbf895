/*
 * Computes the check-up's figures from answer rows. Rows are filtered and sorted into conditions
 * by condition_of and usable; their times become sorted logarithms, from which come a trimmed
 * geometric mean and bootstrap replicates. A cost subtracts two conditions, value from value and
 * replicate from replicate, and its error and range are read from those differences. The public
 * functions differ mainly in which rows they pool before taking this path. Randomness comes from
 * Draws objects created with a fixed seed inside each call, so the number and order of draws are
 * part of the result.
 */
#include "checkup/measures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace checkup {

// The state moves by a fixed odd step and the result is a mix of it, so the same seed replays the
// same sequence. The unsigned arithmetic is meant to wrap.
std::uint64_t Draws::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint32_t Draws::below(std::uint32_t n) {
  // Multiply-shift on 32 bits: for the few hundred values resampled here the bias is below one
  // in ten million.
  return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32);
}

std::optional<Condition> condition_of(const AnswerRow& row) {
  if (!row.scored || row.first_of_block || row.transition == Transition::First) {
    return std::nullopt;
  }
  // In a block of one rule the row counts as Single whatever its transition, once First has been
  // ruled out above.
  if (row.kind == BlockKind::Single) return Condition::Single;
  return row.transition == Transition::Switch ? Condition::Switch : Condition::Repeat;
}

bool usable(const AnswerRow& row) {
  // The optional is tested for having a value, not for the value itself, so Condition::Single,
  // whose number is 0, passes.
  return condition_of(row) && !row.after_error && !row.focus_lost && row.correct &&
         row.rt_ms >= MIN_RT_MS && row.rt_ms <= MAX_RT_MS;
}

namespace {

// Sorted logarithms of times, the form every estimate below starts from.
std::vector<double> sorted_logs(const std::vector<double>& times_ms) {
  std::vector<double> logs;
  logs.reserve(times_ms.size());
  // Times must be above zero for the logarithm to be finite; those from usable rows are at least
  // MIN_RT_MS.
  for (double t : times_ms) logs.push_back(std::log(t));
  std::sort(logs.begin(), logs.end());
  return logs;
}

std::size_t cut_of(std::size_t n) {
  // The cut is per end and rounds down: 5 to 9 values lose none, 25 values lose 2 at each end and
  // keep 21.
  return static_cast<std::size_t>(TRIM * static_cast<double>(n));
}

double trimmed_usual(const std::vector<double>& sorted) {
  const std::size_t cut = cut_of(sorted.size());
  const auto from = sorted.begin() + static_cast<std::ptrdiff_t>(cut);
  const auto to = sorted.end() - static_cast<std::ptrdiff_t>(cut);
  // Averaging logarithms and then taking the exponential gives a geometric mean. The input must be
  // sorted for the cut to remove extremes, and not empty, or this divides by zero.
  return std::exp(std::accumulate(from, to, 0.0) / static_cast<double>(to - from));
}

// The usual times of `resamples` resamples of `sorted` (sorted logarithms, not empty). A resample
// is a count per sorted value, so its trimmed mean is one walk over the counts.
std::vector<double> usual_replicates(const std::vector<double>& sorted, Draws& random,
                                     int resamples = RESAMPLES) {
  const auto n = static_cast<std::uint32_t>(sorted.size());
  const std::size_t cut = cut_of(n), keep = n - 2 * cut;
  std::vector<std::uint32_t> counts(n);
  std::vector<double> out(static_cast<std::size_t>(resamples));
  for (double& usual : out) {
    std::fill(counts.begin(), counts.end(), 0);
    // Drawing n indexes with replacement and counting them makes a resample that is already in
    // order, because `sorted` is; no sort is needed per resample.
    for (std::uint32_t k = 0; k < n; ++k) ++counts[random.below(n)];
    std::size_t skipped = 0, taken = 0;
    double sum = 0;
    // The lowest `cut` draws are skipped, and stopping at `keep` drops the highest ones. With n =
    // 10, cut is 1 and keep 8: if the smallest value was drawn 3 times, one copy is skipped and
    // two are added to the sum.
    for (std::uint32_t i = 0; i < n && taken < keep; ++i) {
      std::size_t c = counts[i];
      if (skipped < cut) {
        const std::size_t skip = std::min(c, cut - skipped);
        skipped += skip;
        c -= skip;
      }
      const std::size_t take = std::min(c, keep - taken);
      taken += take;
      sum += static_cast<double>(take) * sorted[i];
    }
    usual = std::exp(sum / static_cast<double>(keep));
  }
  return out;
}

double mean(const std::vector<double>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double sd(const std::vector<double>& v) {
  const double m = mean(v);
  double ss = 0;
  for (double x : v) ss += (x - m) * (x - m);
  // Dividing by n - 1 needs at least two values; the replicates passed here number RESAMPLES.
  return std::sqrt(ss / static_cast<double>(v.size() - 1));
}

std::vector<double> minus(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> d(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
  return d;
}

// The usable times of each condition of several check-ups together.
std::array<std::vector<double>, 3> usable_times(const Checkups& checkups) {
  std::array<std::vector<double>, 3> times;
  for (const std::vector<AnswerRow>* rows : checkups) {
    if (rows == nullptr) continue;
    for (const AnswerRow& r : *rows) {
      // A usable row is sure to have a condition, so the optional can be dereferenced without
      // another test.
      if (usable(r)) times[static_cast<std::size_t>(*condition_of(r))].push_back(r.rt_ms);
    }
  }
  return times;
}

// The two conditions a cost compares: the slower one first.
std::pair<Condition, Condition> conditions_of(Cost cost) {
  return cost == Cost::Mixing ? std::make_pair(Condition::Repeat, Condition::Single)
                              : std::make_pair(Condition::Switch, Condition::Repeat);
}

struct CostSamples {
  std::optional<double> cost_ms;
  std::vector<double> replicates;  // empty without a cost
  int slower = 0, faster = 0;
};

CostSamples cost_samples(const std::array<std::vector<double>, 3>& times, Cost cost,
                         Draws& random) {
  const auto [a, b] = conditions_of(cost);
  const std::vector<double>& ta = times[static_cast<std::size_t>(a)];
  const std::vector<double>& tb = times[static_cast<std::size_t>(b)];
  CostSamples s;
  s.slower = static_cast<int>(ta.size());
  s.faster = static_cast<int>(tb.size());
  // The counts are already set, so a caller can still show how many answers there were. This
  // return takes no draws from `random`.
  if (s.slower < MIN_USABLE || s.faster < MIN_USABLE) return s;
  const std::vector<double> la = sorted_logs(ta), lb = sorted_logs(tb);
  s.cost_ms = trimmed_usual(la) - trimmed_usual(lb);
  // The slower condition's replicates are drawn in a statement of their own, since both calls use
  // one stream. As two arguments of one call their order would be up to the compiler, and the
  // ranges could differ between builds.
  const std::vector<double> ra = usual_replicates(la, random);
  s.replicates = minus(ra, usual_replicates(lb, random));
  return s;
}

CostFigure figure_of(CostSamples s) {
  CostFigure f;
  f.slower_count = s.slower;
  f.faster_count = s.faster;
  f.cost_ms = s.cost_ms;
  if (!s.replicates.empty()) {
    // The deviation is taken first because the next line moves the replicates away.
    f.se_ms = sd(s.replicates);
    f.range = percentile_range(std::move(s.replicates));
  }
  return f;
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t mid = v.size() / 2;
  return v.size() % 2 == 1 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

}  // namespace

std::optional<double> usual_time_ms(const std::vector<double>& times_ms) {
  if (static_cast<int>(times_ms.size()) < MIN_USABLE) return std::nullopt;
  return trimmed_usual(sorted_logs(times_ms));
}

std::optional<Range> percentile_range(std::vector<double> replicates) {
  if (replicates.empty()) return std::nullopt;
  std::sort(replicates.begin(), replicates.end());
  auto quantile = [&](double q) {
    // The position usually falls between two values: for 1000 replicates, 0.025 gives 24.975, so
    // the result lies 97.5 % of the way from index 24 to index 25.
    const double at = q * static_cast<double>(replicates.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const double low = replicates[below];
    const double high = below + 1 < replicates.size() ? replicates[below + 1] : low;
    return low + (at - static_cast<double>(below)) * (high - low);
  };
  return Range{quantile(0.025), quantile(0.975)};
}

std::optional<double> overall_score(int correct, int answered,
                                    std::optional<double> mixed_median_ms) {
  if (answered <= 0 || correct < 0 || correct > answered) return std::nullopt;
  const double accuracy = static_cast<double>(correct) / static_cast<double>(answered);
  double score = 5 * accuracy;
  // The comparison is strict: 40 right of 50 scores 4 and needs no time. With 45 of 50 and a
  // median of 1000 ms, accuracy gives 4.5 and speed 5 x ln 3 / ln 6, about 3.07, so the score is
  // about 7.57.
  if (accuracy > SPEED_ACCURACY) {
    if (!mixed_median_ms) return std::nullopt;
    const double t = std::clamp(*mixed_median_ms, FAST_MS, SLOW_MS);
    score += 5 * (std::log(SLOW_MS) - std::log(t)) / (std::log(SLOW_MS) - std::log(FAST_MS));
  }
  return score;
}

CheckupFigures checkup_figures(const std::vector<AnswerRow>& rows) {
  CheckupFigures f;
  std::vector<double> mixed;
  for (const AnswerRow& r : rows) {
    if (!r.scored) continue;
    ++f.answered;
    f.correct += r.correct;
    const std::optional<Condition> c = condition_of(r);
    // Error counts leave out first questions and answers after an error, but keep rows whose time
    // is not usable, such as those that were too slow or lost the focus. A condition's `answered`
    // can therefore exceed its right and usable answers together.
    if (!c || r.after_error) continue;
    ConditionFigure& cf = f.conditions[static_cast<std::size_t>(*c)];
    ++cf.answered;
    cf.wrong += !r.correct;
    if (usable(r) && *c != Condition::Single) mixed.push_back(r.rt_ms);
  }
  const Checkups one{&rows};
  const std::array<std::vector<double>, 3> times = usable_times(one);
  for (std::size_t c = 0; c < 3; ++c) {
    ConditionFigure& cf = f.conditions[c];
    cf.usable = static_cast<int>(times[c].size());
    cf.usual_ms = usual_time_ms(times[c]);
    if (cf.answered >= MIN_USABLE) {
      cf.error_rate = static_cast<double>(cf.wrong) / static_cast<double>(cf.answered);
    }
  }
  Draws random;
  f.mixing = figure_of(cost_samples(times, Cost::Mixing, random));
  // A second generator starts again from the same seed, so the switch cost does not depend on how
  // many draws the mixing cost took, and pooled_cost on this check-up alone gives the same
  // figures.
  Draws other;
  f.switch_cost = figure_of(cost_samples(times, Cost::Switch, other));
  if (f.answered > 0) {
    f.accuracy = static_cast<double>(f.correct) / static_cast<double>(f.answered);
  }
  if (static_cast<int>(mixed.size()) >= MIN_USABLE) f.mixed_median_ms = median_of(mixed);
  f.score = overall_score(f.correct, f.answered, f.mixed_median_ms);
  return f;
}

CostFigure pooled_cost(const Checkups& checkups, Cost cost) {
  Draws random;
  return figure_of(cost_samples(usable_times(checkups), cost, random));
}

Change cost_change(const Checkups& checkups, Cost cost) {
  Change change;
  // Five check-ups give halves of two, with the third left out; a single one gives a half of zero
  // and the direction stays Unknown.
  const std::size_t half = checkups.size() / 2;
  if (half == 0) return change;
  const Checkups earlier(checkups.begin(), checkups.begin() + static_cast<std::ptrdiff_t>(half));
  const Checkups later(checkups.end() - static_cast<std::ptrdiff_t>(half), checkups.end());
  // Both halves draw from one continuing stream. Restarting the seed for the later half would
  // resample equally large halves at the same positions and tie their replicates together, which
  // would distort the range of the difference.
  Draws random;
  const CostSamples e = cost_samples(usable_times(earlier), cost, random);
  const CostSamples l = cost_samples(usable_times(later), cost, random);
  change.earlier = e.cost_ms;
  change.later = l.cost_ms;
  if (!e.cost_ms || !l.cost_ms) return change;
  // With both costs present, each side has RESAMPLES replicates, so they pair by index and the
  // range has a value to dereference below.
  change.difference = percentile_range(minus(l.replicates, e.replicates));
  change.direction = change.difference->low > 0    ? Direction::Up
                     : change.difference->high < 0 ? Direction::Down
                                                   : Direction::Steady;
  return change;
}

namespace {

double pearson(const std::vector<double>& x, const std::vector<double>& y) {
  const double mx = mean(x), my = mean(y);
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  // A side without variation has no correlation; the NaN tells the caller to drop that split.
  if (sxx <= 0 || syy <= 0) return std::nan("");
  return sxy / std::sqrt(sxx * syy);
}

void shuffle(std::vector<double>& v, Draws& random) {
  for (std::size_t i = v.size(); i > 1; --i) {
    // Working down from the end, each place receives a random one of the values not yet placed,
    // possibly its own, so each order can arise.
    std::swap(v[i - 1], v[random.below(static_cast<std::uint32_t>(i))]);
  }
}

// The usual time of the first `count` values of `v` or of the rest.
double half_usual(const std::vector<double>& v, std::size_t count, bool first) {
  std::vector<double> part = first ? std::vector<double>(v.begin(), v.begin() + count)
                                   : std::vector<double>(v.begin() + count, v.end());
  for (double& t : part) t = std::log(t);
  std::sort(part.begin(), part.end());
  return trimmed_usual(part);
}

}  // namespace

Reliability split_half_reliability(const Checkups& units, Cost cost, int splits) {
  Reliability rel;
  const auto [a, b] = conditions_of(cost);
  std::vector<std::array<std::vector<double>, 2>> kept;
  for (const std::vector<AnswerRow>* unit : units) {
    const std::array<std::vector<double>, 3> t = usable_times(Checkups{unit});
    const std::vector<double>& ta = t[static_cast<std::size_t>(a)];
    const std::vector<double>& tb = t[static_cast<std::size_t>(b)];
    // Twice MIN_USABLE means that each half still holds at least MIN_USABLE times. A null unit
    // yields no times and drops out here.
    if (static_cast<int>(ta.size()) >= 2 * MIN_USABLE &&
        static_cast<int>(tb.size()) >= 2 * MIN_USABLE) {
      kept.push_back({ta, tb});
    }
  }
  rel.units = static_cast<int>(kept.size());
  if (rel.units < 3 || splits < 1) return rel;
  Draws random;
  std::vector<double> values;
  std::vector<double> first(kept.size()), second(kept.size());
  for (int s = 0; s < splits; ++s) {
    for (std::size_t u = 0; u < kept.size(); ++u) {
      double cost_half[2] = {0, 0};
      for (std::size_t k = 0; k < 2; ++k) {
        std::vector<double>& v = kept[u][k];
        shuffle(v, random);
        // An odd count puts the extra value in the second half: 11 times split into 5 and 6.
        const std::size_t count = v.size() / 2;
        // The slower condition is added and the faster one subtracted, so each sum ends as that
        // half's cost.
        const double sign = k == 0 ? 1.0 : -1.0;
        cost_half[0] += sign * half_usual(v, count, true);
        cost_half[1] += sign * half_usual(v, count, false);
      }
      first[u] = cost_half[0];
      second[u] = cost_half[1];
    }
    const double r = pearson(first, second);
    // At r = -1 the correction would divide by zero. An r of 0.6 becomes 1.2 / 1.6 = 0.75. Dropped
    // splits make rel.splits smaller than the number asked for.
    if (std::isnan(r) || r <= -1) continue;
    values.push_back(2 * r / (1 + r));
  }
  rel.splits = static_cast<int>(values.size());
  if (values.empty()) return rel;
  rel.coefficient = mean(values);
  rel.spread = percentile_range(values);
  return rel;
}

std::optional<double> standard_error_of_measurement(const Checkups& checkups, Cost cost) {
  double sum = 0;
  int n = 0;
  for (const std::vector<AnswerRow>* rows : checkups) {
    if (rows == nullptr) continue;
    const CheckupFigures f = checkup_figures(*rows);
    const std::optional<double> se = cost == Cost::Mixing ? f.mixing.se_ms : f.switch_cost.se_ms;
    if (!se) continue;
    // Squares are averaged, not the errors themselves: 30 and 40 ms give the root of 1250, about
    // 35.4 ms. Check-ups without an error are not counted in n.
    sum += *se * *se;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return std::sqrt(sum / n);
}

}  // namespace checkup
