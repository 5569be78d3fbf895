#include "dual_task/report/session_join.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

#include "dual_task/report/figures.h"
#include "dual_task/report/long_history.h"
#include "dual_task/report/range_cache.h"
#include "shared_trial_records.h"

namespace dual_task::report {

std::uint64_t row_digest(std::string_view line) {
  std::uint64_t h = 0;
  auto mix = [&h](std::uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 32;
  };
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + i, 8);
    mix(word);
  }
  std::uint64_t tail = 0;
  if (i < line.size())
    std::memcpy(&tail, line.data() + i, line.size() - i);  // an empty view may have no data
  mix(tail);
  mix(line.size());
  return h;
}

namespace {}  // namespace

void settle_group(TrialGroup& g, SessionSummary& figures, ReportData& data) {
  struct Key {
    int trial_index;
    std::uint64_t digest;
    std::size_t row;
  };
  std::vector<Key> keys;
  keys.reserve(g.rows.size());
  for (std::size_t r = 0; r < g.rows.size(); ++r) {
    keys.push_back({g.rows[r].trial.trial_index, g.rows[r].digest, r});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.trial_index != b.trial_index ? a.trial_index < b.trial_index : a.digest < b.digest;
  });
  std::vector<AnsweredTrial> trials;
  trials.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t j = i, versions = 0;
    for (; j < keys.size() && keys[j].trial_index == keys[i].trial_index; ++j) {
      if (j == i || keys[j].digest != keys[j - 1].digest) ++versions;
    }
    g.duplicates += static_cast<long long>(j - i - versions);
    if (versions == 1) {
      const AnsweredTrial& t = g.rows[keys[i].row].trial;
      trials.push_back(t);
      g.trials_digest = mix_digest(g.trials_digest, keys[i].digest);
      (t.correct ? g.right : g.wrong)++;
    } else {
      g.conflicting += static_cast<long long>(versions);
    }
    i = j;
  }
  data.duplicate_rows += g.duplicates;
  data.conflicting_rows += g.conflicting;
  g.rows.clear();
  g.trial_count = static_cast<std::uint32_t>(trials.size());
  figures = SessionSummary();
  summarize_trials(trials, figures);
  fit_question_times(figures);
  g.settled = true;
}

namespace {

// For the session rows of one start time, in the order they were read, the trial group each
// one gets (an index into `groups`), from `candidates`: the groups with that start time in order
// of their first row. A row first takes a group whose right and wrong answers match its own
// counts; then one with no more of either (a trial row can be lost to a failed write, never
// added); a group with no usable row left comes last.
std::vector<std::optional<std::size_t>> pair_groups(const std::vector<const SessionRowData*>& rows,
                                                    const std::vector<std::size_t>& candidates,
                                                    const std::vector<TrialGroup>& groups,
                                                    std::vector<bool>& taken) {
  std::vector<std::optional<std::size_t>> match(rows.size());
  auto pass = [&](auto fits) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (match[r]) continue;
      for (std::size_t g : candidates) {
        if (!taken[g] && fits(*rows[r], groups[g])) {
          match[r] = g;
          taken[g] = true;
          break;
        }
      }
    }
  };
  pass([](const SessionRowData& row, const TrialGroup& g) {
    return g.trial_count > 0 && g.right == static_cast<std::uint32_t>(row.correct) &&
           g.wrong == static_cast<std::uint32_t>(row.wrong);
  });
  pass([](const SessionRowData& row, const TrialGroup& g) {
    return g.trial_count > 0 && g.right <= static_cast<std::uint32_t>(row.correct) &&
           g.wrong <= static_cast<std::uint32_t>(row.wrong);
  });
  pass([](const SessionRowData&, const TrialGroup& g) { return g.trial_count == 0; });
  return match;
}

// A session's figures from its row, in `s`, which holds the figures of the trials of the group
// paired with it, if any, or nothing.
void take_row(SessionSummary& s, SessionRowData& row, const TrialGroup* group) {
  s.started_at = start_text(row.started_at);
  s.has_session_row = true;
  s.status = row.stopped ? "stopped" : "completed";
  s.duration_seconds = row.duration;
  s.correct = row.correct;
  s.wrong = row.wrong;
  s.accuracy = rate(row.correct, row.correct + row.wrong);
  if (group) {
    s.utc_offset_minutes = session_id_offset(group->session_id);
    s.conflicting_rows = static_cast<int>(group->conflicting);
    s.trials_digest = group->trials_digest;
  }
}

// A session whose row is missing (lost, or not yet written), from its trials alone, in `s`,
// which holds their figures.
void take_trials(SessionSummary& s, TrialGroup& group) {
  s.started_at = start_text(group.started_at);
  s.utc_offset_minutes = session_id_offset(group.session_id);
  s.correct = group.right;
  s.wrong = group.wrong;
  s.accuracy = rate(s.correct, s.correct + s.wrong);
  s.conflicting_rows = static_cast<int>(group.conflicting);
  s.trials_digest = group.trials_digest;
}

// For each session row, oldest first (rows of one start time in the order they were read), the
// trial group it takes, where one of its start time fits.
// No group: a place in the list pair_rows gives, eight bytes where an optional takes sixteen.
constexpr std::size_t NO_GROUP = static_cast<std::size_t>(-1);

std::vector<std::size_t> pair_rows(std::vector<SessionRowData>& rows,
                                   const std::vector<TrialGroup>& groups,
                                   std::vector<bool>& taken) {
  // The groups by start time, each start's in order of their first row.
  std::vector<std::size_t> by_start(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) by_start[g] = g;
  std::stable_sort(by_start.begin(), by_start.end(), [&](std::size_t a, std::size_t b) {
    return groups[a].started_at < groups[b].started_at;
  });
  // Sorting keeps the rows of one start time in the order they were read.
  std::stable_sort(rows.begin(), rows.end(), [](const SessionRowData& a, const SessionRowData& b) {
    return a.started_at < b.started_at;
  });
  std::vector<std::size_t> match(rows.size(), NO_GROUP);
  auto next_group = by_start.begin();
  for (std::size_t first = 0; first < rows.size();) {
    // Several rows may share a start time: games started within one second, or on two devices.
    const StartNumber start = rows[first].started_at;
    std::vector<const SessionRowData*> same;
    for (std::size_t r = first; r < rows.size() && rows[r].started_at == start; ++r) {
      same.push_back(&rows[r]);
    }
    next_group =
        std::lower_bound(next_group, by_start.end(), start,
                         [&](std::size_t g, StartNumber t) { return groups[g].started_at < t; });
    auto end = next_group;
    while (end != by_start.end() && groups[*end].started_at == start) ++end;
    if (end != next_group) {
      const std::vector<std::size_t> candidates(next_group, end);
      const std::vector<std::optional<std::size_t>> found =
          pair_groups(same, candidates, groups, taken);
      for (std::size_t k = 0; k < found.size(); ++k) {
        if (found[k]) match[first + k] = *found[k];
      }
    }
    first += same.size();
  }
  return match;
}

// A session's local start time as seconds since 1970 on the local calendar.
long long local_seconds(const SessionSummary& s) {
  const std::string& t = s.started_at;  // checked: "YYYY-MM-DDTHH:MM:SS"
  auto num = [&](std::size_t at, std::size_t n) { return std::stoi(t.substr(at, n)); };
  return days_from_civil(num(0, 4), static_cast<unsigned>(num(5, 2)),
                         static_cast<unsigned>(num(8, 2))) *
             86400 +
         num(11, 2) * 3600LL + num(14, 2) * 60LL + num(17, 2);
}

// The order of the sessions by the moment each began: local start less the offset from UTC its
// trial rows carry. A session without one (no answer given, or records written before the
// offset was) takes the offset of the session nearest to it in local time, and with none known
// anywhere local time is taken as it stands. Nothing depends on the zone of the computer that
// makes the page.
std::vector<std::size_t> order_by_moment(const std::vector<const SessionSummary*>& sessions) {
  std::vector<long long> local(sessions.size());
  std::vector<std::pair<long long, int>> known;  // local start, offset in minutes
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    local[i] = local_seconds(*sessions[i]);
    if (sessions[i]->utc_offset_minutes)
      known.emplace_back(local[i], *sessions[i]->utc_offset_minutes);
  }
  std::sort(known.begin(), known.end());
  std::vector<std::pair<long long, std::size_t>> keys;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    int offset = 0;
    if (sessions[i]->utc_offset_minutes) {
      offset = *sessions[i]->utc_offset_minutes;
    } else if (!known.empty()) {
      auto after = std::lower_bound(known.begin(), known.end(), std::make_pair(local[i], INT_MIN));
      if (after == known.end() || (after != known.begin() &&
                                   local[i] - std::prev(after)->first <= after->first - local[i])) {
        --after;
      }
      offset = after->second;
    }
    keys.emplace_back(local[i] - offset * 60LL, i);
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> order;
  for (const auto& key : keys) order.push_back(key.second);
  return order;
}

}  // namespace

void join_sessions(std::vector<SessionRowData>& rows, std::vector<TrialGroup>& groups,
                   std::vector<SessionSummary>& figures, ReportData& data) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!groups[g].settled) settle_group(groups[g], figures[g], data);
  }
  std::vector<bool> taken(groups.size());
  const std::vector<std::size_t> match = pair_rows(rows, groups, taken);
  // A group's session is made where its figures lie; a row without a group gets a place after
  // them. `made` lists the places in the order the sessions are put together: the rows, oldest
  // first, then the groups no row took, which have trials. That order stays between sessions
  // that began at the same moment.
  std::size_t unpaired_rows = 0;
  for (std::size_t m : match) unpaired_rows += m == NO_GROUP ? 1 : 0;
  if (figures.capacity() < figures.size() + unpaired_rows) {
    figures.reserve(figures.size() + unpaired_rows);
  }
  std::vector<std::size_t> made;
  std::size_t lone_groups = 0;  // groups with trials that no row took
  for (std::size_t g = 0; g < groups.size(); ++g)
    lone_groups += !taken[g] && groups[g].trial_count > 0;
  made.reserve(rows.size() + lone_groups);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (match[r] != NO_GROUP) {
      take_row(figures[match[r]], rows[r], &groups[match[r]]);
      made.push_back(match[r]);
    } else {
      figures.emplace_back();
      take_row(figures.back(), rows[r], nullptr);
      made.push_back(figures.size() - 1);
    }
  }
  // Trials whose session row is missing still make a session.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!taken[g] && groups[g].trial_count > 0) {
      take_trials(figures[g], groups[g]);
      made.push_back(g);
    }
  }
  // The rows and groups are done with: what they held goes before the sessions are ordered
  // (swapped with empty lists, as assigning {} keeps a vector's room).
  std::vector<SessionRowData>().swap(rows);
  std::vector<TrialGroup>().swap(groups);
  std::vector<const SessionSummary*> in_order;
  in_order.reserve(made.size());
  for (std::size_t place : made) in_order.push_back(&figures[place]);
  const std::vector<std::size_t> by_moment = order_by_moment(in_order);
  std::vector<const SessionSummary*>().swap(in_order);
  // The place each position takes its session from; the places of no session come last, to be
  // cut off. Then every session is moved where it belongs by following each cycle of that order.
  std::vector<std::size_t> from;
  from.reserve(figures.size());
  std::vector<bool> used(figures.size());
  for (std::size_t k : by_moment) {
    from.push_back(made[k]);
    used[made[k]] = true;
  }
  const std::size_t count = from.size();
  for (std::size_t place = 0; place < figures.size(); ++place) {
    if (!used[place]) from.push_back(place);
  }
  std::vector<std::size_t>().swap(made);
  std::vector<bool> placed(from.size());
  for (std::size_t start = 0; start < from.size(); ++start) {
    if (placed[start]) continue;
    SessionSummary held = std::move(figures[start]);
    std::size_t at = start;
    for (;;) {
      placed[at] = true;
      const std::size_t next = from[at];
      if (next == start) break;
      figures[at] = std::move(figures[next]);
      at = next;
    }
    figures[at] = std::move(held);
  }
  figures.resize(count);
  if (data.sessions.empty()) {
    data.sessions = std::move(figures);
  } else {
    for (SessionSummary& s : figures) data.sessions.push_back(std::move(s));
  }
  std::vector<SessionSummary>().swap(figures);
}

}  // namespace dual_task::report
