#include "dual_task/game.h"

#include "dual_task/report/progress_report.h"

namespace dual_task {

GameSettings game_settings() {
  GameSettings s;
  s.CAPTION = GAME_TITLE;
  s.SESSION_NAME = GAME_KEY;
  s.OPTION_COLUMNS = 2;
  s.screen = screen_settings();
  s.COLORS = COLORS;
  s.FPS = FPS;
  s.FEEDBACK_DURATION = FEEDBACK_DURATION;
  return s;
}

namespace {
EngineOptions with_own_content(EngineOptions options) {
  if (!options.make_level_manager) {
    options.make_level_manager = [] { return std::make_unique<LevelManager>(); };
  }
  return options;
}
}  // namespace

Game::Game(EngineOptions options)
    : ChoiceGame(game_settings(), game_texts(), with_own_content(std::move(options))),
      levels(dynamic_cast<LevelManager*>(&_content())),
      trial_recorder(_session_log()) {}

void Game::_on_trial_answered(const AnswerFacts& facts) {
  // Other content (a test's own level manager) has no rules to record.
  if (!levels) return;
  // Written on the record queue: play goes on, and a row that cannot be written waits and is
  // reported at the end if it is never written. A logger that writes here throws instead.
  try {
    trial_recorder.record(*levels, facts);
  } catch (const SessionLogError& e) {
    _note_record_error(e.what());
  }
}

void Game::_on_session_finished() {
  request_report();
}

void Game::request_report() {
  // The page makes the report from the files when it shows it; nothing would read a copy here.
  if (web()) return;
  // The report is rebuilt from the files, so sessions of earlier runs count too. It is asked for
  // once the record queue has tried the session's rows; the build only reads them, away from
  // this thread, so a long history never holds up the menu. A report that cannot be written
  // loses no record: the CSV files hold everything it shows.
  _collect_report_result();
  report_worker_.request(session_logger()->log_dir());
}

void Game::wait_for_report() {
  wait_for_records();  // the last rows tried, and the build they ask for requested
  report_worker_.wait();
  _collect_report_result();
}

void Game::_collect_report_result() {
  std::optional<std::string> error;
  if (report_worker_.take_result(error)) report_error = std::move(error);
}

}  // namespace dual_task
