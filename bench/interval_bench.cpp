// Whether a normal interval could stand in for the report's resampled ranges where many questions
// are pooled: for a usual time (a median) and for a switch cost (a difference of two medians)
// over simulated answer times at older players' speeds (log-normal, usual time 1.2-2.0 s, spread
// 0.3), the width of a normal interval, whose standard error comes from the order statistics
// around the median (the distribution-free interval of a median, halved), against the width of
// the report's percentile bootstrap (1,000 resamples, its own seed), at each count of questions.
// Prints the mean ratio of the widths and its 5th and 95th percentiles, and what each interval
// costs on this machine (a speed figure, for reading only).
//   bench/interval_bench [pools per count] [seed]      (defaults 400 2026)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dual_task/report/progress_report.h"
#include "dual_task/report/progress_stats.h"

using namespace dual_task;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double Z = 1.959963984540054;

struct Draws {
  Resampler random;
  explicit Draws(std::uint64_t seed) : random(seed) {}
  double uniform() { return (static_cast<double>(random.next() >> 11) + 0.5) / 9007199254740992.0; }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * PI * uniform()); }
};

std::vector<int> answer_times(Draws& d, int n, double usual_ms) {
  std::vector<int> rts;
  for (int i = 0; i < n; ++i) {
    rts.push_back(static_cast<int>(std::lround(usual_ms * std::exp(0.3 * d.normal()))));
  }
  return rts;
}

// The standard error of a median from the order statistics that bound its distribution-free
// 95 % interval, ranks n/2 -+ 1.96 sqrt(n)/2, read between neighbouring values so the width does
// not jump with the rounding of the ranks.
double median_se(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  const double n = static_cast<double>(v.size());
  const double half = Z * std::sqrt(n) / 2;
  const auto at = [&](double rank) {  // rank counted from 0
    rank = std::clamp(rank, 0.0, n - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (rank - static_cast<double>(below)) * (v[above] - v[below]);
  };
  return (at((n - 1) / 2 + half) - at((n - 1) / 2 - half)) / (2 * Z);
}

struct Ratios {
  std::vector<double> r;
  void add(double normal, double bootstrap) { r.push_back(normal / bootstrap); }
  void print(const char* what, int n) {
    std::sort(r.begin(), r.end());
    double sum = 0;
    for (double x : r) sum += x;
    std::printf("%-30s %5d  %6.3f  %6.3f  %6.3f\n", what, n, sum / static_cast<double>(r.size()),
                r[r.size() / 20], r[r.size() * 19 / 20]);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int pools = argc > 1 ? std::atoi(argv[1]) : 400;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2026;
  if (pools < 20) {
    std::fprintf(stderr, "usage: interval_bench [pools per count, at least 20] [seed]\n");
    return 2;
  }
  Draws d(seed);
  std::printf("normal width / bootstrap width, over %d pools per count (seed %llu)\n", pools,
              static_cast<unsigned long long>(seed));
  std::printf("%-30s %5s  %6s  %6s  %6s\n", "figure", "n", "mean", "p5", "p95");
  double boot_seconds = 0, normal_seconds = 0;
  long intervals = 0;
  using clock = std::chrono::steady_clock;
  for (const int n : {25, 50, 100, 200, 400, 800}) {
    Ratios median_ratio, cost_ratio;
    for (int p = 0; p < pools; ++p) {
      const double usual = 1200 + 800 * d.uniform();
      const std::vector<int> repeat = answer_times(d, n, usual);
      // A pooled cost: a quarter as many switch questions as repeat ones, as in levels 1-7.
      const std::vector<int> switched = answer_times(d, std::max(5, n / 4), usual + 200);
      const auto t0 = clock::now();
      const Range rb = *median_range(repeat);
      const Range cb = *cost_range(switched, repeat);
      const auto t1 = clock::now();
      const double se_r = median_se(repeat);
      const double se_c = std::hypot(median_se(switched), se_r);
      const auto t2 = clock::now();
      boot_seconds += std::chrono::duration<double>(t1 - t0).count();
      normal_seconds += std::chrono::duration<double>(t2 - t1).count();
      intervals += 2;
      median_ratio.add(2 * Z * se_r, rb.high - rb.low);
      cost_ratio.add(2 * Z * se_c, cb.high - cb.low);
    }
    median_ratio.print("usual time (median)", n);
    cost_ratio.print("switch cost (n repeat, n/4 sw.)", n);
  }
  std::printf("cost per interval on this machine: bootstrap %.1f us, normal %.2f us\n",
              1e6 * boot_seconds / static_cast<double>(intervals),
              1e6 * normal_seconds / static_cast<double>(intervals));
  return 0;
}
