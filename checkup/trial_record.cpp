#include "trial_record.h"

#include <array>

#include "dual_task/trial_record.h"
#include "platform/platform_utils.h"

namespace checkup {

const std::string TRIAL_HEADER = SessionLogger::csv_header(TRIAL_COLUMNS, TRIAL_COLUMN_COUNT);

std::string trial_csv_row(const TrialRecordRow& r) {
  using C = TrialColumn;
  auto f = [](const std::string& text) { return SessionLogger::csv_field(text); };
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  const Question& q = r.question;
  std::array<std::string, TRIAL_COLUMN_COUNT> fields;
  fields[C::SessionStartedAt] = f(r.session_started_at);
  fields[C::TrialIndex] = std::to_string(r.trial_index);
  fields[C::Block] = std::to_string(r.block);
  fields[C::BlockKind] = block_kind_word(q.kind);
  fields[C::Rule] = rule_key(q.rule);
  fields[C::Transition] = transition_word(q.transition);
  fields[C::FirstOfBlock] = flag(q.first_of_block);
  fields[C::Scored] = flag(q.scored);
  fields[C::ObjectColor] = f(colour_name(q.object.colour));
  fields[C::ObjectShape] = f(shape_name(q.object.shape));
  fields[C::LeftOption] = f(accessible_name(q.options[0]));
  fields[C::RightOption] = f(accessible_name(q.options[1]));
  fields[C::CorrectSide] = side_word(q.correct);
  fields[C::ChosenSide] = f(r.chosen_side);
  fields[C::Correct] = flag(r.correct);
  fields[C::RtMs] = std::to_string(r.rt_ms);
  fields[C::Input] = f(r.input);
  fields[C::FocusLost] = flag(r.focus_lost);
  fields[C::Platform] = f(r.platform);
  fields[C::SessionId] = f(r.session_id);
  std::string line = fields[0];
  for (std::size_t i = 1; i < fields.size(); ++i) line += "," + fields[i];
  return line + "\r\n";
}

std::filesystem::path TrialRecorder::file_path() const {
  return log_.log_dir() / TRIALS_FILE_NAME;
}

void TrialRecorder::record(const CheckupLevels& levels, const dual_task::AnswerFacts& facts) {
  const auto started = log_.started_at();
  if (!log_.active() || !started) return;
  if (session_ != log_.session_number()) {  // a new session numbers its questions from 1
    session_ = log_.session_number();
    // The session key of the family's records, so rows of both games join their sessions alike.
    session_id_ = dual_task::session_key(*started, dual_task::process_tag(), session_);
    trial_index_ = 0;
  }
  TrialRecordRow row;
  row.session_started_at = SessionLogger::format_time(*started);
  row.trial_index = ++trial_index_;
  row.block = levels.current_level() + 1;
  row.question = levels.current_question();
  if (facts.chosen_index == 0 || facts.chosen_index == 1) {
    row.chosen_side = side_word(facts.chosen_index == 0 ? Side::Left : Side::Right);
  }
  row.correct = facts.correct;
  row.rt_ms = facts.rt_ms;
  row.input = facts.input;
  row.focus_lost = facts.focus_lost;
  row.platform = dual_task::platform_identifier();
  row.session_id = session_id_;
  log_.append(file_path(), TRIAL_HEADER, trial_csv_row(row));
}

}  // namespace checkup
