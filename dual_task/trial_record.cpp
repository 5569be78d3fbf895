#include "dual_task/trial_record.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <random>

#include "dual_task/constants.h"
#include "platform/platform_utils.h"

namespace dual_task {

const std::string TRIAL_HEADER = SessionLogger::csv_header(TRIAL_COLUMNS, TRIAL_COLUMN_COUNT);

std::string utc_offset_text(std::time_t t) {
  const std::tm local = local_calendar_time(t);
  const long long local_seconds =
      days_from_civil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
          86400 +
      local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  const long long minutes = (local_seconds - static_cast<long long>(t)) / 60;
  const long long size = minutes < 0 ? -minutes : minutes;
  char text[8];
  std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+',
                static_cast<int>(size / 60 % 100), static_cast<int>(size % 60));
  return text;
}

std::string session_key(SessionLogger::TimePoint started_at, const std::string& tag,
                        std::uint64_t session_number) {
  const auto since_epoch = started_at.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms.count()));
  const auto t = static_cast<std::time_t>(seconds.count());
  return SessionLogger::format_time(started_at) + fraction + utc_offset_text(t) + "-" +
         std::to_string(session_number) + "-" + tag;
}

const std::string& process_tag() {
  static const std::string tag = [] {
    std::uint32_t value = 0;
    try {
      value = std::random_device()();
    } catch (const std::exception&) {
      // No system random source: the clock still tells two processes apart in practice.
      value = static_cast<std::uint32_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value));
    return std::string(text);
  }();
  return tag;
}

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
  std::string line = fields[0];
  for (std::size_t i = 1; i < fields.size(); ++i) line += "," + fields[i];
  return line + "\r\n";
}

std::filesystem::path TrialRecorder::file_path() const {
  return log_.log_dir() / TRIALS_FILE_NAME;
}

void TrialRecorder::record(const LevelManager& levels, const AnswerFacts& facts) {
  const auto started = log_.started_at();
  if (!log_.active() || !started) return;
  if (session_ != log_.session_number()) {  // a new session numbers its questions from 1
    session_ = log_.session_number();
    session_id_ = session_key(*started, process_tag(), session_);
    trial_index_ = 0;
  }
  const int index = levels.current_trial_index();
  const auto& trials = levels.trials();
  if (index < 0 || index >= static_cast<int>(trials.size())) return;
  const SwitchTrial& trial = trials[static_cast<std::size_t>(index)];
  std::vector<std::string> rules;
  for (const SwitchTrial& t : trials) rules.push_back(t.rule);

  TrialRecordRow row;
  row.session_started_at = SessionLogger::format_time(*started);
  row.trial_index = ++trial_index_;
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
  row.session_id = session_id_;
  log_.append(file_path(), TRIAL_HEADER, trial_csv_row(row));
}

}  // namespace dual_task
