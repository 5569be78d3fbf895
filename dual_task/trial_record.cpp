#include "dual_task/trial_record.h"

#include <array>

#include "dual_task/constants.h"
#include "platform/platform_utils.h"

namespace dual_task {

const std::string TRIAL_HEADER = SessionLogger::csv_header(TRIAL_COLUMNS, TRIAL_COLUMN_COUNT);

std::string schedule_name(int level_index) {
  return schedule_word(schedule_of_level(level_index + 1));
}

RuleStep rule_step(const std::vector<std::string>& level_rules, int index) {
  RuleStep step;
  if (index <= 0 || index >= static_cast<int>(level_rules.size())) {
    step.transition = "first";
    return step;
  }
  const auto at = static_cast<std::size_t>(index);
  step.previous_rule = level_rules[at - 1];
  step.transition = step.previous_rule == level_rules[at] ? "repeat" : "switch";
  while (step.run_position <= index &&
         level_rules[at - static_cast<std::size_t>(step.run_position)] == level_rules[at]) {
    ++step.run_position;
  }
  return step;
}

std::string trial_csv_row(const TrialRecordRow& r) {
  using C = TrialColumn;
  auto f = [](const std::string& text) { return SessionLogger::csv_field(text); };
  std::string options;
  for (std::size_t i = 0; i < r.options.size(); ++i) options += (i ? "|" : "") + r.options[i];
  std::array<std::string, TRIAL_COLUMN_COUNT> fields;
  fields[C::SessionStartedAt] = f(r.session_started_at);
  fields[C::TrialIndex] = std::to_string(r.trial_index);
  fields[C::Level] = std::to_string(r.level);
  fields[C::Trial] = std::to_string(r.trial);
  fields[C::Schedule] = f(r.schedule);
  fields[C::Rule] = f(r.rule);
  fields[C::PreviousRule] = f(r.step.previous_rule);
  fields[C::Transition] = f(r.step.transition);
  fields[C::RunPosition] = std::to_string(r.step.run_position);
  fields[C::Size] = f(r.size);
  fields[C::Color] = f(r.color);
  fields[C::Shape] = f(r.shape);
  fields[C::Options] = f(options);
  fields[C::CorrectOption] = f(r.correct_option);
  fields[C::ChosenOption] = f(r.chosen_option);
  fields[C::Correct] = r.correct ? "1" : "0";
  fields[C::RtMs] = std::to_string(r.rt_ms);
  fields[C::Input] = f(r.input);
  fields[C::FocusLost] = r.focus_lost ? "1" : "0";
  fields[C::Platform] = f(r.platform);
  fields[C::SessionId] = f(r.session_id);
  return csv_line(fields);
}

std::filesystem::path TrialRecorder::file_path() const {
  return log_.log_dir() / TRIALS_FILE_NAME;
}

void TrialRecorder::record(const LevelManager& levels, const AnswerFacts& facts) {
  const int index = levels.current_trial_index();
  const auto& trials = levels.trials();
  if (index < 0 || index >= static_cast<int>(trials.size())) return;
  const auto place = numbering_.next(log_);
  if (!place) return;
  const SwitchTrial& trial = trials[static_cast<std::size_t>(index)];
  std::vector<std::string> rules;
  for (const SwitchTrial& t : trials) rules.push_back(t.rule);

  TrialRecordRow row;
  row.session_started_at = place->session_started_at;
  row.trial_index = place->trial_index;
  row.level = levels.current_level() + 1;
  row.trial = index + 1;
  row.schedule = schedule_name(levels.current_level());
  row.rule = trial.rule;
  row.step = rule_step(rules, index);
  row.size = trial.item.size;
  row.color = trial.item.color;
  row.shape = trial.item.shape;
  row.options = trial.options;
  row.correct_option = trial.answer;
  if (facts.chosen_index >= 0 && facts.chosen_index < static_cast<int>(trial.options.size())) {
    row.chosen_option = trial.options[static_cast<std::size_t>(facts.chosen_index)];
  }
  row.correct = facts.correct;
  row.rt_ms = facts.rt_ms;
  row.input = facts.input;
  row.focus_lost = facts.focus_lost;
  row.platform = platform_identifier();
  row.session_id = place->session_id;
  log_.append(file_path(), TRIAL_HEADER, trial_csv_row(row));
}

}  // namespace dual_task
