// The contract between the choice engine and a game: the game's settings, the trials, study
// screens and the level manager that generates and judges them. A game's texts come with it as a
// TextCatalogue.
#pragma once

#include <string>
#include <vector>

#include "ui_kit/family_texts.h"
#include "ui_kit/screen_style.h"

namespace dual_task {

// The six states every game of the family moves through.
enum class GameState { Menu, Playing, Feedback, LevelComplete, GameComplete, License };

// The state's name ("menu", "playing", ...), as the page bridge and the records name it.
const std::string& state_name(GameState state);

// What a game sets for itself, given to the engine's constructor so that construction already
// uses the game's values: the three class-level settings (with the family's defaults), the
// logical screen and its font sizes, the palette and the frame timing.
struct GameSettings {
  std::string CAPTION = family_text("caption");
  std::string SESSION_NAME = "choice_game";
  int OPTION_COLUMNS = 2;
  ScreenSettings screen;
  Palette COLORS;
  int FPS = 60;
  // Frames the feedback line stays after an answer; the browser build caps it at FPS.
  int FEEDBACK_DURATION = 60;
  // ← and → answer the leftmost and the rightmost option at once instead of moving the focus, so
  // a timed answer never includes moving a focus (a game of two options side by side). No option
  // then shows a focus, and Space or Return answers none.
  bool ARROWS_ANSWER_BY_SIDE = false;
  // Frames of an empty board after the feedback, before the next question of a level shows: the
  // new question then appears as a change even when its picture equals the last one.
  int BLANK_DURATION = 0;
  // The board's height and the tallest an option button grows: picture games take more room.
  int BOARD_HEIGHT = 280;
  int OPTION_HEIGHT_MAX = 126;
  // A level's summary screen after its last answer, which a press leaves for the next level. A
  // game whose every level opens with its own study screens can go without it: those screens
  // are then the one pause between two levels. The last level ends in the game's summary always.
  bool LEVEL_SUMMARY = true;
};

// One question. The optional presentation fields are empty when unused.
struct Trial {
  std::string prompt;
  std::vector<std::string> options;
  int correct_index = 0;
  std::string image;                       // picture prompt under assets/icons
  std::string study_text;                  // line acknowledged before the options show
  std::vector<std::string> option_images;  // picture options, one per option
  // A word above a picture prompt saying what counts (with its own sign, a picture under
  // assets/icons, at its left); shown only with a picture prompt.
  std::string cue = {};
  std::string cue_image = {};
  // This question's own feedback in place of the catalogue's "correct" and "wrong", and its length
  // in frames (0: FEEDBACK_DURATION): practice that explains the answer.
  std::string correct_feedback = {};
  std::string wrong_feedback = {};
  int feedback_frames = 0;
};

struct StudyScreen {
  std::string title;
  std::string image;
  std::vector<std::string> lines;
};

struct LevelInfo {
  int level = 1;
  int question = 1;
  int total_questions = 0;
  int score = 0;
};

// What the engine needs of a game's content.
class LevelManagerBase {
 public:
  virtual ~LevelManagerBase() = default;
  virtual void start_level(int level_index) = 0;
  virtual const Trial& get_current_trial() const = 0;
  virtual bool check_answer(int option_index) = 0;
  virtual bool next_trial() = 0;
  virtual bool is_last_level() const = 0;
  virtual void next_level() = 0;
  virtual LevelInfo get_level_info() const = 0;
  virtual int current_level() const = 0;
  // Study screens of the level just started; none by default.
  virtual std::vector<StudyScreen> study_screens() const { return {}; }
};

}  // namespace dual_task
