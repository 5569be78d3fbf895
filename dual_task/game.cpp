#include "game.h"

#include "progress_report.h"

namespace dual_task {

Game::Game(EngineOptions options)
    : ChoiceGame(settings(), std::move(options)), trial_recorder(*session_logger) {}

void Game::_on_trial_answered(const AnswerFacts& facts) {
  // Other content (a test's own level manager) has no rules to record.
  const auto* levels = dynamic_cast<const LevelManager*>(level_manager.get());
  if (!levels) return;
  try {
    trial_recorder.record(*levels, facts);
  } catch (const SessionLogError& e) {
    // Play goes on; the row waits and is reported at the end if it is never written.
    session_log_error = e.what();
  }
}

void Game::_on_session_finished() {
  // The page makes the report from the files when it shows it; nothing would read a copy here.
  if (web) return;
  // The report is rebuilt from the files, so sessions of earlier runs count too. A report that
  // cannot be written loses no record: the CSV files hold everything it shows.
  try {
    write_progress_report(session_logger->log_dir());
    report_error.reset();
  } catch (const std::exception& e) {
    report_error = e.what();
  }
}

}  // namespace dual_task
