/*
 * Turns the loaded records into the figures that the report words. Each session gets its own
 * figures first; the last whole check-up then sets the end of two windows, kept as indices into
 * checkups, from which costs, errors and the mean score are pooled. The results point to the
 * sessions, so the records must outlive the summary.
 */
#include "checkup_summary.h"

#include <cstdint>

#include "checkup/trial_plan.h"

namespace checkup::report {

namespace {

int planned_scored_questions() {
  const Design& d = CHECKUP_DESIGN;
  return 4 * d.single_block + 2 * d.mixed_half;
}

Checkups rows_of(const CheckupSummary& s, const std::vector<std::size_t>& which) {
  Checkups out;
  for (std::size_t i : which) out.push_back(&s.checkups[i].session->answers);
  return out;
}

CostOverWeeks over_weeks(const CheckupSummary& s, Cost cost) {
  CostOverWeeks w;
  const Checkups pool = rows_of(s, s.pool), changes = rows_of(s, s.changes);
  w.pooled = pooled_cost(pool, cost);
  w.change = cost_change(changes, cost);
  w.reliability = split_half_reliability(changes, cost);
  w.sem_ms = standard_error_of_measurement(changes, cost);
  return w;
}

}  // namespace

bool is_whole(const CheckupSession& s) {
  if (s.has_session_row) return s.status == "completed";
  return s.scored_answers >= planned_scored_questions();
}

CheckupSummary summarise(const CheckupRecords& records) {
  CheckupSummary s;
  for (const CheckupSession& session : records.sessions) {
    CheckupResult r;
    r.session = &session;
    r.figures = checkup_figures(session.answers);
    r.whole = is_whole(session);
    s.checkups.push_back(std::move(r));
  }
  // The windows end on the day of the last whole check-up.
  std::optional<long> end;
  // Later check-ups overwrite earlier ones, which relies on the sessions coming oldest first.
  for (const CheckupResult& r : s.checkups) {
    if (r.whole) end = local_day(r.session->started_at);
  }
  // Per-check-up results are returned even so; the pooled figures keep their empty defaults.
  if (!end) return s;
  for (std::size_t i = 0; i < s.checkups.size(); ++i) {
    const CheckupResult& r = s.checkups[i];
    const long day = local_day(r.session->started_at);
    if (!r.whole || day > *end) continue;
    // With the end on day 100, the pool takes days 73 to 100 and the change window days 45 to 100.
    if (day > *end - POOL_DAYS) s.pool.push_back(i);
    if (day > *end - CHANGE_DAYS) s.changes.push_back(i);
  }
  // Both windows must be filled by now, as over_weeks reads them from s.
  s.mixing = over_weeks(s, Cost::Mixing);
  s.switch_cost = over_weeks(s, Cost::Switch);
  double score_sum = 0;
  for (std::size_t i : s.pool) {
    const CheckupFigures& f = s.checkups[i].figures;
    for (std::size_t c = 0; c < 3; ++c) {
      s.errors[c].answered += f.conditions[c].answered;
      s.errors[c].wrong += f.conditions[c].wrong;
    }
    if (f.score) {
      score_sum += *f.score;
      ++s.scores;
    }
  }
  for (ErrorCount& e : s.errors) {
    if (e.answered >= MIN_USABLE) e.rate = static_cast<double>(e.wrong) / e.answered;
  }
  if (s.scores > 0) s.mean_score = score_sum / s.scores;
  return s;
}

}  // namespace checkup::report
