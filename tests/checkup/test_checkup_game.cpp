// The check-up played as a player would, on the dummy video driver: its pictures, its keys, its
// records, the figures its records give back, and its screens against their golden images.
#include <SDL_image.h>

#include <cmath>
#include <functional>
#include <map>

#include "checkup/game.h"
#include "checkup/language.h"
#include "checkup/measures.h"
#include "checkup/pictures.h"
#include "checkup/record_schema.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;
using checkup::CheckupGame;
using checkup::CheckupLevels;

namespace {

std::unique_ptr<CheckupGame> make_checkup(const fs::path& logs, unsigned seed = 41) {
  EngineOptions options;
  options.log_dir = logs;
  options.make_level_manager = [seed] {
    return std::make_unique<CheckupLevels>(std::mt19937(seed));
  };
  return std::make_unique<CheckupGame>(std::move(options));
}

// A key handed straight to the game with the timestamp given, as SDL stamps a real one.
void press_key(ChoiceGame& game, SDL_Keycode sym, Uint32 timestamp) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.timestamp = timestamp;
  game.handle_event(e);
}

// Runs the feedback and the empty board after it out without drawing.
void settle(ChoiceGame& game) {
  while (game.state() == GameState::Feedback || game.blank_timer() > 0) tick(game);
}

struct Rgba {
  int r, g, b, a;
};
Rgba at(SDL_Surface* s, int x, int y) {
  const Uint32 v = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
  return {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255),
          static_cast<int>(v & 255), static_cast<int>(v >> 24)};
}

}  // namespace

// Each picture is its shape in its colour, smooth at its edge, at small and large sizes alike.
TEST(CheckupPictures, EveryPictureIsItsShapeInItsColourAtEverySize) {
  using checkup::Colour;
  using checkup::Shape;
  for (const int size : {24, 110, 257}) {
    for (const Colour colour : {Colour::Blue, Colour::Amber}) {
      for (const Shape shape : {Shape::Circle, Shape::Star}) {
        SCOPED_TRACE(std::to_string(size) + " " + checkup::accessible_name({colour, shape}));
        SurfacePtr p = checkup::draw_picture({colour, shape}, size);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->w, size);
        ASSERT_EQ(p->h, size);
        const checkup::Rgb want = checkup::colour_rgb(colour);
        const Rgba centre = at(p.get(), size / 2, size / 2 + size / 20);
        EXPECT_EQ((std::array<int, 4>{centre.r, centre.g, centre.b, centre.a}),
                  (std::array<int, 4>{want.r, want.g, want.b, 255}));
        EXPECT_EQ(at(p.get(), 0, 0).a, 0);
        // Straight below the centre: inside the circle, between the star's two lower points.
        const int below = size / 2 + static_cast<int>(size * 0.36);
        EXPECT_EQ(at(p.get(), size / 2, below).a, shape == Shape::Circle ? 255 : 0);
        // Anti-aliased: along the middle row the edge passes through partly covered pixels.
        int partial = 0;
        for (int x = 0; x < size; ++x) {
          const int a = at(p.get(), x, size / 2).a;
          partial += a > 0 && a < 255;
        }
        EXPECT_GE(partial, 1);
      }
    }
  }
  EXPECT_FALSE(checkup::draw_picture({Colour::Blue, Shape::Star}, 4));
}

// The engine's picture path draws a registered picture at the size it asks for, and keeps it.
TEST(CheckupPictures, TheEngineDrawsThemAtTheSizeItAsks) {
  checkup::register_pictures();
  const std::string key = checkup::picture_key({checkup::Colour::Amber, checkup::Shape::Star});
  EXPECT_EQ(key, "checkup_amber_star");
  for (const int size : {60, 173}) {
    SDL_Surface* drawn = load_icon(key, size);
    ASSERT_TRUE(drawn) << size;
    EXPECT_EQ(drawn->w, size);
    EXPECT_EQ(load_icon(key, size), drawn);
  }
  EXPECT_TRUE(load_icon(checkup::cue_sign_key(checkup::Rule::Shape), 80));
  register_picture_painter("checkup_test_too_big", [](int size) {
    return checkup::draw_cue_sign(checkup::Rule::Colour, size + 1);
  });
  EXPECT_FALSE(load_icon("checkup_test_too_big", 50));
}

struct KeyCase {
  const char* name;
  bool arrows_answer;
  SDL_Keycode sym;
  bool answers;  // the question is answered at once
  int chosen;    // the option answered, or where the focus went
};

// With ARROWS_ANSWER_BY_SIDE ← and → answer their side at once and Space answers nothing; in the
// first game's way the arrows move the focus and Space answers the focused option.
TEST(CheckupKeys, ArrowsAnswerTheirSideOnlyWhereTheGameAsks) {
  const KeyCase cases[] = {
      {"left answers left", true, SDLK_LEFT, true, 0},
      {"right answers right", true, SDLK_RIGHT, true, 1},
      {"space answers nothing", true, SDLK_SPACE, false, 0},
      {"first game: right moves the focus", false, SDLK_RIGHT, false, 1},
      {"first game: left stays at the left", false, SDLK_LEFT, false, 0},
      {"first game: space answers the focused", false, SDLK_SPACE, true, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir logs;
    drain();
    GameSettings settings = checkup::checkup_settings();
    settings.ARROWS_ANSWER_BY_SIDE = c.arrows_answer;
    EngineOptions options;
    options.log_dir = logs.path();
    options.make_level_manager = [] { return std::make_unique<CheckupLevels>(std::mt19937(3)); };
    ChoiceGame game(settings, checkup::checkup_texts(), std::move(options));
    press_key(game, SDLK_SPACE, SDL_GetTicks());
    while (game.level_study_active()) press_key(game, SDLK_SPACE, SDL_GetTicks());
    frame(game);
    ASSERT_TRUE(game.options_shown());
    const int right_answer = correct_index(game);
    press_key(game, c.sym, *game.trial_shown_at_ms() + 700);
    if (c.answers) {
      EXPECT_EQ(game.state(), GameState::Feedback);
      EXPECT_EQ(game.total_score(), c.chosen == right_answer ? 1 : 0);
      EXPECT_EQ(game.total_trials(), 1);
    } else {
      EXPECT_TRUE(game.options_shown());
      EXPECT_EQ(game.total_trials(), 0);
      EXPECT_EQ(game.keyboard_focus_index(), c.chosen);
    }
  }
}

// A click or a touch on an option answers it at once, recorded with its kind of input.
TEST(CheckupKeys, AClickOrATouchOnAnOptionAnswersIt) {
  struct PressCase {
    const char* input;
    int option;
  };
  for (const PressCase& c : {PressCase{"mouse", 1}, PressCase{"touch", 0}}) {
    SCOPED_TRACE(c.input);
    TempDir logs;
    drain();
    auto game = make_checkup(logs.path());
    press_key(*game, SDLK_SPACE, SDL_GetTicks());
    while (game->level_study_active()) press_key(*game, SDLK_SPACE, SDL_GetTicks());
    frame(*game);
    ASSERT_TRUE(game->options_shown());
    const Rect r = game->option_rects()[static_cast<std::size_t>(c.option)];
    SDL_Event e{};
    const Uint32 at_ms = *game->trial_shown_at_ms() + 1100;
    if (std::string(c.input) == "mouse") {
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = r.centerx();
      e.button.y = r.centery();
      e.button.timestamp = at_ms;
    } else {
      e.type = SDL_FINGERDOWN;
      e.tfinger.touchId = 1;
      e.tfinger.x = static_cast<float>(r.centerx()) / static_cast<float>(game->screen()->w);
      e.tfinger.y = static_cast<float>(r.centery()) / static_cast<float>(game->screen()->h);
      e.tfinger.timestamp = at_ms;
    }
    game->handle_event(e);
    ASSERT_EQ(game->state(), GameState::Feedback);
    game->finish_session("stopped");
    const auto rows = read_records(*game, logs.path() / checkup::TRIALS_FILE_NAME);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][checkup::TrialColumn::ChosenSide], c.option == 0 ? "left" : "right");
    EXPECT_EQ(rows[1][checkup::TrialColumn::Input], c.input);
    EXPECT_EQ(rows[1][checkup::TrialColumn::RtMs], "1100");
  }
}

// An arrow on a study screen or during the feedback answers nothing.
TEST(CheckupKeys, ArrowsAnswerOnlyAShownQuestion) {
  TempDir logs;
  drain();
  auto game = make_checkup(logs.path());
  press_key(*game, SDLK_SPACE, SDL_GetTicks());
  ASSERT_TRUE(game->level_study_active());
  press_key(*game, SDLK_LEFT, SDL_GetTicks());
  EXPECT_TRUE(game->level_study_active());
  EXPECT_EQ(game->total_trials(), 0);
  while (game->level_study_active()) press_key(*game, SDLK_SPACE, SDL_GetTicks());
  frame(*game);
  press_key(*game, SDLK_RIGHT, *game->trial_shown_at_ms() + 500);
  ASSERT_EQ(game->state(), GameState::Feedback);
  press_key(*game, SDLK_LEFT, SDL_GetTicks());
  EXPECT_EQ(game->total_trials(), 1);
}

namespace {
// Frames from an answer until the next question shows, checking that the empty board between
// answers nothing and starts no time; `blank` gets the frames of the empty board.
int frames_to_next_question(ChoiceGame& game, int& blank) {
  int frames_away = 0;
  blank = 0;
  while (!game.options_shown() && frames_away < 500) {
    frame(game);
    ++frames_away;
    if (game.blank_timer() > 0) {
      ++blank;
      EXPECT_FALSE(game.trial_shown_at_ms().has_value());
      const int answered = game.total_trials();
      press_key(game, SDLK_RIGHT, SDL_GetTicks());  // answers nothing
      EXPECT_EQ(game.total_trials(), answered);
    }
  }
  return frames_away;
}
}  // namespace

// After every scored answer the same interval: the feedback's frames, then an empty board that
// no key answers, then the next question, whose time counts from its own first frame.
TEST(CheckupKeys, EveryAnswerIsFollowedByTheSameCalmInterval) {
  TempDir logs;
  drain();
  auto game = make_checkup(logs.path());
  press_key(*game, SDLK_SPACE, SDL_GetTicks());
  game->start_level(3);  // the first scored block
  ASSERT_TRUE(game->levels->current_question().scored);
  while (game->level_study_active()) press_key(*game, SDLK_SPACE, SDL_GetTicks());
  for (int answer = 0; answer < 3; ++answer) {
    SCOPED_TRACE(answer);
    frame(*game);
    ASSERT_TRUE(game->options_shown());
    press_key(*game, answer == 1 ? SDLK_RIGHT : SDLK_LEFT, *game->trial_shown_at_ms() + 600);
    ASSERT_EQ(game->state(), GameState::Feedback);
    EXPECT_TRUE(game->feedback_text() == "맞았습니다." || game->feedback_text() == "다른 쪽입니다.")
        << game->feedback_text();
    int blank_frames = 0;
    EXPECT_EQ(frames_to_next_question(*game, blank_frames),
              checkup::CHECKUP_FEEDBACK_FRAMES + checkup::CHECKUP_BLANK_FRAMES);
    EXPECT_EQ(blank_frames, checkup::CHECKUP_BLANK_FRAMES);
  }
}

// A practice answer's feedback says what the rule looks at, right or wrong, and stays long
// enough to be read before the same empty board.
TEST(CheckupKeys, PracticeFeedbackExplainsTheRule) {
  TempDir logs;
  drain();
  auto game = make_checkup(logs.path());
  press_key(*game, SDLK_SPACE, SDL_GetTicks());
  while (game->level_study_active()) press_key(*game, SDLK_SPACE, SDL_GetTicks());
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "wrong");
    frame(*game);
    const checkup::Question& q = game->levels->current_question();
    ASSERT_FALSE(q.scored);
    ASSERT_EQ(q.rule, checkup::Rule::Colour);
    const bool left = (q.correct == checkup::Side::Left) == right;
    press_key(*game, left ? SDLK_LEFT : SDLK_RIGHT, *game->trial_shown_at_ms() + 800);
    ASSERT_EQ(game->state(), GameState::Feedback);
    EXPECT_EQ(game->feedback_text(),
              right ? "맞았습니다. 색깔이 같은 쪽입니다." : "'색깔'이면 색깔이 같은 쪽입니다.");
    int blank_frames = 0;
    EXPECT_EQ(frames_to_next_question(*game, blank_frames),
              checkup::PRACTICE_FEEDBACK_FRAMES + checkup::CHECKUP_BLANK_FRAMES);
    EXPECT_EQ(blank_frames, checkup::CHECKUP_BLANK_FRAMES);
  }
}

namespace {

// A simulated player with known medians: single-rule, repeat and switch times set apart, a
// log-normal spread within each, and wrong answers at planned places.
constexpr double SINGLE_MS = 1000, MIXING_MS = 250, SWITCH_MS = 150;

struct Played {
  int right = 0, wrong = 0, questions = 0;
};

// Plays the whole check-up by ← and →, each answer `planned(question)` ms after its question's
// first frame; `wrong_at(n)` makes the n-th answer (from 1) the wrong side.
Played play_through(CheckupGame& game, const std::function<int(const checkup::Question&)>& planned,
                    const std::function<bool(int)>& wrong_at) {
  Played played;
  press_key(game, SDLK_SPACE, SDL_GetTicks());
  for (int guard = 0; guard < 2000 && game.state() != GameState::GameComplete; ++guard) {
    if (game.state() == GameState::LevelComplete || game.level_study_active()) {
      press_key(game, SDLK_SPACE, SDL_GetTicks());
      continue;
    }
    if (!game.options_shown()) {
      ADD_FAILURE() << "stuck in " << state_name(game.state());
      break;
    }
    tick(game);
    game.draw();  // the question's first frame: its time counts from here
    const checkup::Question& q = game.levels->current_question();
    ++played.questions;
    const bool wrong = wrong_at(played.questions);
    const bool left = (q.correct == checkup::Side::Left) != wrong;
    press_key(game, left ? SDLK_LEFT : SDLK_RIGHT,
              *game.trial_shown_at_ms() + static_cast<Uint32>(planned(q)));
    EXPECT_EQ(game.state(), GameState::Feedback);
    (wrong ? played.wrong : played.right) += 1;
    settle(game);
  }
  return played;
}

// The answers as the measures take them, read back from the trial file.
std::vector<checkup::AnswerRow> answer_rows(const std::vector<std::vector<std::string>>& csv) {
  using C = checkup::TrialColumn;
  std::vector<checkup::AnswerRow> rows;
  std::string last_block;
  bool last_wrong = false;
  for (std::size_t i = 1; i < csv.size(); ++i) {
    const auto& r = csv[i];
    checkup::AnswerRow a;
    a.kind = r[C::BlockKind] == "single" ? checkup::BlockKind::Single : checkup::BlockKind::Mixed;
    a.rule = r[C::Rule] == "color" ? checkup::Rule::Colour : checkup::Rule::Shape;
    a.transition = r[C::Transition] == "first"    ? checkup::Transition::First
                   : r[C::Transition] == "repeat" ? checkup::Transition::Repeat
                                                  : checkup::Transition::Switch;
    a.correct = r[C::Correct] == "1";
    a.rt_ms = std::stoi(r[C::RtMs]);
    a.first_of_block = r[C::FirstOfBlock] == "1";
    a.scored = r[C::Scored] == "1";
    a.after_error = r[C::Block] == last_block && last_wrong;
    last_block = r[C::Block];
    last_wrong = !a.correct;
    rows.push_back(a);
  }
  return rows;
}

}  // namespace

// A whole check-up with planned times: the records hold every answer in order with its facts,
// one session row counts them, and the figures from the records give the planned costs back.
TEST(CheckupPlayed, TheRecordsGiveThePlannedCostsBack) {
  TempDir logs;
  drain();
  auto game = make_checkup(logs.path());
  const checkup::CheckupPlan& plan = game->levels->plan();
  checkup::Draws noise(2031);
  auto gaussian = [&] {
    const double u1 = (noise.next() >> 11) * 0x1.0p-53 + 0x1.0p-54;
    const double u2 = (noise.next() >> 11) * 0x1.0p-53;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.14159265358979 * u2);
  };
  std::vector<int> planned_ms;  // in the order asked, one per question
  auto planned = [&](const checkup::Question& q) {
    double median = SINGLE_MS;
    if (q.kind == checkup::BlockKind::Mixed) {
      median += MIXING_MS + (q.transition == checkup::Transition::Switch ? SWITCH_MS : 0);
    }
    planned_ms.push_back(static_cast<int>(std::lround(median * std::exp(0.12 * gaussian()))));
    return planned_ms.back();
  };
  auto wrong_at = [](int n) { return n % 19 == 0; };
  const Played played = play_through(*game, planned, wrong_at);
  ASSERT_EQ(game->state(), GameState::GameComplete);
  ASSERT_EQ(played.questions, static_cast<int>(plan.questions.size()));
  ASSERT_EQ(planned_ms.size(), plan.questions.size());

  // The session file: one completed row with the answers counted.
  const auto sessions = read_records(*game, logs.path() / "velmora_41_rule_checkup_sessions.csv");
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[1][SessionColumn::Game], "velmora_41_rule_checkup");
  EXPECT_EQ(sessions[1][SessionColumn::Status], "completed");
  EXPECT_EQ(sessions[1][SessionColumn::CorrectActions], std::to_string(played.right));
  EXPECT_EQ(sessions[1][SessionColumn::WrongActions], std::to_string(played.wrong));

  // The trial file: its columns, then one row per question in the plan's order.
  using C = checkup::TrialColumn;
  const auto csv = read_csv(logs.path() / checkup::TRIALS_FILE_NAME);
  ASSERT_EQ(csv.size(), plan.questions.size() + 1);
  EXPECT_EQ(csv[0], std::vector<std::string>(std::begin(checkup::TRIAL_COLUMNS),
                                             std::end(checkup::TRIAL_COLUMNS)));
  std::map<std::string, int> inputs;
  for (std::size_t i = 0; i < plan.questions.size(); ++i) {
    const checkup::Question& q = plan.questions[i];
    const auto& r = csv[i + 1];
    SCOPED_TRACE("row " + std::to_string(i + 1));
    ASSERT_EQ(r.size(), checkup::TRIAL_COLUMN_COUNT);
    EXPECT_EQ(r[C::SessionStartedAt], sessions[1][SessionColumn::StartedAt]);
    EXPECT_EQ(r[C::TrialIndex], std::to_string(i + 1));
    EXPECT_EQ(r[C::Block], std::to_string(q.block + 1));
    EXPECT_EQ(r[C::BlockKind], checkup::block_kind_word(q.kind));
    EXPECT_EQ(r[C::Rule], checkup::rule_key(q.rule));
    EXPECT_EQ(r[C::Transition], checkup::transition_word(q.transition));
    EXPECT_EQ(r[C::FirstOfBlock], q.first_of_block ? "1" : "0");
    EXPECT_EQ(r[C::Scored], q.scored ? "1" : "0");
    EXPECT_EQ(r[C::ObjectColor], checkup::colour_name(q.object.colour));
    EXPECT_EQ(r[C::ObjectShape], checkup::shape_name(q.object.shape));
    EXPECT_EQ(r[C::LeftOption], checkup::accessible_name(plan.options[0]));
    EXPECT_EQ(r[C::RightOption], checkup::accessible_name(plan.options[1]));
    EXPECT_EQ(r[C::CorrectSide], checkup::side_word(q.correct));
    const bool wrong = wrong_at(static_cast<int>(i) + 1);
    EXPECT_EQ(r[C::Correct], wrong ? "0" : "1");
    EXPECT_EQ(r[C::ChosenSide] == r[C::CorrectSide], !wrong);
    EXPECT_EQ(r[C::RtMs], std::to_string(planned_ms[i]));
    EXPECT_EQ(r[C::FocusLost], "0");
    EXPECT_EQ(r[C::Platform], "linux");
    EXPECT_EQ(r[C::SessionId].rfind(r[C::SessionStartedAt] + ".", 0), 0u);
    EXPECT_EQ(r[C::SessionId], csv[1][C::SessionId]);
    ++inputs[r[C::Input]];
  }
  EXPECT_EQ(inputs, (std::map<std::string, int>{{"key", played.questions}}));

  const checkup::CheckupFigures figures = checkup::checkup_figures(answer_rows(csv));
  ASSERT_TRUE(figures.mixing.cost_ms && figures.mixing.range);
  ASSERT_TRUE(figures.switch_cost.cost_ms && figures.switch_cost.range);
  EXPECT_LE(figures.mixing.range->low, MIXING_MS);
  EXPECT_GE(figures.mixing.range->high, MIXING_MS);
  EXPECT_LE(figures.switch_cost.range->low, SWITCH_MS);
  EXPECT_GE(figures.switch_cost.range->high, SWITCH_MS);
  // The ranges are narrow enough to tell the two costs and no cost apart.
  EXPECT_GT(figures.mixing.range->low, 0);
  EXPECT_GT(figures.switch_cost.range->low, 0);
  EXPECT_LT(figures.switch_cost.range->high, MIXING_MS);
  const auto usual = [&](checkup::Condition c) {
    return *figures.conditions[static_cast<std::size_t>(c)].usual_ms;
  };
  EXPECT_NEAR(usual(checkup::Condition::Single), SINGLE_MS, 40);
  EXPECT_NEAR(usual(checkup::Condition::Repeat), SINGLE_MS + MIXING_MS, 50);
  EXPECT_NEAR(usual(checkup::Condition::Switch), SINGLE_MS + MIXING_MS + SWITCH_MS, 50);
  ASSERT_TRUE(figures.accuracy);
  int scored = 0, scored_right = 0;
  for (std::size_t i = 0; i < plan.questions.size(); ++i) {
    if (!plan.questions[i].scored) continue;
    ++scored;
    scored_right += !wrong_at(static_cast<int>(i) + 1);
  }
  EXPECT_EQ(figures.answered, scored);
  EXPECT_EQ(figures.correct, scored_right);
}

// The record hardening holds for the check-up's file too: a trial file that cannot be written
// leaves play and the session row alone, its rows wait, and they land in order once it can be.
TEST(CheckupPlayed, AnUnwritableTrialFileLosesNoRow) {
  TempDir logs;
  drain();
  auto game = make_checkup(logs.path());
  const fs::path trials = logs.path() / checkup::TRIALS_FILE_NAME;
  fs::create_directories(trials);  // a folder where the file should be
  press_key(*game, SDLK_SPACE, SDL_GetTicks());
  while (game->level_study_active()) press_key(*game, SDLK_SPACE, SDL_GetTicks());
  std::vector<std::string> sides;
  for (int i = 0; i < 3; ++i) {
    frame(*game);
    ASSERT_TRUE(game->options_shown());
    press_key(*game, i == 1 ? SDLK_RIGHT : SDLK_LEFT, *game->trial_shown_at_ms() + 900);
    EXPECT_EQ(game->state(), GameState::Feedback);
    sides.push_back(i == 1 ? "right" : "left");
    settle(*game);
  }
  game->wait_for_records();  // the rows are tried on a thread of their own
  EXPECT_TRUE(game->session_log_error().has_value());
  EXPECT_EQ(game->record_account().pending.size(), 3u);
  game->finish_session("stopped");
  const auto sessions = read_records(*game, logs.path() / "velmora_41_rule_checkup_sessions.csv");
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[1][SessionColumn::Status], "stopped");

  fs::remove(trials);
  game->settle_records();  // the writer is this thread's from here on
  EXPECT_TRUE(game->retry_waiting_records());
  const auto rows = read_csv(trials);
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][checkup::TrialColumn::TrialIndex], std::to_string(i));
    EXPECT_EQ(rows[i][checkup::TrialColumn::ChosenSide], sides[i - 1]);
    EXPECT_EQ(rows[i][checkup::TrialColumn::RtMs], "900");
  }
}
