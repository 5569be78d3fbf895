// What the check-up's part of the report says, as figures: each check-up's own, the last four
// weeks' check-ups pooled, how each cost moved over the last eight weeks' check-ups (an arrow only
// beyond chance), and how far a cost of one check-up can be trusted (split-half reliability over
// those check-ups and the standard error of measurement).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "checkup/measures.h"
#include "checkup_records.h"

namespace checkup::report {

// Days up to and including the last check-up's day that its figures are pooled over, and that
// the arrows compare: about four weekly check-ups pooled, eight split into halves.
inline constexpr long POOL_DAYS = 28;
inline constexpr long CHANGE_DAYS = 56;

struct CheckupResult {
  const CheckupSession* session = nullptr;
  CheckupFigures figures;
  // Played to the end: only these count towards the weeks' figures (a check-up stopped early
  // lacks the blocks after the stop, which biases its costs).
  bool whole = false;
};

struct CostOverWeeks {
  CostFigure pooled;        // the four weeks' whole check-ups' usable answers together
  Change change;            // the eight weeks' whole check-ups, earlier half against later half
  Reliability reliability;  // across the eight weeks' whole check-ups
  std::optional<double> sem_ms;  // of one check-up's cost, over the same check-ups
};

struct ErrorCount {
  int answered = 0, wrong = 0;
  std::optional<double> rate;  // none under MIN_USABLE answers
};

struct CheckupSummary {
  std::vector<CheckupResult> checkups;     // oldest first
  std::vector<std::size_t> pool, changes;  // whole check-ups of each window, oldest first
  CostOverWeeks mixing, switch_cost;
  std::array<ErrorCount, 3> errors;  // by Condition, over the pooled check-ups
  std::optional<double> mean_score;  // of the pooled check-ups that have a score
  int scores = 0;
  // The last check-up's result, if any.
  const CheckupResult* last() const { return checkups.empty() ? nullptr : &checkups.back(); }
};

// Whether a check-up was played to the end: its session row says so, or, without one, its rows
// hold every scored question of the check-up's plan.
bool is_whole(const CheckupSession& s);

CheckupSummary summarise(const CheckupRecords& records);

}  // namespace checkup::report
