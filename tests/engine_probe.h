// The tests' and benchmarks' one way inside the choice engine: the collaborators a test stands
// in for or makes fail on purpose, and situations that play would take long to reach. All else
// a test reaches through the engine's operations (events, the clock, the page's commands) and
// its read-only queries.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/choice_engine.h"

namespace dual_task {

class EngineProbe {
 public:
  // The session logger, to put a sink of the test's own between it and the record queue.
  static SessionLogger& session_logger(ChoiceGame& game) { return *game.session_logger_; }
  // The record queue, for a sink that hands rows on to it.
  static RecordQueue& record_queue(ChoiceGame& game) { return *game.record_queue_; }
  // The renderer, to draw one of its parts alone on the game's screen.
  static UIRenderer& ui_renderer(ChoiceGame& game) { return *game.ui_renderer_; }
  // The board and option buttons laid out for `option_count` options, as preparing a question
  // with that many does.
  static void layout(ChoiceGame& game, int option_count) { game._layout(option_count); }
  // The feedback line stays up for as long as a benchmark runs.
  static void hold_feedback(ChoiceGame& game) { game.feedback_timer_ = 1 << 30; }
  // A level summary with these lines, as the end of a level shows it.
  static void show_level_summary(ChoiceGame& game, std::vector<std::string> lines) {
    game.summary_lines_ = std::move(lines);
    game.state_ = GameState::LevelComplete;
  }
  // The game summary with these totals, as the end of the last level shows it.
  static void show_game_summary(ChoiceGame& game, int score, int trials) {
    game.total_score_ = score;
    game.total_trials_ = trials;
    game.state_ = GameState::GameComplete;
  }
};

}  // namespace dual_task
