#include "game.h"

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

void Game::_on_session_finished() {}

}  // namespace dual_task
