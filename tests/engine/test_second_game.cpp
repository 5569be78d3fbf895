// A game of the family other than this one, on the engine alone: its own settings, texts and
// content reach every place the engine uses them, construction included.
#include <cstring>
#include <stdexcept>

#include "page_bridge/web_dom_overlay.h"
#include "study_fixture.h"

using namespace dual_task;
using namespace test_support;

namespace {

GameSettings other_settings() {
  GameSettings s;
  s.CAPTION = "두 번째 게임";
  s.SESSION_NAME = "second_game";
  s.OPTION_COLUMNS = 3;
  s.screen = {1200, 860, 60, 44, 30};
  s.COLORS = COLORS;
  s.COLORS.BACKGROUND = {10, 20, 30};
  s.COLORS.SUCCESS = {1, 2, 3};
  s.FPS = 60;
  s.FEEDBACK_DURATION = 30;
  return s;
}

TextCatalogue other_texts() {
  return {"둘째",
          "다른 게임입니다.",
          "안내\n",
          {{"correct", "좋아요."},
           {"wrong", "아니에요."},
           // Its own words for two of the family's keys.
           {"level_score_line", "맞힌 수 {}개 (모두 {}개)"},
           {"dialog_next_button", "계속"}}};
}

std::unique_ptr<ChoiceGame> make_other(const fs::path& logs) {
  EngineOptions options;
  options.log_dir = logs;
  options.make_level_manager = [] {
    auto content = std::make_unique<StudyContent>();
    content->trials = {{"셋 중 하나", {"가", "나", "다"}, 1, "", "", {}}};
    return content;
  };
  return std::make_unique<ChoiceGame>(other_settings(), other_texts(), std::move(options));
}

Color pixel(SDL_Surface* s, int x, int y) {
  Uint8 r = 0, g = 0, b = 0;
  SDL_LockSurface(s);
  const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
  Uint32 value = 0;
  std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return {r, g, b};
}

}  // namespace

TEST(SecondGame, ItsSettingsShapeTheWindowTheScreenAndTheLayout) {
  TempDir logs;
  drain();
  auto game = make_other(logs.path());
  EXPECT_STREQ(SDL_GetWindowTitle(game->window()), "두 번째 게임");
  EXPECT_EQ(game->screen()->w, 1200);
  EXPECT_EQ(game->screen()->h, 860);
  EXPECT_EQ(game->ui_renderer()->settings.FONT_SIZE_MEDIUM, 44);
  EXPECT_EQ(game->language_manager()->get_title(), "둘째");
  EXPECT_EQ(game->feedback_color(), (Color{1, 2, 3}));
  frame(*game);
  EXPECT_EQ(pixel(game->screen(), 0, 0), (Color{10, 20, 30}));

  key(SDLK_SPACE);
  frame(*game);
  ASSERT_EQ(game->state(), GameState::Playing);
  // Three columns: the three options share one row, each a third of the board less the gaps.
  ASSERT_EQ(game->option_rects().size(), 3u);
  const int board_w = 1120, button_w = (board_w - 2 * 24) / 3;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(game->option_rects()[i], (Rect{40 + i * (button_w + 24), 436, button_w, 126})) << i;
  }
}

TEST(SecondGame, AnswersUseItsTextsItsTimingAndItsRecordFile) {
  TempDir logs;
  drain();
  auto game = make_other(logs.path());
  key(SDLK_SPACE);
  frame(*game);
  game->focus_option(1);
  key(SDLK_SPACE);
  frame(*game);
  ASSERT_EQ(game->state(), GameState::Feedback);
  EXPECT_EQ(game->feedback_text(), "좋아요.");
  EXPECT_EQ(game->feedback_color(), (Color{1, 2, 3}));
  // The feedback started at 30 and this frame's update took one.
  EXPECT_EQ(game->feedback_timer(), 29);
  frames(*game, 29);
  EXPECT_EQ(game->state(), GameState::LevelComplete);
  game->finish_session("stopped");
  const auto rows = read_records(*game, logs.path() / "second_game_sessions.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][1], "stopped");
}

// Where the game gives its own words for the family's keys, its summary and its browser dialog
// show them; where it does not, the family's.
TEST(SecondGame, ItsWordsWinOverTheFamilysInTheSummaryAndTheDialogs) {
  TempDir logs;
  drain();
  auto game = make_other(logs.path());
  key(SDLK_SPACE);
  frame(*game);
  game->focus_option(1);
  key(SDLK_SPACE);
  frame(*game);
  frames(*game, 30);
  ASSERT_EQ(game->state(), GameState::LevelComplete);
  EXPECT_EQ(game->summary_lines(), (std::vector<std::string>{"맞힌 수 1개 (모두 1개)"}));
  const DialogRecord level = _capture_level_complete(*game, game->summary_lines(), false);
  EXPECT_EQ(level.primaryLabel, "계속");
  EXPECT_EQ(level.secondaryLabel, "메인으로");
  EXPECT_EQ(level.modalTitle, "단계를 마쳤습니다");
  EXPECT_EQ(_capture_license(*game).primaryLabel, "메인으로");
  game->finish_session("stopped");
}

TEST(SecondGame, AGameWithoutContentIsRefused) {
  EngineOptions options;
  options.log_dir = fs::temp_directory_path();
  EXPECT_THROW(ChoiceGame(other_settings(), other_texts(), std::move(options)),
               std::invalid_argument);
  EngineOptions empty;
  empty.log_dir = fs::temp_directory_path();
  empty.make_level_manager = [] { return std::unique_ptr<LevelManagerBase>(); };
  EXPECT_THROW(ChoiceGame(other_settings(), other_texts(), std::move(empty)),
               std::invalid_argument);
}
