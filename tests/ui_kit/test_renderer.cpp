// Screen layouts on real surfaces at both extreme logical sizes: where each line's ink lands,
// where bars, badges, toasts and rings are drawn, compared with the layout formulas.
#include <SDL_ttf.h>

#include <cstring>

#include "fake_page.h"
#include "engine_probe.h"
#include "test_support.h"
#include "page_bridge/web_dom_overlay.h"

using namespace dual_task;
using namespace test_support;

namespace {

Color pixel(SDL_Surface* s, int x, int y) {
  Uint32 value = 0;
  const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
  std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return {r, g, b};
}

// Bounding box of the pixels inside `area` whose colour is ink by `is_ink`.
template <class IsInk>
std::optional<Rect> box_of(SDL_Surface* s, const Rect& area, IsInk is_ink) {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  for (int y = std::max(0, area.y); y < std::min(s->h, area.bottom()); ++y) {
    for (int x = std::max(0, area.x); x < std::min(s->w, area.right()); ++x) {
      if (is_ink(pixel(s, x, y))) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return std::nullopt;
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Bounding box of the pixels inside `area` whose colour differs from `background`.
std::optional<Rect> ink_box(SDL_Surface* s, const Rect& area, Color background) {
  return box_of(s, area, [&](Color c) { return c != background; });
}

// Bounding box of the text drawn on a panel: the pixels inside `area` that are neither the
// background, nor the panel's white, nor its border.
std::optional<Rect> text_ink(SDL_Surface* s, const Rect& area) {
  return box_of(s, area, [](Color c) {
    return c != COLORS.BACKGROUND && c != COLORS.WHITE && c != COLORS.PANEL_BORDER;
  });
}

// The ink of each run of rows that holds anything but `background`, from the top.
std::vector<Rect> bands(SDL_Surface* s, Color background) {
  std::vector<Rect> found;
  int start = -1;
  for (int y = 0; y <= s->h; ++y) {
    bool any = false;
    for (int x = 0; y < s->h && x < s->w && !any; ++x) any = pixel(s, x, y) != background;
    if (any && start < 0) start = y;
    if (!any && start >= 0) {
      found.push_back(*ink_box(s, {0, start, s->w, y - start}, background));
      start = -1;
    }
  }
  return found;
}

// The box of a rendered text's visible pixels, relative to the image's top-left corner.
Rect image_ink(const Font& font, const std::string& text) {
  SurfacePtr image = font.render(text, {0, 0, 0});
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  SDL_LockSurface(image.get());
  for (int y = 0; y < image->h; ++y) {
    for (int x = 0; x < image->w; ++x) {
      Uint32 v = static_cast<Uint32*>(image->pixels)[y * image->pitch / 4 + x];
      Uint8 r, g, b, a;
      SDL_GetRGBA(v, image->format, &r, &g, &b, &a);
      if (a > 0) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  }
  SDL_UnlockSurface(image.get());
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Where the ink of a text placed with its image's top-left at (x, y) must appear.
Rect expected_ink(const Font& font, const std::string& text, int x, int y) {
  const Rect ink = image_ink(font, text);
  return {x + ink.x, y + ink.y, ink.w, ink.h};
}

Rect expected_centered_ink(const Font& font, const std::string& text, int cx, int cy) {
  SurfacePtr image = font.render(text, {0, 0, 0});
  const Rect placed = Rect::centered_at(image->w, image->h, cx, cy);
  return expected_ink(font, text, placed.x, placed.y);
}

int half(int v) {
  return v / 2;
}

// The inside of a rounded panel, clear of its border and corners.
Rect inside(const Rect& r) {
  return {r.x + 26, r.y + 4, r.w - 52, r.h - 8};
}

struct Size {
  int w, h;
};

class RendererTest : public ::testing::TestWithParam<Size> {
 protected:
  void SetUp() override {
    set_screen_size(GetParam().w, GetParam().h);
    W = GetParam().w;
    H = GetParam().h;
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_XRGB8888));
    clear();
    ui = std::make_unique<UIRenderer>(surface.get(), &lang, screen_settings(), COLORS);
    L = ui->large_line;
    M = ui->medium_line;
    S = ui->small_line;
  }
  void TearDown() override { set_screen_size(1440, 900); }
  void clear() { SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 251, 248, 253)); }
  // The ink in a full-width band of rows.
  std::optional<Rect> band_ink(int top, int bottom) {
    return ink_box(surface.get(), {0, top, W, bottom - top}, COLORS.BACKGROUND);
  }
  LanguageManager lang{game_texts()};
  SurfacePtr surface;
  std::unique_ptr<UIRenderer> ui;
  int W = 0, H = 0, L = 0, M = 0, S = 0;
};

}  // namespace

TEST_P(RendererTest, MenuLinesStackInOrderCentredOnTheScreen) {
  ui->draw_menu();
  const std::vector<Rect> found = bands(surface.get(), COLORS.BACKGROUND);
  ASSERT_EQ(found.size(), 6u);
  struct Line {
    const Font* font;
    std::string text;
  };
  // From the top: title, subtitle, the basis badge, start line, controls, guide hint.
  const std::vector<std::pair<std::size_t, Line>> lines{
      {0, {&ui->font_large, lang.get_title()}},
      {1, {&ui->font_medium, lang.get_subtitle()}},
      {3, {&ui->font_medium, lang.get_text("press_space")}},
      {4, {&ui->font_small, lang.get_text("controls")}},
      {5, {&ui->font_small, lang.get_text("press_i")}}};
  for (const auto& [index, line] : lines) {
    const Rect want = image_ink(*line.font, line.text);
    EXPECT_EQ(found[index].w, want.w) << line.text;
    EXPECT_EQ(found[index].h, want.h) << line.text;
    EXPECT_NEAR(found[index].centerx(), half(W), 3) << line.text;
  }
  // The badge: a white panel with a border, the basis line inside it with room around.
  const Rect badge = found[2];
  EXPECT_EQ(pixel(surface.get(), badge.centerx(), badge.y), COLORS.PANEL_BORDER);
  EXPECT_EQ(pixel(surface.get(), badge.centerx(), badge.y + 2), COLORS.WHITE);
  EXPECT_EQ(pixel(surface.get(), badge.x + 1, badge.y + 1), COLORS.BACKGROUND);  // round corner
  EXPECT_NEAR(badge.centerx(), half(W), 1);
  const auto basis = text_ink(surface.get(), badge);
  ASSERT_TRUE(basis.has_value());
  const Rect want = image_ink(ui->font_small, lang.get_text("paper_basis"));
  EXPECT_EQ(basis->w, want.w);
  EXPECT_EQ(basis->h, want.h);
  EXPECT_GE(basis->x - badge.x, 20);
  EXPECT_GE(badge.right() - basis->right(), 20);
  EXPECT_GE(basis->y - badge.y, 10);
  EXPECT_GE(badge.bottom() - basis->bottom(), 10);
  // Clear of the screen's edges and of one another.
  EXPECT_GE(found.front().y, 40);
  EXPECT_LE(found.back().bottom(), H - 20);
  for (std::size_t i = 1; i < found.size(); ++i) {
    EXPECT_GE(found[i].y - found[i - 1].bottom(), 8) << i;
  }
}

TEST_P(RendererTest, TopBarCentreLineFallsBackToTheSmallFont) {
  // Grow a line until it is wider than W - 420 in the medium font.
  std::string line = "가";
  while (ui->font_medium.width(line + "가") <= W - 420) line += "가";
  const std::string too_wide = line + "가";
  for (const auto& [text, font] :
       {std::pair<std::string, const Font*>{line, &ui->font_medium}, {too_wide, &ui->font_small}}) {
    clear();
    ui->draw_top_bar({}, text, {});
    const Rect bar{20, 16, W - 40, ui->header_bottom - 16};
    const auto ink = text_ink(surface.get(), bar);
    ASSERT_TRUE(ink.has_value());
    const Rect want = image_ink(*font, text);
    EXPECT_EQ(ink->w, want.w) << text.size();
    EXPECT_EQ(ink->h, want.h) << text.size();
    EXPECT_NEAR(ink->centerx(), half(W), 3);
  }
}

TEST_P(RendererTest, FeedbackToastSitsLowOnTheScreenAroundItsLine) {
  for (const auto& [text, colour] :
       {std::pair{std::string("맞았습니다."), COLORS.SUCCESS},
        {std::string("무엇을 물었는지 다시 읽어 보세요."), COLORS.ERROR}}) {
    SCOPED_TRACE(text);
    clear();
    ui->draw_feedback(text, colour);
    const std::vector<Rect> found = bands(surface.get(), COLORS.BACKGROUND);
    ASSERT_EQ(found.size(), 1u);
    const Rect toast = found[0];
    EXPECT_GT(toast.y, half(H));
    EXPECT_LE(toast.bottom(), H - 8);
    EXPECT_NEAR(toast.centerx(), half(W), 1);
    // A white toast with a 3-pixel border in the line's colour.
    for (int d = 0; d < 3; ++d) {
      EXPECT_EQ(pixel(surface.get(), toast.centerx(), toast.bottom() - 1 - d), colour);
    }
    EXPECT_EQ(pixel(surface.get(), toast.x + 1, toast.y + 1), COLORS.BACKGROUND);  // round
    const auto ink = ink_box(surface.get(), toast.inflate(-24, -8), COLORS.WHITE);
    ASSERT_TRUE(ink.has_value());
    const Rect want = image_ink(ui->font_medium, text);
    EXPECT_EQ(ink->w, want.w);
    EXPECT_EQ(ink->h, want.h);
    EXPECT_NEAR(ink->centerx(), toast.centerx(), 3);
    EXPECT_NEAR(ink->centery(), toast.centery(), 8);
    EXPECT_GE(ink->x - toast.x, 16);
  }
}

TEST_P(RendererTest, SummaryOverlayWhitensAndCentresItsBlock) {
  struct Case {
    std::vector<std::string> lines;
    bool game;
    bool last;
    std::string title, footer;
  };
  const std::vector<Case> cases{
      {{"이번 단계 점수 4 / 6"}, false, false, "complete", "next_level"},
      {{}, false, false, "complete", "next_level"},
      {{}, false, true, "complete", "press_space"},
      {{"전체 점수 97 / 120"}, true, false, "all_complete", "menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + " " + c.footer);
    clear();
    c.game ? ui->draw_game_complete(c.lines) : ui->draw_level_complete(c.lines, c.last);
    // (251, 248, 253) under white at 222/255.
    const Color whitened = pixel(surface.get(), 2, 2);
    EXPECT_NEAR(whitened.r, 251 + (255 - 251) * 222 / 255, 1);
    EXPECT_NEAR(whitened.b, 253 + (255 - 253) * 222 / 255, 1);
    const std::vector<Rect> found = bands(surface.get(), whitened);
    ASSERT_EQ(found.size(), c.lines.size() + 2);
    // Title, summary lines and footer from the top, each centred across the screen.
    std::vector<std::pair<const Font*, std::string>> texts{
        {&ui->font_large, lang.get_text(c.title)}};
    for (const auto& line : c.lines) texts.emplace_back(&ui->font_medium, line);
    texts.emplace_back(&ui->font_small, lang.get_text(c.footer));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const Rect want = image_ink(*texts[i].first, texts[i].second);
      EXPECT_EQ(found[i].w, want.w) << texts[i].second;
      EXPECT_EQ(found[i].h, want.h) << texts[i].second;
      EXPECT_NEAR(found[i].centerx(), half(W), 3) << texts[i].second;
    }
    // The title and summary lines sit in the middle of the screen; the footer hangs below.
    const int block_middle = (found.front().y + found[found.size() - 2].bottom()) / 2;
    EXPECT_NEAR(block_middle, half(H), L / 2);
    EXPECT_GE(found.back().y - found[found.size() - 2].bottom(), 8);
  }
}

TEST_P(RendererTest, GuideLinesWrapScrollAndStopAtTheBottomLimit) {
  const int step = S + 6;
  const std::vector<std::string> lines = ui->license_display_lines(W - 96);
  ASSERT_GE(lines.size(), 18u);
  for (const auto& l : lines)
    EXPECT_TRUE(l.empty() || ui->font_small.width(l) <= W - 96 || l.find(' ') == std::string::npos)
        << l;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Continuation lines of an item line carry the two-space indent.
    if (lines[i].rfind("  ", 0) == 0) {
      EXPECT_NE(lines[i].substr(2, 1), " ");
    }
  }
  SurfacePtr title = ui->font_large.render(lang.get_text("license_title"), COLORS.BLACK);
  const Rect title_rect = Rect::centered_at(title->w, title->h, half(W), 30 + half(L));
  const int top = title_rect.bottom() + 20;
  const int limit = H - 2 * S - 20;
  for (int offset : {0, 3, static_cast<int>(lines.size()) - 1, static_cast<int>(lines.size())}) {
    clear();
    ui->draw_license(offset);
    int y = top - offset * step;
    int drawn = 0;
    for (const auto& line : lines) {
      if (top <= y && y <= limit && !line.empty()) {
        const Rect want = expected_ink(ui->font_small, line, 48, y);
        EXPECT_EQ(ink_box(surface.get(), {40, y, W - 80, step}, COLORS.BACKGROUND), want) << line;
        ++drawn;
      }
      y += step;
    }
    // Nothing between the last allowed line and the footer.
    const int footer_y = H - half(S) - 16;
    const Rect footer =
        expected_centered_ink(ui->font_small, lang.get_text("press_esc"), half(W), footer_y);
    int last_top = top - offset * step;
    while (last_top + step <= limit) last_top += step;
    EXPECT_FALSE(band_ink(last_top + step, footer.y).has_value()) << offset;
    EXPECT_EQ(band_ink(footer.y, H), footer);
    if (offset >= static_cast<int>(lines.size())) {
      EXPECT_EQ(drawn, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothExtremes, RendererTest,
                         ::testing::Values(Size{MAX_SCREEN_WIDTH, MAX_SCREEN_HEIGHT},
                                           Size{MIN_SCREEN_WIDTH, MIN_SCREEN_HEIGHT}),
                         [](const auto& instance) {
                           return std::to_string(instance.param.w) + "x" +
                                  std::to_string(instance.param.h);
                         });

// ---- the gameplay screen on the real game ---------------------------------------------------

class GameplayScreen : public ::testing::TestWithParam<Size> {
 protected:
  void SetUp() override { set_screen_size(GetParam().w, GetParam().h); }
  void TearDown() override { set_screen_size(1440, 900); }
  TempDir dir;
};

TEST_P(GameplayScreen, BoardOptionsAndFocusRing) {
  auto game = make_game(dir.path(), 21);
  drain();
  key(SDLK_SPACE);
  frame(*game);
  key(SDLK_RIGHT);
  frame(*game);
  SDL_Surface* s = game->screen();
  const Rect board = *game->board_rect();
  EXPECT_EQ(pixel(s, board.centerx(), board.bottom() - 1), COLORS.PANEL_BORDER);
  EXPECT_EQ(pixel(s, board.centerx(), board.bottom() - 2), COLORS.PANEL_BORDER);
  EXPECT_EQ(pixel(s, board.centerx(), board.bottom() - 3), COLORS.WHITE);
  EXPECT_EQ(pixel(s, board.centerx(), board.bottom()), COLORS.BACKGROUND);
  for (std::size_t i = 0; i < game->option_rects().size(); ++i) {
    const Rect& r = game->option_rects()[i];
    EXPECT_EQ(pixel(s, r.centerx(), r.y), COLORS.PANEL_BORDER) << i;
    EXPECT_EQ(pixel(s, r.centerx(), r.y + 2), COLORS.PANEL_BORDER) << i;
    EXPECT_EQ(pixel(s, r.centerx(), r.y + 3), COLORS.WHITE) << i;
    // The label's ink is centred in the button.
    const std::string& label = game->level_manager()->get_current_trial().options[i];
    const Rect want =
        expected_centered_ink(game->ui_renderer()->font_medium, label, r.centerx(), r.centery());
    EXPECT_EQ(ink_box(s, inside(r), COLORS.WHITE), want) << i;
  }
  // The ring around option 1: a 4-pixel band 6 pixels outside, a 2-pixel gap inside it.
  const Rect r = game->option_rects()[1];
  for (int d = 1; d <= 6; ++d) {
    const Color expected = d <= 2 ? COLORS.BACKGROUND : COLORS.ACCENT;
    EXPECT_EQ(pixel(s, r.centerx(), r.y - d), expected) << d;
    EXPECT_EQ(pixel(s, r.right() - 1 + d, r.centery()), expected) << d;
  }
  EXPECT_EQ(pixel(s, r.centerx(), r.y - 7), COLORS.BACKGROUND);
  const Rect r0 = game->option_rects()[0];
  EXPECT_EQ(pixel(s, r0.centerx(), r0.y - 4), COLORS.BACKGROUND);  // no ring on option 0
  // The prompt wraps inside the prompt area; its line break counts as a space.
  const Trial& trial = game->level_manager()->get_current_trial();
  const auto lines =
      wrap_text(trial.prompt, game->ui_renderer()->font_medium, game->prompt_rect()->w);
  std::string flat = trial.prompt;
  flat[flat.find('\n')] = ' ';
  EXPECT_EQ(lines, wrap_text(flat, game->ui_renderer()->font_medium, game->prompt_rect()->w));
  const auto ink = ink_box(s, *game->prompt_rect(), COLORS.WHITE);
  ASSERT_TRUE(ink.has_value());
  EXPECT_NEAR(ink->centerx(), game->prompt_rect()->centerx(), 2);
}

TEST_P(GameplayScreen, BrowserCanvasCarriesShapesButNoText) {
  FakePage page;
  auto game = make_game(dir.path(), 21, /*web=*/true, &page);
  apply_web_dom_overlay(*game, "velmora_40");
  drain();
  frame(*game);
  // The menu is the background alone.
  EXPECT_FALSE(ink_box(game->screen(), {0, 0, GetParam().w, GetParam().h}, COLORS.BACKGROUND));
  page.actions.push_back("start");
  frame(*game);
  SDL_Surface* s = game->screen();
  // Buttons without labels, a board without its prompt, no top bar.
  for (const Rect& r : game->option_rects()) {
    EXPECT_FALSE(ink_box(s, inside(r), COLORS.WHITE).has_value());
  }
  EXPECT_FALSE(ink_box(s, inside(*game->board_rect()), COLORS.WHITE).has_value());
  EXPECT_FALSE(ink_box(s, {0, 0, GetParam().w, game->board_rect()->y}, COLORS.BACKGROUND));
}

INSTANTIATE_TEST_SUITE_P(BothExtremes, GameplayScreen,
                         ::testing::Values(Size{MAX_SCREEN_WIDTH, MAX_SCREEN_HEIGHT},
                                           Size{MIN_SCREEN_WIDTH, MIN_SCREEN_HEIGHT}),
                         [](const auto& instance) {
                           return std::to_string(instance.param.w) + "x" +
                                  std::to_string(instance.param.h);
                         });

// ---- the top bar above the board, with every font of the chain ----------------------------

namespace {

struct FontCase {
  const char* name;
  fs::path file;  // empty: the system's Noto Sans CJK KR through the font lookup
  const char* family;
};

// The fonts of the chain that this machine has.
std::vector<FontCase> chain_fonts() {
  fs::path shipped;
  for (const auto& entry : fs::directory_iterator(fs::path(GAME_DIR) / "assets/fonts/fallback")) {
    shipped = entry.path();
  }
  return {
      {"system Noto Sans CJK KR", {}, "Noto Sans CJK KR"},
      {"Nanum Gothic", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf", "NanumGothic"},
      {"shipped fallback", shipped, "NanumGothic"},
  };
}

}  // namespace

TEST(TopBar, EndsAboveTheBoardWithItsTextsInsideForEveryFontAndSize) {
  const std::vector<FontCase> fonts = chain_fonts();
  struct Bar {
    const char* what;
    std::vector<std::string> left;
    std::string center;
    std::vector<std::string> right;
  };
  const std::vector<Bar> bars{
      {"question", {"단계 20", "문항 6 / 6"}, "무엇을 묻는지 잘 보고 고르세요.", {"점수 6"}},
      {"study line", {"단계 20", "문항 6 / 6"}, "잠시 살펴보세요.", {"점수 6"}},
      {"study screen", {"단계 20"}, "잠시 살펴보세요.", {"3 / 3"}},
  };
  TempDir logs;
  for (const FontCase& font : fonts) {
    for (const Size size :
         {Size{MIN_SCREEN_WIDTH, MIN_SCREEN_HEIGHT}, Size{MAX_SCREEN_WIDTH, MAX_SCREEN_HEIGHT},
          Size{MIN_SCREEN_WIDTH, MAX_SCREEN_HEIGHT}, Size{MAX_SCREEN_WIDTH, MIN_SCREEN_HEIGHT},
          Size{1270, 860}}) {
      SCOPED_TRACE(::testing::Message() << font.name << " at " << size.w << "x" << size.h);
      PinnedResources res(font.file);
      set_screen_size(size.w, size.h);
      auto game = make_game(logs.path());
      UIRenderer& ui = EngineProbe::ui_renderer(*game);
      ASSERT_STREQ(TTF_FontFaceFamilyName(ui.font_small.get()), font.family);
      EngineProbe::layout(*game, 4);
      const int board_top = game->board_rect()->y;
      SDL_Surface* s = game->screen();
      ui.screen = s;
      auto clear = [&] { SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 251, 248, 253)); };
      for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.what);
        clear();
        ui.draw_top_bar(bar.left, bar.center, bar.right);
        const int bottom = ui.header_bottom;
        EXPECT_LE(bottom + 8, board_top);
        // The bar is all that is drawn, and it really ends where it says.
        const Rect drawn{20, 16, size.w - 40, bottom - 16};
        EXPECT_EQ(ink_box(s, {0, 0, size.w, size.h}, COLORS.BACKGROUND), drawn);
        EXPECT_EQ(pixel(s, size.w / 2, bottom - 1), COLORS.PANEL_BORDER);
        const Rect inner = drawn.inflate(-8, -8);  // clear of the 2-pixel border by 2 more
        // Each text on its own, the others blanked so the bar keeps its rows.
        std::vector<std::pair<std::string, Rect>> texts;
        auto ink_of = [&](const std::vector<std::string>& left, const std::string& center,
                          const std::vector<std::string>& right, const std::string& what) {
          clear();
          ui.draw_top_bar(left, center, right);
          const auto ink = text_ink(s, drawn);
          ASSERT_TRUE(ink.has_value()) << what;
          EXPECT_TRUE(inner.contains(ink->x, ink->y) &&
                      inner.contains(ink->right() - 1, ink->bottom() - 1))
              << what << " ink at " << ink->x << "," << ink->y << " " << ink->w << "x" << ink->h
              << " is not inside the bar " << drawn.y << ".." << drawn.bottom();
          texts.emplace_back(what, *ink);
        };
        const std::vector<std::string> no_left(bar.left.size()), no_right(bar.right.size());
        for (std::size_t i = 0; i < bar.left.size(); ++i) {
          std::vector<std::string> one = no_left;
          one[i] = bar.left[i];
          ink_of(one, "", no_right, bar.left[i]);
        }
        for (std::size_t i = 0; i < bar.right.size(); ++i) {
          std::vector<std::string> one = no_right;
          one[i] = bar.right[i];
          ink_of(no_left, "", one, bar.right[i]);
        }
        ink_of(no_left, bar.center, no_right, bar.center);
        // No two texts touch.
        for (std::size_t i = 0; i < texts.size(); ++i) {
          for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const Rect& a = texts[i].second;
            const Rect& b = texts[j].second;
            const bool apart =
                a.right() < b.x || b.right() < a.x || a.bottom() < b.y || b.bottom() < a.y;
            EXPECT_TRUE(apart) << texts[i].first << " and " << texts[j].first;
          }
        }
        // Left lines flush left and stacked in order, right lines flush right, the centre line
        // in the middle of the bar.
        const Rect& first = texts.front().second;
        EXPECT_LE(std::abs(first.x - 44), 4);
        for (std::size_t i = 1; i < bar.left.size(); ++i) {
          EXPECT_GT(texts[i].second.y, texts[i - 1].second.bottom());
          EXPECT_LE(std::abs(texts[i].second.x - first.x), 4);
        }
        const Rect& right = texts[bar.left.size()].second;
        EXPECT_LE(std::abs(right.right() - (size.w - 44)), 4);
        const Rect& center = texts.back().second;
        EXPECT_NEAR(center.centerx(), size.w / 2, 3);
        EXPECT_NEAR(center.centery(), drawn.centery(), 6);
        const int left_middle = (first.y + texts[bar.left.size() - 1].second.bottom()) / 2;
        EXPECT_NEAR(left_middle, drawn.centery(), 6);
      }
    }
  }
  set_screen_size(1440, 900);
}

// ---- every logical size the desktop can choose, with every font of the chain ---------------

TEST(EveryScreenSize, FeedbackLineClearsTheOptionsAndTheTopBarClearsTheBoard) {
  LanguageManager lang(game_texts());
  const std::string wrong = lang.get_text("wrong");  // the longer feedback line
  for (const FontCase& font : chain_fonts()) {
    PinnedResources res(font.file);
    for (int h = MIN_SCREEN_HEIGHT; h <= MAX_SCREEN_HEIGHT; ++h) {
      for (const int w : {MIN_SCREEN_WIDTH, MAX_SCREEN_WIDTH}) {
        SCOPED_TRACE(::testing::Message() << font.name << " at " << w << "x" << h);
        set_screen_size(w, h);
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888));
        SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 251, 248, 253));
        UIRenderer ui(s.get(), &lang, screen_settings(), COLORS);
        ASSERT_STREQ(TTF_FontFaceFamilyName(ui.font_medium.get()), font.family);
        const OptionLayout layout = layout_options(4, screen_settings(), 2);
        const Rect lower_row = layout.options[2];
        ui.draw_top_bar({"단계 20", "문항 6 / 6"}, "무엇을 묻는지 잘 보고 고르세요.", {"점수 6"});
        EXPECT_LE(ui.header_bottom + 8, layout.board.y);
        EXPECT_LE(lower_row.bottom(), h);
        // The toast, found on the drawn pixels: down the middle column, then along its middle
        // row. Its top must stay below the options' lower row, labels and borders included.
        SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 251, 248, 253));
        ui.draw_feedback(wrong, COLORS.ERROR);
        const auto column = ink_box(s.get(), {w / 2, 0, 1, h}, COLORS.BACKGROUND);
        ASSERT_TRUE(column.has_value());
        const auto row = ink_box(s.get(), {0, column->centery(), w, 1}, COLORS.BACKGROUND);
        ASSERT_TRUE(row.has_value());
        EXPECT_GE(column->y, lower_row.bottom() + 8)
            << "the feedback line reaches " << lower_row.bottom() + 8 - column->y
            << " px into the options' lower row or its margin";
        EXPECT_LE(column->bottom(), h);
        EXPECT_GE(row->x, 0);
        EXPECT_LE(row->right(), w);
        if (::testing::Test::HasFailure()) return;  // one size tells the fault
      }
    }
  }
  set_screen_size(1440, 900);
}
