#include "checkup/game.h"

#include "checkup/language.h"
#include "checkup/pictures.h"
#include "checkup/record_schema.h"

namespace checkup {

namespace {

// Calm neutrals, so that nothing on screen competes with the blue and the amber of the pictures.
constexpr dual_task::Palette CHECKUP_COLORS = [] {
  dual_task::Palette p;
  p.WHITE = {255, 255, 255};
  p.BLACK = {38, 42, 50};
  p.DARK_GRAY = {98, 104, 114};
  p.LIGHT_GRAY = {236, 238, 240};
  p.BACKGROUND = {246, 247, 245};
  p.PANEL = {232, 237, 235};
  p.PANEL_BORDER = {146, 160, 156};
  p.SUCCESS = {46, 140, 92};
  p.ERROR = {196, 72, 72};
  p.ACCENT = {0, 112, 122};
  p.HEADER = {52, 96, 104};
  p.SOFT_BLUE = {226, 236, 238};
  return p;
}();

dual_task::EngineOptions with_own_content(dual_task::EngineOptions options) {
  register_pictures();  // before the engine can ask for one
  if (!options.make_level_manager) {
    options.make_level_manager = [] { return std::make_unique<CheckupLevels>(); };
  }
  return options;
}

}  // namespace

dual_task::GameSettings checkup_settings() {
  dual_task::GameSettings s;
  s.CAPTION = CHECKUP_TITLE;
  s.SESSION_NAME = GAME_KEY;
  s.OPTION_COLUMNS = 2;
  s.COLORS = CHECKUP_COLORS;
  s.FPS = CHECKUP_FPS;
  s.FEEDBACK_DURATION = CHECKUP_FEEDBACK_FRAMES;
  s.BLANK_DURATION = CHECKUP_BLANK_FRAMES;
  s.ARROWS_ANSWER_BY_SIDE = true;
  // Every block opens with its own screen (what comes next, or the rest): that is the pause
  // between two blocks, one press, with no score of the block before it to read first.
  s.LEVEL_SUMMARY = false;
  // Room for a large object under its cue and two large options above the feedback line.
  s.BOARD_HEIGHT = 340;
  s.OPTION_HEIGHT_MAX = 250;
  return s;
}

CheckupGame::CheckupGame(dual_task::EngineOptions options)
    : ChoiceGame(checkup_settings(), checkup_texts(), with_own_content(std::move(options))),
      levels(dynamic_cast<CheckupLevels*>(&_content())),
      trial_recorder(_session_log()) {}

void CheckupGame::_on_trial_answered(const dual_task::AnswerFacts& facts) {
  if (!levels) return;
  try {
    trial_recorder.record(*levels, facts);
  } catch (const SessionLogError& e) {
    // Play goes on; the row waits and is reported at the end if it is never written.
    _note_record_error(e.what());
  }
}

}  // namespace checkup
