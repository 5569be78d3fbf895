#include "dual_task/report/figures.h"

#include <algorithm>
#include <array>

namespace dual_task {

namespace {

bool rt_in_bounds(int rt) {
  return rt >= MIN_RT_MS && rt <= MAX_RT_MS;
}

}  // namespace

std::optional<double> report::rate(long long part, long long whole) {
  if (whole <= 0) return std::nullopt;
  return static_cast<double>(part) / static_cast<double>(whole);
}

void report::summarize_trials(std::vector<AnsweredTrial>& trials, SessionSummary& s) {
  s.trial_rows = static_cast<int>(trials.size());
  std::array<int, 3>& right = s.rule_right;
  for (const AnsweredTrial& t : trials) {
    if (t.focus_lost) continue;
    const int r = static_cast<int>(t.rule);
    ++s.rule_trials[r];
    if (t.correct) ++right[r];
    if (t.correct && rt_in_bounds(t.rt_ms)) s.rts.push_back(t.rt_ms);
  }
  if (static_cast<int>(s.rts.size()) >= MIN_USABLE_TRIALS) {
    s.median_rt_ms = median(std::vector<double>(s.rts.begin(), s.rts.end()));
  }
  for (int r = 0; r < 3; ++r) {
    if (s.rule_trials[r] >= MIN_USABLE_TRIALS)
      s.rule_accuracy[r] = report::rate(right[r], s.rule_trials[r]);
  }
  s.switch_cost = compute_switch_cost(trials);
}

std::optional<double> median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  const double upper = values[mid];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + mid);
  return (lower + upper) / 2.0;
}

SwitchCost compute_switch_cost(std::vector<AnsweredTrial> trials) {
  std::stable_sort(
      trials.begin(), trials.end(),
      [](const AnsweredTrial& a, const AnsweredTrial& b) { return a.trial_index < b.trial_index; });
  SwitchCost c;
  TimeList& repeat_rts = c.repeat_rts;
  TimeList& switch_rts = c.switch_rts;
  TimeList& alternating_rts = c.alternating_rts;
  TimeList& three_rule_rts = c.three_rule_rts;
  for (std::size_t i = 0; i < trials.size(); ++i) {
    const AnsweredTrial& t = trials[i];
    if (t.transition == Transition::First || t.focus_lost || !rt_in_bounds(t.rt_ms)) continue;
    // The trial before must be known and right: slowing after an error is not switch cost.
    const bool after_right =
        i > 0 && trials[i - 1].trial_index == t.trial_index - 1 && trials[i - 1].correct;
    if (!after_right) continue;
    if (t.level > BLOCKS_LAST_LEVEL) {
      if (t.correct) {
        (t.level > ALTERNATING_LAST_LEVEL ? three_rule_rts : alternating_rts).push_back(t.rt_ms);
      }
      continue;
    }
    const bool is_switch = t.transition == Transition::Switch;
    (is_switch ? c.switch_error_trials : c.repeat_error_trials)++;
    if (!t.correct) {
      (is_switch ? c.switch_errors : c.repeat_errors)++;
      continue;
    }
    (is_switch ? switch_rts : repeat_rts).push_back(t.rt_ms);
  }
  // The median of `rts` when there are enough of them; `count` takes their number.
  auto usual = [](const TimeList& rts, int& count) {
    count = static_cast<int>(rts.size());
    return count >= MIN_USABLE_TRIALS ? median(std::vector<double>(rts.begin(), rts.end()))
                                      : std::nullopt;
  };
  c.repeat_median_ms = usual(repeat_rts, c.repeat_rt_trials);
  c.switch_median_ms = usual(switch_rts, c.switch_rt_trials);
  c.alternating_median_ms = usual(alternating_rts, c.alternating_rt_trials);
  c.three_rule_median_ms = usual(three_rule_rts, c.three_rule_rt_trials);
  if (c.repeat_median_ms && c.switch_median_ms) {
    c.cost_ms = *c.switch_median_ms - *c.repeat_median_ms;
  }
  if (c.repeat_error_trials >= MIN_USABLE_TRIALS) {
    c.repeat_error_rate = report::rate(c.repeat_errors, c.repeat_error_trials);
  }
  if (c.switch_error_trials >= MIN_USABLE_TRIALS) {
    c.switch_error_rate = report::rate(c.switch_errors, c.switch_error_trials);
  }
  if (c.repeat_error_rate && c.switch_error_rate) {
    c.error_cost = *c.switch_error_rate - *c.repeat_error_rate;
  }
  return c;
}

}  // namespace dual_task
