// Study screens, study lines and picture trials, with a small content fixture of the tests' own
// and pictures the tests write.
#include <SDL_image.h>

#include <array>

#include "fake_page.h"
#include "study_fixture.h"
#include "test_support.h"
#include "page_bridge/web_dom_overlay.h"

using namespace dual_task;
using namespace test_support;

namespace {

Rect block_rect(const ContentBlock& block) {
  auto get = [&](const char* key) {
    for (const auto& [k, v] : block) {
      if (k == key) return std::get<int>(v);
    }
    return -1;
  };
  return {get("x"), get("y"), get("w"), get("h")};
}

template <typename T>
T entry(const ContentBlock& block, const std::string& key) {
  for (const auto& [k, v] : block) {
    if (k == key) return std::get<T>(v);
  }
  return T();
}

class StudyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_resource_base_dir(res.path().string());
    // The base directory holds no fonts: the system family serves.
  }
  void TearDown() override {
    set_resource_base_dir(GAME_DIR);
    set_screen_size(1440, 900);
  }
  std::unique_ptr<Game> make(StudyContent content, bool web = false) {
    EngineOptions options;
    options.web = web;
    options.page = &page;
    options.log_dir = logs.path();
    options.make_level_manager = [content] { return std::make_unique<StudyContent>(content); };
    auto game = std::make_unique<Game>(std::move(options));
    if (web) apply_web_dom_overlay(*game, "velmora_40");
    drain();
    return game;
  }
  static StudyContent content(std::vector<StudyScreen> screens = {}) {
    StudyContent c;
    c.screens = std::move(screens);
    c.trials = {Trial{"첫 문제", {"가", "나"}, 1, "", "", {}}};
    return c;
  }
  TempDir res, logs;
  FakePage page;
};

}  // namespace

TEST_F(StudyTest, StudyScreensComeFirstAndIgnoreArrowsAndAnswers) {
  auto game = make(content({{"하나", "", {"첫째 줄"}}, {"둘", "", {}}}), /*web=*/true);
  key(SDLK_SPACE);
  frame(*game);
  ASSERT_EQ(game->state(), GameState::Playing);
  EXPECT_TRUE(game->level_study_active());
  auto* overlay = overlay_of(*game);
  EXPECT_EQ(overlay->_nivra_overlay_capture.hud->right_lines, std::vector<std::string>{"1 / 2"});
  EXPECT_EQ(overlay->_nivra_overlay_capture.hud->center_line, "잠시 살펴보세요.");
  EXPECT_EQ(overlay->_nivra_overlay_capture.hud->left_lines, std::vector<std::string>{"단계 1"});
  key(SDLK_RIGHT);
  frame(*game);
  EXPECT_EQ(game->keyboard_focus_index(), 0);
  key(SDLK_RETURN);
  frame(*game);
  EXPECT_EQ(game->study_index(), 1);
  EXPECT_EQ(overlay->_nivra_overlay_capture.hud->right_lines, std::vector<std::string>{"2 / 2"});
  click(5, 5);  // a press anywhere moves on too, and answers nothing
  frame(*game);
  EXPECT_FALSE(game->level_study_active());
  EXPECT_EQ(game->total_trials(), 0);
  EXPECT_EQ(overlay->_nivra_overlay_capture.hud->center_line, "무엇을 묻는지 잘 보고 고르세요.");
  EXPECT_EQ(game->state(), GameState::Playing);
}

TEST_F(StudyTest, EscLeavesAStudyAndStopsTheSession) {
  auto game = make(content({{"하나", "", {}}}));
  key(SDLK_SPACE);
  frame(*game);
  key(SDLK_ESCAPE);
  frame(*game);
  EXPECT_EQ(game->state(), GameState::Menu);
  EXPECT_FALSE(game->session_active());
  EXPECT_EQ(read_records(*game, logs.path() / CSV_NAME).at(1).at(1), "stopped");
}

TEST_F(StudyTest, StudyScreenLayoutExamples) {
  struct Case {
    int w, h;
    std::size_t lines;
    int title_y, picture_top;
    std::vector<int> line_ys;
    int step, size;
  };
  const std::vector<Case> cases{
      {1440, 900, 3, 156, 244, {518, 600, 682}, 82, 49},
      {1440, 900, 4, 156, 244, {518, 582, 646, 710}, 64, 42},
      {1440, 900, 10, 156, 244, {518, 560, 602, 644, 686, 728, 770, 812, 854, 896}, 42, 34},
      {1100, 740, 4, 156, 230, {504, 539, 574, 609}, 35, 28},
  };
  write_png(res.path(), "study.png", 200, 260);
  for (const Case& c : cases) {
    set_screen_size(c.w, c.h);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < c.lines; ++i) lines.push_back("줄 " + std::to_string(i + 1));
    auto game = make(content({{"제목", "study.png", lines}}), /*web=*/true);
    key(SDLK_SPACE);
    frame(*game);
    const auto blocks = game->web_content_blocks();
    // The title, the picture (which the page draws too), the lines and the hint.
    ASSERT_EQ(blocks.size(), c.lines + 3) << c.w << " " << c.lines;
    const int board_x = (c.w - std::min(1120, c.w - 80)) / 2, board_w = std::min(1120, c.w - 80);
    const int text_line = static_cast<int>(screen_settings().FONT_SIZE_MEDIUM * 1.6);
    EXPECT_EQ(block_rect(blocks[0]), (Rect{board_x + 24, c.title_y, board_w - 48, text_line}));
    EXPECT_EQ(block_rect(blocks[1]), (Rect{board_x + board_w / 2 - 100, c.picture_top, 200, 260}));
    EXPECT_EQ(entry<std::string>(blocks[1], "image"), "study.png");
    EXPECT_EQ(entry<std::string>(blocks[1], "text"), "");
    for (std::size_t i = 0; i < c.lines; ++i) {
      EXPECT_EQ(block_rect(blocks[i + 2]), (Rect{board_x + 30, c.line_ys[i], board_w - 60, c.step}))
          << c.w << " line " << i;
      EXPECT_EQ(entry<int>(blocks[i + 2], "fontSize"), c.size);
    }
    const int board_bottom = 130 + c.h - 240;
    const int small_line = static_cast<int>(screen_settings().FONT_SIZE_SMALL * 1.8);
    EXPECT_EQ(block_rect(blocks.back()), (Rect{board_x, board_bottom + 16, board_w, small_line}));
    EXPECT_EQ(entry<int>(blocks.back(), "fontWeight"), 700);
    EXPECT_EQ(entry<std::string>(blocks.back(), "text"), "화면을 누르거나 스페이스를 누르세요.");
    // The picture, 260 high, sits centred under the title.
    const Rect picture = Rect{board_x + board_w / 2 - 100, c.picture_top, 200, 260};
    SDL_Surface* s = game->screen();
    Uint32 v = static_cast<Uint32*>(s->pixels)[(picture.y + 5) * s->pitch / 4 + picture.centerx()];
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    EXPECT_EQ(r, 200);
    v = static_cast<Uint32*>(s->pixels)[(picture.y - 2) * s->pitch / 4 + picture.centerx()];
    SDL_GetRGB(v, s->format, &r, &g, &b);
    EXPECT_EQ(r, 255);  // the white board just above the picture
  }
}

TEST_F(StudyTest, MissingPictureLeavesTheLayoutAsIfThereWereNone) {
  auto game = make(content({{"제목", "absent.png", {"하나", "둘"}}}), /*web=*/true);
  key(SDLK_SPACE);
  frame(*game);
  const auto blocks = game->web_content_blocks();
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(block_rect(blocks[1]).y, 156 + 78 + 10);
  EXPECT_EQ(block_rect(blocks[2]).y, 156 + 78 + 10 + 82);
}

TEST_F(StudyTest, StudyLineBeforeTheOptions) {
  StudyContent c = content();
  c.trials[0].study_text = "먼저 기억하세요";
  auto game = make(c, /*web=*/true);
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_TRUE(game->study_phase());
  const auto blocks = game->web_content_blocks();
  ASSERT_EQ(blocks.size(), 3u);  // prompt, study line, hint; no options yet
  EXPECT_EQ(block_rect(blocks[1]), (Rect{160, 436, 1120, 107}));
  EXPECT_EQ(entry<std::string>(blocks[1], "text"), "먼저 기억하세요");
  EXPECT_EQ(block_rect(blocks[2]), (Rect{160, 561, 1120, 61}));
  EXPECT_EQ(overlay_of(*game)->_nivra_overlay_capture.hud->center_line, "잠시 살펴보세요.");
  key(SDLK_LEFT);
  click(game->option_rects()[1].centerx(), game->option_rects()[1].centery());
  frame(*game);  // the press ends the study phase and answers nothing
  EXPECT_FALSE(game->study_phase());
  EXPECT_EQ(game->total_trials(), 0);
  EXPECT_EQ(game->keyboard_focus_index(), 0);
  EXPECT_EQ(game->web_content_blocks().size(), 3u);  // prompt and two options
  key(SDLK_RIGHT);
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->total_score(), 1);
}

TEST_F(StudyTest, PicturePromptAndPictureOptions) {
  write_png(res.path(), "prompt.png", 600, 300);
  write_png(res.path(), "a.png", 400, 400, {10, 120, 200});
  StudyContent c = content();
  c.trials[0].image = "prompt.png";
  c.trials[0].option_images = {"a.png", "missing.png"};
  auto desktop = make(c);
  key(SDLK_SPACE);
  frame(*desktop);
  // The prompt picture, scaled to 256 wide and 128 high, centred on the board.
  EXPECT_NE(_IMAGE_CACHE().find({"prompt.png", 256}), _IMAGE_CACHE().end());
  SDL_Surface* prompt = load_icon("prompt.png", 256);
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->w, 256);
  EXPECT_EQ(prompt->h, 128);
  // Picture options: scaled to min(w, h) - 16 of the button, the failed one shows its panel.
  const Rect r0 = desktop->option_rects()[0];
  SDL_Surface* option = load_icon("a.png", std::min(r0.w, r0.h) - 16);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->w, 110);
  SDL_Surface* s = desktop->screen();
  auto red_at = [&](int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b);
    return std::array<int, 3>{r, g, b};
  };
  EXPECT_EQ(red_at(640 + 128 - 2, 270 - 64 + 2), (std::array<int, 3>{200, 40, 40}));
  EXPECT_EQ(red_at(r0.centerx(), r0.centery()), (std::array<int, 3>{10, 120, 200}));
  const Rect r1 = desktop->option_rects()[1];
  EXPECT_EQ(red_at(r1.centerx(), r1.centery()), (std::array<int, 3>{255, 255, 255}));
  // Answering works as for text options.
  click(r0.centerx(), r0.centery());
  frame(*desktop);
  EXPECT_EQ(desktop->total_trials(), 1);
  desktop.reset();

  // In the browser build each picture is a content block the page draws from the program: the
  // prompt's named by the prompt's words at the picture's place, each option's at its button
  // marked as an option's; the option whose picture is missing is a button of its words.
  auto web = make(c, /*web=*/true);
  key(SDLK_SPACE);
  frame(*web);
  const auto blocks = web->web_content_blocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(entry<std::string>(blocks[0], "image"), "prompt.png");
  EXPECT_EQ(entry<std::string>(blocks[0], "text"), c.trials[0].prompt);
  ASSERT_TRUE(web->board_rect().has_value());
  const Rect board = *web->board_rect();
  EXPECT_EQ(block_rect(blocks[0]), (Rect{board.centerx() - 128, board.centery() - 64, 256, 128}));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(block_rect(blocks[i + 1]), web->option_rects()[i]) << i;
    EXPECT_EQ(entry<std::string>(blocks[i + 1], "text"), c.trials[0].options[i]) << i;
    EXPECT_EQ(entry<int>(blocks[i + 1], "paddingX"), OPTION_BLOCK_PADDING_X) << i;
  }
  EXPECT_EQ(entry<std::string>(blocks[1], "image"), "a.png");
  for (const auto& [key_name, value] : blocks[2]) EXPECT_NE(key_name, "image");
}

TEST_F(StudyTest, MissingPromptPictureFallsBackToTextOnTheDesktopOnly) {
  StudyContent c = content();
  c.trials[0].image = "nowhere.png";
  auto desktop = make(c);
  key(SDLK_SPACE);
  frame(*desktop);
  // Text ink in the prompt area.
  SDL_Surface* s = desktop->screen();
  int dark = 0;
  const Rect p = *desktop->prompt_rect();
  for (int y = p.y; y < p.bottom(); ++y) {
    for (int x = p.x; x < p.right(); ++x) {
      Uint8 r, g, b;
      SDL_GetRGB(static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b);
      dark += r < 120;
    }
  }
  EXPECT_GT(dark, 50);
  desktop.reset();
  auto web = make(c, /*web=*/true);
  key(SDLK_SPACE);
  frame(*web);
  EXPECT_EQ(web->web_content_blocks().size(), 2u);  // the two option blocks only
}

TEST_F(StudyTest, IconScalingAndCache) {
  struct Case {
    std::string name;
    int w, h, max, want_w, want_h;
  };
  for (const Case& c :
       {Case{"s1.png", 520, 390, 260, 260, 195}, Case{"s2.png", 1000, 2, 260, 260, 1},
        Case{"s3.png", 100, 50, 260, 100, 50}, Case{"s4.png", 300, 600, 256, 128, 256}}) {
    write_png(res.path(), c.name, c.w, c.h);
    SDL_Surface* icon = load_icon(c.name, c.max);
    ASSERT_NE(icon, nullptr) << c.name;
    EXPECT_EQ(icon->w, c.want_w) << c.name;
    EXPECT_EQ(icon->h, c.want_h) << c.name;
    EXPECT_EQ(load_icon(c.name, c.max), icon);  // cached: the same image
  }
  // Two sizes are two entries.
  const std::size_t before = _IMAGE_CACHE().size();
  EXPECT_NE(load_icon("s1.png", 100), load_icon("s1.png", 260));
  EXPECT_EQ(_IMAGE_CACHE().size(), before + 1);
  // A failed load is remembered and not retried, even once the file appears.
  EXPECT_EQ(load_icon("late.png", 50), nullptr);
  write_png(res.path(), "late.png", 10, 10);
  EXPECT_EQ(load_icon("late.png", 50), nullptr);
  EXPECT_NE(load_icon("late.png", 51), nullptr);
  // Not an image at all.
  std::ofstream(res.path() / "assets" / "icons" / "text.png") << "plain text";
  EXPECT_EQ(load_icon("text.png", 50), nullptr);
}

TEST(ThisGame, ShowsNoStudyAndLoadsNoPicture) {
  TempDir logs;
  const std::size_t before = _IMAGE_CACHE().size();
  auto game = make_game(logs.path(), 17);
  drain();
  key(SDLK_SPACE);
  frame(*game);
  for (int i = 0; i < 12 && game->state() != GameState::GameComplete; ++i) {
    EXPECT_FALSE(game->level_study_active());
    EXPECT_FALSE(game->study_phase());
    answer_with_space(*game, correct_index(*game));
    if (game->state() == GameState::LevelComplete) {
      key(SDLK_SPACE);
      frame(*game);
    }
  }
  EXPECT_EQ(_IMAGE_CACHE().size(), before);
}
