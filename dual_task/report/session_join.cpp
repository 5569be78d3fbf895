#include "session_join.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

#include "figures.h"
#include "range_cache.h"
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
  std::memcpy(&tail, line.data() + i, line.size() - i);
  mix(tail);
  mix(line.size());
  return h;
}

namespace {

// Sorts the group's rows by question number. Of rows repeating a question with the same fields
// one is kept (the rest are copies: a file gathered twice). A question with rows that differ
// keeps none of them: which one is right cannot be told, and a mix would be neither.
void settle_group(TrialGroup& g, ReportData& data) {
  struct Key {
    int trial_index;
    std::uint64_t digest;
    std::size_t row;
  };
  std::vector<Key> keys;
  keys.reserve(g.rows.size());
  for (std::size_t r = 0; r < g.rows.size(); ++r) {
    keys.push_back({g.rows[r].trial_index, g.digests[r], r});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.trial_index != b.trial_index ? a.trial_index < b.trial_index : a.digest < b.digest;
  });
  const std::vector<AnsweredTrial> read = g.rows;
  g.digests = {};
  std::vector<AnsweredTrial>& trials = g.rows;  // the rows' memory holds no more than they did
  trials.clear();
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t j = i, versions = 0;
    for (; j < keys.size() && keys[j].trial_index == keys[i].trial_index; ++j) {
      if (j == i || keys[j].digest != keys[j - 1].digest) ++versions;
    }
    data.duplicate_rows += static_cast<long long>(j - i - versions);
    if (versions == 1) {
      const AnsweredTrial& t = read[keys[i].row];
      trials.push_back(t);
      g.trials_digest = mix_digest(g.trials_digest, keys[i].digest);
      (t.correct ? g.right : g.wrong)++;
    } else {
      g.conflicting += static_cast<long long>(versions);
    }
    i = j;
  }
  data.conflicting_rows += g.conflicting;
  g.trials = std::move(trials);
  g.rows = {};
}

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
    return !g.trials.empty() && g.right == row.correct && g.wrong == row.wrong;
  });
  pass([](const SessionRowData& row, const TrialGroup& g) {
    return !g.trials.empty() && g.right <= row.correct && g.wrong <= row.wrong;
  });
  pass([](const SessionRowData&, const TrialGroup& g) { return g.trials.empty(); });
  return match;
}

// A session from its row, with the trials of the group paired with it, if any.
SessionSummary session_of_row(const SessionRowData& row, TrialGroup* group) {
  SessionSummary s;
  s.started_at = row.started_at;
  s.has_session_row = true;
  s.status = row.status;
  s.duration_seconds = row.duration;
  s.correct = row.correct;
  s.wrong = row.wrong;
  s.accuracy = rate(row.correct, row.correct + row.wrong);
  if (group) {
    s.utc_offset_minutes = session_id_offset(group->session_id);
    summarize_trials(group->trials, s);
    s.conflicting_rows = static_cast<int>(group->conflicting);
    s.trials_digest = group->trials_digest;
  }
  return s;
}

// A session whose row is missing (lost, or not yet written), from its trials alone.
SessionSummary session_of_trials(TrialGroup& group) {
  SessionSummary s;
  s.started_at = group.started_at;
  s.utc_offset_minutes = session_id_offset(group.session_id);
  s.correct = group.right;
  s.wrong = group.wrong;
  s.accuracy = rate(s.correct, s.correct + s.wrong);
  summarize_trials(group.trials, s);
  s.conflicting_rows = static_cast<int>(group.conflicting);
  s.trials_digest = group.trials_digest;
  return s;
}

// Adds a session for each session row, oldest first, each paired with one of the trial groups of
// its start time where one fits. Returns which groups were paired.
std::vector<bool> add_row_sessions(std::vector<SessionRowData>& rows,
                                   std::vector<TrialGroup>& groups, ReportData& data) {
  std::vector<bool> taken(groups.size());
  std::unordered_map<std::string, std::vector<std::size_t>> groups_at;  // by start time
  for (std::size_t g = 0; g < groups.size(); ++g) groups_at[groups[g].started_at].push_back(g);
  // Sorting keeps the rows of one start time in the order they were read.
  std::stable_sort(rows.begin(), rows.end(), [](const SessionRowData& a, const SessionRowData& b) {
    return a.started_at < b.started_at;
  });
  for (std::size_t first = 0; first < rows.size();) {
    // Several rows may share a start time: games started within one second, or on two devices.
    std::vector<const SessionRowData*> same;
    for (std::size_t r = first; r < rows.size() && rows[r].started_at == rows[first].started_at;
         ++r) {
      same.push_back(&rows[r]);
    }
    const auto candidates = groups_at.find(rows[first].started_at);
    const std::vector<std::optional<std::size_t>> match =
        candidates == groups_at.end() ? std::vector<std::optional<std::size_t>>(same.size())
                                      : pair_groups(same, candidates->second, groups, taken);
    for (std::size_t k = 0; k < same.size(); ++k) {
      data.sessions.push_back(session_of_row(*same[k], match[k] ? &groups[*match[k]] : nullptr));
    }
    first += same.size();
  }
  return taken;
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
std::vector<std::size_t> order_by_moment(const std::vector<SessionSummary>& sessions) {
  std::vector<long long> local(sessions.size());
  std::vector<std::pair<long long, int>> known;  // local start, offset in minutes
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    local[i] = local_seconds(sessions[i]);
    if (sessions[i].utc_offset_minutes)
      known.emplace_back(local[i], *sessions[i].utc_offset_minutes);
  }
  std::sort(known.begin(), known.end());
  std::vector<std::pair<long long, std::size_t>> keys;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    int offset = 0;
    if (sessions[i].utc_offset_minutes) {
      offset = *sessions[i].utc_offset_minutes;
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
                   ReportData& data) {
  for (TrialGroup& g : groups) settle_group(g, data);
  const std::vector<bool> taken = add_row_sessions(rows, groups, data);
  // Trials whose session row is missing still make a session.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!taken[g] && !groups[g].trials.empty())
      data.sessions.push_back(session_of_trials(groups[g]));
  }
  std::vector<SessionSummary> sorted;
  sorted.reserve(data.sessions.size());
  for (std::size_t i : order_by_moment(data.sessions))
    sorted.push_back(std::move(data.sessions[i]));
  data.sessions = std::move(sorted);
}

}  // namespace dual_task::report
