#include "dual_task/report/chart_series.h"

#include "dual_task/report/html_format.h"
#include "dual_task/report/long_history.h"
#include "dual_task/report/range_cache.h"

namespace dual_task::report {

namespace {

constexpr std::size_t MAX_POINTS = 60;

long days_of(const std::string& t) {
  return day_number(t);
}

// A rate line's slot: the rate of its sessions' questions taken together, and its range.
void add_rate_slot(Series& series, const std::vector<SessionSummary>& sessions,
                   const std::vector<std::size_t>& members) {
  Counts sum;
  for (std::size_t i : members) {
    if (const std::optional<Counts> c = series.line.counts(sessions[i])) {
      sum.part += c->part;
      sum.whole += c->whole;
    }
  }
  if (sum.whole == 0) {
    series.values.emplace_back();
    series.ranges.emplace_back();
    return;
  }
  series.values.push_back(100.0 * static_cast<double>(sum.part) / static_cast<double>(sum.whole));
  std::optional<Range> range = rate_range(sum.part, sum.whole);
  if (range) range = Range{range->low * 100, range->high * 100};
  series.ranges.push_back(range);
}

}  // namespace

Slots make_slots(const std::vector<SessionSummary>& sessions) {
  auto group = [&](auto key) {
    Slots slots;
    long last = 0;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
      const long k = key(sessions[i].started_at);
      if (i == 0 || k != last) {
        slots.dates.push_back(sessions[i].started_at);
        slots.members.emplace_back();
      }
      slots.members.back().push_back(i);
      last = k;
    }
    return slots;
  };
  Slots slots;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    slots.dates.push_back(sessions[i].started_at);
    slots.members.push_back({i});
  }
  if (sessions.size() <= MAX_POINTS) return slots;
  // Weeks start on Monday; 1970-01-01 was a Thursday.
  slots = group([](const std::string& t) { return (days_of(t) + 3) / 7; });
  if (slots.dates.size() <= MAX_POINTS) {
    slots.count_word = text::COUNT_WEEKS;
    slots.per_point = text::POINT_IS_A_WEEK;
    return slots;
  }
  slots = group([](const std::string& t) { return part(t, 0, 4) * 12L + part(t, 5, 2); });
  slots.count_word = text::COUNT_MONTHS;
  slots.per_point = text::POINT_IS_A_MONTH;
  if (slots.dates.size() > MAX_POINTS) {
    slots = group([](const std::string& t) { return static_cast<long>(part(t, 0, 4)); });
    slots.count_word = text::COUNT_YEARS;
    slots.per_point = text::POINT_IS_A_YEAR;
  }
  slots.ranges_from_sessions = long_history(sessions.size());
  return slots;
}

Series series_of(const Line& line, const std::vector<SessionSummary>& sessions, const Slots& slots,
                 RangeCache* cache, const std::string& kind) {
  Series series{line, {}, {}};
  series.values.reserve(slots.members.size());
  series.ranges.reserve(slots.members.size());
  for (std::size_t slot = 0; slot < slots.members.size(); ++slot) {
    const std::vector<std::size_t>& members = slots.members[slot];
    if (line.counts) {
      add_rate_slot(series, sessions, members);
      continue;
    }
    double sum = 0;
    int count = 0;
    // The slot's range rests on the rows of its sessions that have a value, and on how they are
    // drawn (a session's own point draws more, from a stream of its own).
    std::uint64_t digest = mix_digest(0, members.size());
    for (std::size_t i : members) {
      const std::optional<double> v = line.value(sessions[i]);
      if (!v) continue;
      sum += *v;
      ++count;
      digest = mix_digest(digest, sessions[i].trials_digest);
    }
    series.values.push_back(count ? std::optional<double>(sum / count) : std::nullopt);
    if (slots.ranges_from_sessions) {
      std::vector<double> values;
      for (std::size_t i : members) {
        if (const std::optional<double> v = line.value(sessions[i])) values.push_back(*v);
      }
      series.ranges.push_back(mean_range(values));
      continue;
    }
    auto draw = [&]() -> std::optional<Range> {
      std::vector<double> replicate_sums;
      Resampler random;
      for (std::size_t i : members) {
        if (!line.value(sessions[i])) continue;
        // A session's own point has the range its sentences give; the sessions of a week or a
        // month draw on from one stream, so that their resamples are independent.
        if (members.size() == 1) random = Resampler();
        const std::vector<double> r = line.replicates(
            sessions[i], random, members.size() == 1 ? BOOTSTRAP_RESAMPLES : SLOT_RESAMPLES);
        if (r.empty()) return std::nullopt;
        if (replicate_sums.empty()) replicate_sums.assign(r.size(), 0.0);
        for (std::size_t k = 0; k < r.size(); ++k) replicate_sums[k] += r[k];
      }
      for (double& v : replicate_sums) v /= count;
      return percentile_range(std::move(replicate_sums));
    };
    std::optional<Range> range;
    if (count) range = cache ? cache->get({kind, slots.dates[slot], digest}, draw) : draw();
    series.ranges.push_back(range);
  }
  return series;
}

}  // namespace dual_task::report
