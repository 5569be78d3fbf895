// This game's place in the family: its caption, session name and option columns, and the
// per-trial record it keeps beside the session file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/choice_engine.h"
#include "dual_task/constants.h"
#include "dual_task/language.h"
#include "dual_task/levels.h"
#include "dual_task/record_schema.h"
#include "dual_task/report/report_worker.h"
#include "dual_task/trial_record.h"

namespace dual_task {

// This game's settings as the engine takes them, with the logical screen as it stands now.
GameSettings game_settings();

class Game : public ChoiceGame {
 public:
  // Plays this game's own content unless `options` gives other content.
  explicit Game(EngineOptions options = {});

  // The content as this game's LevelManager, which the trial record reads; null for other
  // content (a test's own).
  LevelManager* const levels;

  TrialRecorder trial_recorder;
  // Why the progress report could not be rewritten, as far as the builds finished so far tell.
  std::optional<std::string> report_error;

  // Asks for the progress report to be rebuilt from the files (the desktop only).
  void request_report();
  // Waits for the records asked for so far and for the report they ask for, so that the page on
  // disk shows every finished session and report_error tells how its build went.
  void wait_for_report();

 protected:
  void _on_trial_answered(const AnswerFacts& facts) override;
  void _on_session_finished() override;

 private:
  // Takes the outcome of any build finished since the last look into report_error.
  void _collect_report_result();

  ReportWorker report_worker_;
};

}  // namespace dual_task
