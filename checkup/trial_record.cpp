/*
 * Turns one answered question into a CSV line and hands it to the session logger for appending.
 * TrialRecorder::record gathers the row from the session numbering, the levels and the answer
 * facts; trial_csv_row only formats it. The levels must still stand on the answered question when
 * record runs, since block and question are read from them then.
 */
#include "checkup/trial_record.h"

#include <array>

#include "platform/platform_utils.h"

namespace checkup {

const std::string TRIAL_HEADER = SessionLogger::csv_header(TRIAL_COLUMNS, TRIAL_COLUMN_COUNT);

std::string trial_csv_row(const TrialRecordRow& r) {
  using C = TrialColumn;
  // Escapes free text. The block kind, rule, transition and correct side words skip it, so they
  // must hold no comma, quote or line break.
  auto f = [](const std::string& text) { return SessionLogger::csv_field(text); };
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  const Question& q = r.question;
  // Filled by column, so the order of the assignments does not matter; a column added to the
  // schema but not set here goes out as an empty field.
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
  return dual_task::csv_line(fields);
}

std::filesystem::path TrialRecorder::file_path() const {
  return log_.log_dir() / TRIALS_FILE_NAME;
}

void TrialRecorder::record(const CheckupLevels& levels, const dual_task::AnswerFacts& facts) {
  const auto place = numbering_.next(log_);
  if (!place) return;
  TrialRecordRow row;
  row.session_started_at = place->session_started_at;
  row.trial_index = place->trial_index;
  row.block = levels.current_level() + 1;
  row.question = levels.current_question();
  // With an index other than 0 or 1 chosen_side stays empty, and the row is still written.
  if (facts.chosen_index == 0 || facts.chosen_index == 1) {
    row.chosen_side = side_word(facts.chosen_index == 0 ? Side::Left : Side::Right);
  }
  row.correct = facts.correct;
  row.rt_ms = facts.rt_ms;
  row.input = facts.input;
  row.focus_lost = facts.focus_lost;
  row.platform = dual_task::platform_identifier();
  row.session_id = place->session_id;
  log_.append(file_path(), TRIAL_HEADER, trial_csv_row(row));
}

}  // namespace checkup
