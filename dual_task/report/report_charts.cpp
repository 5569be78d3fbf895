#include "dual_task/report/report_charts.h"

namespace dual_task::report {

namespace {

constexpr const char* RULE_WORDS[] = {RULES[0].word, RULES[1].word, RULES[2].word};  // by Rule

std::optional<double> scaled(const std::optional<double>& v, double factor) {
  if (!v) return std::nullopt;
  return *v * factor;
}

std::optional<double> accuracy_percent(const SessionSummary& s) {
  return scaled(s.accuracy, 100);
}
std::optional<double> repeat_ms(const SessionSummary& s) {
  return s.switch_cost.repeat_median_ms;
}
std::optional<double> switch_ms(const SessionSummary& s) {
  return s.switch_cost.switch_median_ms;
}
std::optional<double> alternating_ms(const SessionSummary& s) {
  return s.switch_cost.alternating_median_ms;
}
std::optional<double> three_rule_ms(const SessionSummary& s) {
  return s.switch_cost.three_rule_median_ms;
}
std::optional<double> switch_cost_ms(const SessionSummary& s) {
  return s.switch_cost.cost_ms;
}
template <Rule R>
std::optional<double> rule_percent(const SessionSummary& s) {
  return scaled(s.rule_accuracy[static_cast<int>(R)], 100);
}

// The resampled medians of `rts`, where the figure has a value.
std::vector<double> medians_if(const std::optional<double>& value, TimeView rts, Resampler& random,
                               int resamples) {
  return value ? median_replicates(rts, random, resamples) : std::vector<double>();
}

std::optional<Counts> accuracy_counts(const SessionSummary& s) {
  if (!s.accuracy) return std::nullopt;
  return Counts{s.correct, s.correct + s.wrong};
}
std::vector<double> repeat_replicates(const SessionSummary& s, Resampler& random, int resamples) {
  return medians_if(s.switch_cost.repeat_median_ms, s.switch_cost.repeat_rts, random, resamples);
}
std::vector<double> switch_replicates(const SessionSummary& s, Resampler& random, int resamples) {
  return medians_if(s.switch_cost.switch_median_ms, s.switch_cost.switch_rts, random, resamples);
}
std::vector<double> alternating_replicates(const SessionSummary& s, Resampler& random,
                                           int resamples) {
  return medians_if(s.switch_cost.alternating_median_ms, s.switch_cost.alternating_rts, random,
                    resamples);
}
std::vector<double> three_rule_replicates(const SessionSummary& s, Resampler& random,
                                          int resamples) {
  return medians_if(s.switch_cost.three_rule_median_ms, s.switch_cost.three_rule_rts, random,
                    resamples);
}
// Switch resamples first, then repeat ones, as cost_range draws them.
std::vector<double> cost_replicates(const SessionSummary& s, Resampler& random, int resamples) {
  const SwitchCost& c = s.switch_cost;
  if (!c.cost_ms || c.switch_rts.empty() || c.repeat_rts.empty()) return {};
  std::vector<double> cost = median_replicates(c.switch_rts, random, resamples);
  const std::vector<double> repeat = median_replicates(c.repeat_rts, random, resamples);
  for (std::size_t k = 0; k < cost.size(); ++k) cost[k] -= repeat[k];
  return cost;
}
template <Rule R>
std::optional<Counts> rule_counts(const SessionSummary& s) {
  const int r = static_cast<int>(R);
  if (!s.rule_accuracy[r]) return std::nullopt;
  return Counts{s.rule_right[r], s.rule_trials[r]};
}

}  // namespace

const std::vector<Chart>& report_charts() {
  static const std::vector<Chart> charts{
      {"accuracy",
       text::ACCURACY_CHART,
       "chart-accuracy",
       Axis::Percent,
       {{text::ACCURACY_LINE, accuracy_percent, nullptr, accuracy_counts, VIOLET, "",
         Marker::Circle}}},
      {"response-time",
       text::RESPONSE_TIME_CHART,
       "chart-response-time",
       Axis::Time,
       {{text::REPEAT_LINE, repeat_ms, repeat_replicates, nullptr, VIOLET, "", Marker::Circle},
        {text::SWITCH_LINE, switch_ms, switch_replicates, nullptr, RED, DASHED, Marker::Square},
        {text::ALTERNATING_LINE, alternating_ms, alternating_replicates, nullptr, BLUE, DASH_DOT,
         Marker::Diamond},
        {text::THREE_RULE_LINE, three_rule_ms, three_rule_replicates, nullptr, GREEN, DOTTED,
         Marker::Triangle}}},
      {"switch-cost",
       text::SWITCH_COST_CHART,
       "chart-switch-cost",
       Axis::TimeDifference,
       {{text::SWITCH_COST_LINE, switch_cost_ms, cost_replicates, nullptr, GREEN, "",
         Marker::Triangle}}},
      {"rule-accuracy",
       text::RULE_CHART,
       "chart-rule-accuracy",
       Axis::Percent,
       {{RULE_WORDS[0], rule_percent<Rule::Color>, nullptr, rule_counts<Rule::Color>, VIOLET, "",
         Marker::Circle},
        {RULE_WORDS[1], rule_percent<Rule::Shape>, nullptr, rule_counts<Rule::Shape>, RED, DASHED,
         Marker::Square},
        {RULE_WORDS[2], rule_percent<Rule::Size>, nullptr, rule_counts<Rule::Size>, GREEN, DOTTED,
         Marker::Triangle}}},
  };
  return charts;
}

}  // namespace dual_task::report
