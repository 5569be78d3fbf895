// Shared drawing helpers and keyboard focus, checked pixel by pixel on real SDL surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "keyboard_nav.h"
#include "platform/platform_utils.h"
#include "senior_helpers.h"

namespace {

const Color BG{0, 0, 0};
const Color INK{10, 20, 30};

SurfacePtr make_surface(int w, int h, SDL_Color fill, Uint32 format = SDL_PIXELFORMAT_RGB888) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
  if (s) SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, fill.r, fill.g, fill.b, fill.a));
  return s;
}

SurfacePtr make_surface(int w, int h, Color fill = BG) {
  return make_surface(w, h, SDL_Color{Uint8(fill.r), Uint8(fill.g), Uint8(fill.b), 255});
}

Uint32 raw(const SDL_Surface* s, int x, int y) {
  Uint32 v;
  std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, sizeof v);
  return v;
}

Uint32 mapped(const SDL_Surface* s, Color c) {
  return SDL_MapRGB(s->format, Uint8(c.r), Uint8(c.g), Uint8(c.b));
}

// Pixel centres within `radius` of the rect shrunk by the radius: the quarter-circle corners.
bool in_rounded(const Rect& r, int radius, int px, int py) {
  if (!r.contains(px, py)) return false;
  const double cx = px + 0.5, cy = py + 0.5;
  const double nx = std::clamp(cx, double(r.x + radius), double(r.right() - radius));
  const double ny = std::clamp(cy, double(r.y + radius), double(r.bottom() - radius));
  return (cx - nx) * (cx - nx) + (cy - ny) * (cy - ny) <= double(radius) * radius;
}

// Pixels where two surfaces differ; the first few positions go to `where`.
int count_differences(const SDL_Surface* a, const SDL_Surface* b, std::string* where) {
  int diffs = 0;
  for (int y = 0; y < a->h; ++y) {
    for (int x = 0; x < a->w; ++x) {
      if (raw(a, x, y) != raw(b, x, y) && ++diffs <= 5) {
        *where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
  }
  return diffs;
}

// Pixels that are not `ink` where `inside` holds, or not `outside` elsewhere; the first few are
// reported.
template <typename Inside>
int count_model_mismatches(const SDL_Surface* s, Uint32 outside, Uint32 ink, Inside inside) {
  int wrong = 0;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      const bool in = inside(x, y);
      if (raw(s, x, y) != (in ? ink : outside) && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << "," << y << ") should be " << (in ? "set" : "untouched");
      }
    }
  }
  return wrong;
}

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
  bool empty() const { return right < left; }
  void add(int x, int y) {
    if (empty()) {
      *this = {x, y, x, y};
      return;
    }
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x), bottom = std::max(bottom, y);
  }
  void add(const Box& b, int dx, int dy) {
    if (b.empty()) return;
    add(b.left + dx, b.top + dy);
    add(b.right + dx, b.bottom + dy);
  }
  bool operator==(const Box& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.left << "," << b.top << " .. " << b.right << "," << b.bottom << "]";
}

Box drawn_box(const SDL_Surface* s, Uint32 background) {
  Box box;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (raw(s, x, y) != background) box.add(x, y);
  return box;
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = new Font(dual_task::load_ui_font(32)); }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(font_->valid()) << "no Hangul font on this machine"; }
  static const Font& font() { return *font_; }

 private:
  static Font* font_;
};
Font* FontTest::font_ = nullptr;

// ---- draw_rounded_rect -----------------------------------------------------------------------

// Derived values of a rectangle round every half down, negative sizes included.
TEST(RectGeometry, HalvesRoundDown) {
  struct Case {
    Rect r;
    Point center;
  };
  const Case cases[] = {
      {{3, 5, 7, 9}, {6, 9}}, {{0, 0, 8, 2}, {4, 1}}, {{-5, -5, -3, -1}, {-7, -6}}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.r.center(), c.center) << c.r.x << "," << c.r.y << " " << c.r.w << "x" << c.r.h;
    EXPECT_EQ(c.r.center(), (Point{c.r.centerx(), c.r.centery()}));
    EXPECT_EQ(c.r.inflate(4, 6).center(), c.center);
  }
}

TEST(RoundedRect, FillCoversExactlyTheQuarterCircleShape) {
  struct Case {
    Rect rect;
    int radius;
  };
  const Case cases[] = {
      {{6, 5, 40, 30}, 10},  // ordinary corners
      {{6, 5, 41, 27}, 13},  // odd sides, radius half the short side
      {{6, 5, 31, 19}, 1},   // smallest curve
      {{6, 5, 20, 20}, 0},   // square corners
      {{3, 4, 40, 40}, 20},  // a full circle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rect " << c.rect.x << "," << c.rect.y << " " << c.rect.w
                                      << "x" << c.rect.h << " radius " << c.radius);
    SurfacePtr s = make_surface(60, 50, Color{200, 100, 50});
    const Uint32 before = raw(s.get(), 0, 0);
    draw_rounded_rect(s.get(), INK, c.rect, 0, c.radius);
    const Uint32 ink = mapped(s.get(), INK);
    const int wrong = count_model_mismatches(
        s.get(), before, ink, [&](int x, int y) { return in_rounded(c.rect, c.radius, x, y); });
    EXPECT_EQ(wrong, 0);
  }
}

TEST(RoundedRect, BandKeepsWidthAndFollowsTheCorners) {
  struct Case {
    Rect rect;
    int width, radius;
  };
  const Case cases[] = {
      {{5, 5, 60, 40}, 3, 12}, {{5, 5, 61, 41}, 1, 10},
      {{5, 5, 50, 50}, 4, 0},  {{5, 5, 60, 40}, 6, 4},  // band wider than the corner radius
      {{5, 5, 40, 30}, 2, 15}, {{5, 5, 20, 16}, 8, 6},  // bands meet in the middle: the whole shape
  };
  for (const Case& c : cases) {
    const Rect& r = c.rect;
    SCOPED_TRACE(::testing::Message()
                 << "rect " << r.w << "x" << r.h << " width " << c.width << " radius " << c.radius);
    SurfacePtr s = make_surface(75, 55, Color{200, 100, 50});
    const Uint32 before = raw(s.get(), 0, 0);
    draw_rounded_rect(s.get(), INK, r, c.width, c.radius);
    const Uint32 ink = mapped(s.get(), INK);
    auto set = [&](int x, int y) { return raw(s.get(), x, y) == ink; };

    // The band is the shape minus the concentric shape `width` pixels further in.
    const Rect inner{r.x + c.width, r.y + c.width, r.w - 2 * c.width, r.h - 2 * c.width};
    const int inner_radius = std::max(0, c.radius - c.width);
    const int wrong = count_model_mismatches(s.get(), before, ink, [&](int x, int y) {
      return in_rounded(r, c.radius, x, y) && !in_rounded(inner, inner_radius, x, y);
    });
    EXPECT_EQ(wrong, 0);

    // At each edge's midpoint exactly `width` pixels are set, then the inside is untouched.
    const int mx = r.centerx(), my = r.centery();
    const bool hollow = 2 * c.width < std::min(r.w, r.h);
    for (int d = 0; d <= c.width && 2 * d < std::min(r.w, r.h); ++d) {
      const bool in_band = d < c.width;
      EXPECT_EQ(set(mx, r.y + d), in_band) << "top, depth " << d;
      EXPECT_EQ(set(mx, r.bottom() - 1 - d), in_band) << "bottom, depth " << d;
      EXPECT_EQ(set(r.x + d, my), in_band) << "left, depth " << d;
      EXPECT_EQ(set(r.right() - 1 - d, my), in_band) << "right, depth " << d;
    }
    EXPECT_EQ(raw(s.get(), mx, my), hollow ? before : ink);

    // The four corners mirror each other.
    int asymmetric = 0;
    for (int j = 0; j < r.h; ++j) {
      for (int i = 0; i < r.w; ++i) {
        const bool p = set(r.x + i, r.y + j);
        if (p != set(r.right() - 1 - i, r.y + j) || p != set(r.x + i, r.bottom() - 1 - j)) {
          ++asymmetric;
        }
      }
    }
    EXPECT_EQ(asymmetric, 0);
  }
}

TEST(RoundedRect, BandCornerPixels) {
  SurfacePtr s = make_surface(40, 30, BG);
  draw_rounded_rect(s.get(), INK, {0, 0, 40, 30}, 3, 10);
  const Uint32 ink = mapped(s.get(), INK);
  const Uint32 bg = mapped(s.get(), BG);
  // Centre (2.5, 2.5) is 10.6 px from the circle centre (10, 10); (3.5, 3.5) is 9.2 px.
  EXPECT_EQ(raw(s.get(), 0, 0), bg);
  EXPECT_EQ(raw(s.get(), 2, 2), bg);
  EXPECT_EQ(raw(s.get(), 3, 3), ink);
  EXPECT_EQ(raw(s.get(), 39, 29), bg);
  EXPECT_EQ(raw(s.get(), 36, 26), ink);
  // Along the top edge the curve reaches row 0 at column 7 (centre 9.5 px above, 3.1 px across).
  EXPECT_EQ(raw(s.get(), 6, 0), bg);
  EXPECT_EQ(raw(s.get(), 7, 0), ink);
  EXPECT_EQ(raw(s.get(), 0, 6), bg);
  EXPECT_EQ(raw(s.get(), 0, 7), ink);
}

// Set pixels carry the colour with full opacity whatever was under them; the rest keep their
// value, alpha included.
TEST(RoundedRect, PixelsAreSetNotBlended) {
  const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                            SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_ABGR8888};
  const Rect rect{4, 4, 40, 30};
  for (Uint32 format : formats) {
    for (int width : {0, 3}) {
      SCOPED_TRACE(::testing::Message() << SDL_GetPixelFormatName(format) << " width " << width);
      SurfacePtr s = make_surface(48, 38, SDL_Color{200, 100, 50, 77}, format);
      const Uint32 before = raw(s.get(), 0, 0);
      draw_rounded_rect(s.get(), INK, rect, width, 10);
      const Uint32 ink = SDL_MapRGBA(s->format, 10, 20, 30, 255);
      int other = 0;
      for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
          if (raw(s.get(), x, y) != before && raw(s.get(), x, y) != ink) ++other;
      EXPECT_EQ(other, 0);
      Uint8 r, g, b, a;
      SDL_GetRGBA(raw(s.get(), rect.centerx(), rect.y), s->format, &r, &g, &b, &a);
      EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{10, 20, 30, 255}));
      EXPECT_EQ(raw(s.get(), rect.x, rect.y), before);
      EXPECT_EQ(raw(s.get(), rect.centerx(), rect.centery()), width == 0 ? ink : before);
    }
  }
}

// A shape hanging over the surface's top-left edge shows the same pixels as the whole shape.
TEST(RoundedRect, ClipsAtTheSurfaceEdge) {
  for (int width : {0, 3}) {
    SurfacePtr whole = make_surface(80, 60, BG);
    SurfacePtr clipped = make_surface(30, 20, BG);
    draw_rounded_rect(whole.get(), INK, {20 - 7, 20 - 5, 40, 30}, width, 12);
    draw_rounded_rect(clipped.get(), INK, {-7, -5, 40, 30}, width, 12);
    int diffs = 0;
    for (int y = 0; y < clipped->h; ++y)
      for (int x = 0; x < clipped->w; ++x)
        if (raw(clipped.get(), x, y) != raw(whole.get(), x + 20, y + 20)) ++diffs;
    EXPECT_EQ(diffs, 0) << "width " << width;
  }
}

// ---- draw_panel / draw_button ----------------------------------------------------------------

const Color FILL{240, 240, 220};
const Color BORDER{30, 60, 90};
const Color TEXT{250, 250, 250};

TEST(Panel, DefaultsToRadius20AndBorder2) {
  const Rect rect{10, 10, 120, 80};
  SurfacePtr panel = make_surface(140, 100);
  draw_panel(panel.get(), rect, FILL, BORDER);

  SurfacePtr expected = make_surface(140, 100);
  draw_rounded_rect(expected.get(), FILL, rect, 0, 20);
  draw_rounded_rect(expected.get(), BORDER, rect, 2, 20);
  std::string where;
  EXPECT_EQ(count_differences(panel.get(), expected.get(), &where), 0) << where;

  const Uint32 border = mapped(panel.get(), BORDER), fill = mapped(panel.get(), FILL);
  EXPECT_EQ(raw(panel.get(), 70, 10), border);
  EXPECT_EQ(raw(panel.get(), 70, 11), border);
  EXPECT_EQ(raw(panel.get(), 70, 12), fill);
}

TEST_F(FontTest, ButtonIsRadius18Border3PanelWithLabelCentred) {
  // Odd rect sides and an odd label width make every halving round down.
  const Rect rect{11, 7, 301, 121};
  SurfacePtr image;
  std::string label;
  for (const char* candidate : {"시작하기", "확인", "다음 문제", "다시 하기", "계속"}) {
    image = font().render(candidate, TEXT);
    label = candidate;
    if (image && image->w % 2 == 1) break;
  }
  ASSERT_TRUE(image && image->w % 2 == 1) << "no label of odd width";

  SurfacePtr button = make_surface(330, 140);
  draw_button(button.get(), rect, label, font(), FILL, BORDER, TEXT);

  SurfacePtr expected = make_surface(330, 140);
  draw_panel(expected.get(), rect, FILL, BORDER, 18, 3);
  const int cx = rect.x + 301 / 2, cy = rect.y + 121 / 2;
  SDL_Rect at{cx - image->w / 2, cy - image->h / 2, image->w, image->h};
  SDL_BlitSurface(image.get(), nullptr, expected.get(), &at);

  std::string where;
  EXPECT_EQ(count_differences(button.get(), expected.get(), &where), 0)
      << "label " << image->w << "x" << image->h << ", first differences:" << where;
}

TEST_F(FontTest, ButtonWithEmptyLabelIsThePanelAlone) {
  const Rect rect{11, 7, 301, 121};
  SurfacePtr expected = make_surface(330, 140);
  draw_panel(expected.get(), rect, FILL, BORDER, 18, 3);
  const Font no_font;
  for (const Font* f : {&font(), &no_font}) {
    SurfacePtr button = make_surface(330, 140);
    draw_button(button.get(), rect, "", *f, FILL, BORDER, TEXT);
    std::string where;
    EXPECT_EQ(count_differences(button.get(), expected.get(), &where), 0) << where;
  }
}

// ---- wrap_text -------------------------------------------------------------------------------

using Lines = std::vector<std::string>;

TEST_F(FontTest, WrapSplitsAtAnyWhitespaceRun) {
  const std::string text = "  가나 \t다라\n\n마바   사아\t";
  EXPECT_EQ(wrap_text(text, font(), 100000), (Lines{"가나 다라 마바 사아"}));
  EXPECT_EQ(wrap_text(text, font(), 0), (Lines{"가나", "다라", "마바", "사아"}));
}

TEST_F(FontTest, WrapOfEmptyOrBlankTextIsOneEmptyLine) {
  for (const std::string text : {"", " ", "\t \n", "\n"}) {
    EXPECT_EQ(wrap_text(text, font(), 500), (Lines{""})) << "[" << text << "]";
  }
}

TEST_F(FontTest, WrapBreaksOnlyPastTheWidth) {
  const int two = font().width("가나 다라");
  const int long_word = font().width("나다라마바사");
  ASSERT_GT(two, font().width("가나"));
  ASSERT_GT(long_word - 10, font().width("가"));
  struct Case {
    std::string text;
    int max_width;
    Lines lines;
  };
  const Case cases[] = {
      {"가나 다라", two, {"가나 다라"}},               // exactly as wide: one line
      {"가나 다라", two - 1, {"가나", "다라"}},        // one pixel short: wraps
      {"가나 다라 마바", two, {"가나 다라", "마바"}},  // fills the first line, then wraps
      {"가나\n다라", two, {"가나 다라"}},              // a line break joins like a space
      {"가나\n다라", two - 1, {"가나", "다라"}},
      {"가나\t \n다라 마바", two, {"가나 다라", "마바"}},
      {"가 나다라마바사 아", long_word - 10, {"가", "나다라마바사", "아"}},  // too wide alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap_text(c.text, font(), c.max_width), c.lines)
        << "[" << c.text << "] max " << c.max_width;
  }
}

// ---- draw_wrapped_text -----------------------------------------------------------------------

// Where a rendered line's ink lands when blitted at (0, 0) onto the background.
Box ink_box(const SDL_Surface* image) {
  SurfacePtr scratch = make_surface(image->w, image->h, BG);
  SDL_Rect at{0, 0, image->w, image->h};
  SDL_BlitSurface(const_cast<SDL_Surface*>(image), nullptr, scratch.get(), &at);
  return drawn_box(scratch.get(), mapped(scratch.get(), BG));
}

TEST_F(FontTest, WrappedTextBlockIsCentredInTheRect) {
  const int lh = font().line_height();
  const int two_wide = font().width("가나다 라마바");
  const int four_wide = font().width("나다라마");
  struct Case {
    std::string text;
    Lines lines;  // how the text wraps at the rect's width
    Rect rect;
    int gap;
  };
  // Rect heights leave an odd spare height so the vertical halving rounds down.
  const Case cases[] = {
      {"가나다", {"가나다"}, {50, 40, 401, lh + 101}, 8},
      {"가나다 라마바", {"가나다", "라마바"}, {60, 30, two_wide - 1, 2 * lh + 8 + 77}, 8},
      {"가 나다라마 바", {"가", "나다라마", "바"}, {40, 20, four_wide, 3 * lh + 40 + 51}, 20},
      {"가나다 라마바", {"가나다", "라마바"}, {60, 30, two_wide - 1, lh}, 8},  // taller than rect
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(wrap_text(c.text, font(), c.rect.w), c.lines);
    SurfacePtr s = make_surface(500, 400);
    if (c.gap == 8) {
      draw_wrapped_text(s.get(), c.text, font(), TEXT, c.rect);  // the default gap
    } else {
      draw_wrapped_text(s.get(), c.text, font(), TEXT, c.rect, c.gap);
    }
    const int step = lh + c.gap;
    const int block = int(c.lines.size()) * step - c.gap;
    int top = c.rect.y + std::max(0, (c.rect.h - block) / 2);
    Box expected;
    for (const std::string& line : c.lines) {
      SurfacePtr image = font().render(line, TEXT);
      ASSERT_TRUE(image);
      expected.add(ink_box(image.get()), c.rect.x + c.rect.w / 2 - image->w / 2, top);
      top += step;
    }
    EXPECT_EQ(drawn_box(s.get(), mapped(s.get(), BG)), expected);
  }
}

// ---- keyboard focus --------------------------------------------------------------------------

// The answer buttons as the game lays them out at 1440x900.
const std::vector<Rect> FOUR{
    {160, 436, 548, 126}, {732, 436, 548, 126}, {160, 586, 548, 126}, {732, 586, 548, 126}};
const std::vector<Rect> TWO{FOUR[0], FOUR[1]};
const Direction DIRECTIONS[] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};

TEST(KeyboardFocus, MovesAcrossTheAnswerGrid) {
  struct Case {
    const std::vector<Rect>* rects;
    int from;
    int left, right, up, down;
  };
  const Case cases[] = {
      {&FOUR, 0, 0, 1, 0, 2}, {&FOUR, 1, 0, 1, 1, 3}, {&FOUR, 2, 2, 3, 0, 2},
      {&FOUR, 3, 2, 3, 1, 3}, {&TWO, 0, 0, 1, 0, 0},  {&TWO, 1, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const int want[] = {c.left, c.right, c.up, c.down};
    for (int d = 0; d < 4; ++d) {
      EXPECT_EQ(move_rect_focus(*c.rects, c.from, DIRECTIONS[d]), want[d])
          << c.rects->size() << " options, from " << c.from << ", direction " << d;
    }
  }
}

TEST(KeyboardFocus, MissingOrOutOfRangeIndexCountsAsFirst) {
  struct Case {
    std::optional<int> from;
    Direction key;
    int want;
  };
  const Case cases[] = {
      {std::nullopt, Direction::Right, 1},
      {std::nullopt, Direction::Down, 2},
      {-1, Direction::Right, 1},
      {-1, Direction::Left, 0},
      {4, Direction::Down, 2},
      {7, Direction::Right, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(move_rect_focus(FOUR, c.from, c.key), c.want) << c.from.value_or(-99);
  }
  for (Direction key : DIRECTIONS) {
    EXPECT_EQ(move_rect_focus({}, 0, key), 0);
    EXPECT_EQ(move_rect_focus({}, std::nullopt, key), 0);
    for (std::optional<int> from : {std::optional<int>(0), std::optional<int>(), {3}}) {
      EXPECT_EQ(move_rect_focus({FOUR[2]}, from, key), 0);
    }
  }
}

Rect around(int cx, int cy) {
  return {cx - 20, cy - 20, 40, 40};
}

TEST(KeyboardFocus, PicksTheNearestCandidateInTheDirection) {
  struct Case {
    const char* what;
    std::vector<Rect> rects;  // focus starts on the first
    Direction key;
    int want;
  };
  const Case cases[] = {
      {"level neighbours are not above", {around(0, 0), around(300, 0)}, Direction::Up, 0},
      {"level neighbours are not below", {around(0, 0), around(-300, 0)}, Direction::Down, 0},
      {"in-column neighbours are not right", {around(0, 0), around(0, 80)}, Direction::Right, 0},
      {"equal distance: nearer across wins",
       {around(0, 0), around(100, 30), around(100, -10)},
       Direction::Right,
       2},
      {"equal distance up: nearer across wins",
       {around(0, 0), around(-40, -100), around(25, -100)},
       Direction::Up,
       2},
      {"full tie: lower index wins",
       {around(0, 0), around(100, 20), around(100, -20)},
       Direction::Right,
       1},
      {"full tie left: lower index wins",
       {around(0, 0), around(-100, -20), around(-100, 20)},
       Direction::Left,
       1},
      {"one pixel nearer beats in line",
       {around(0, 0), around(101, 0), around(100, 50)},
       Direction::Right,
       2},
      {"one pixel nearer beats in line, down",
       {around(0, 0), around(0, 101), around(60, 100)},
       Direction::Down,
       2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(move_rect_focus(c.rects, 0, c.key), c.want) << c.what;
  }
}

// The ring is a band around the rect inflated by twice the padding, its corner radius clamped.
TEST(KeyboardFocus, RingMatchesItsRoundedRect) {
  struct Case {
    Rect rect;
    int padding, width, radius;
    Rect ring;
    int ring_radius;
  };
  const Case cases[] = {
      {{50, 50, 100, 100}, 6, 4, 18, {44, 44, 112, 112}, 18},
      {{50, 50, 100, 100}, 3, 2, 18, {47, 47, 106, 106}, 18},
      {{50, 50, 100, 100}, 6, 4, 0, {44, 44, 112, 112}, 8},   // never sharper than 8
      {{50, 50, 100, 40}, 6, 4, 100, {44, 44, 112, 52}, 26},  // at most half the ring
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "padding " << c.padding << " width " << c.width << " radius " << c.radius);
    SurfacePtr s = make_surface(200, 200);
    draw_rect_focus(s.get(), c.rect, INK, c.padding, c.width, c.radius);
    SurfacePtr expected = make_surface(200, 200);
    draw_rounded_rect(expected.get(), INK, c.ring, c.width, c.ring_radius);
    std::string where;
    EXPECT_EQ(count_differences(s.get(), expected.get(), &where), 0) << where;
  }
}

TEST(KeyboardFocus, DefaultRingLeavesAGapAroundTheButton) {
  // The button is rounded like every button the game draws.
  const Rect button{50, 50, 100, 100};
  const Color grey{128, 128, 128};
  SurfacePtr s = make_surface(200, 200);
  draw_rounded_rect(s.get(), grey, button, 0, 18);
  draw_rect_focus(s.get(), button, INK);

  const Uint32 ink = mapped(s.get(), INK), bg = mapped(s.get(), BG);
  const Uint32 g = mapped(s.get(), grey);
  const int mid = 100;
  for (int d = 1; d <= 7; ++d) {  // d pixels outside the button's edge
    const Uint32 want = (d >= 3 && d <= 6) ? ink : bg;
    EXPECT_EQ(raw(s.get(), mid, button.y - d), want) << "above, " << d;
    EXPECT_EQ(raw(s.get(), mid, button.bottom() - 1 + d), want) << "below, " << d;
    EXPECT_EQ(raw(s.get(), button.x - d, mid), want) << "left, " << d;
    EXPECT_EQ(raw(s.get(), button.right() - 1 + d, mid), want) << "right, " << d;
  }
  EXPECT_EQ(raw(s.get(), 44, 44), bg);  // the ring's corner is rounded off
  int touched = 0;
  for (int y = button.y; y < button.bottom(); ++y)
    for (int x = button.x; x < button.right(); ++x)
      if (in_rounded(button, 18, x, y) && raw(s.get(), x, y) != g) ++touched;
  EXPECT_EQ(touched, 0);
}

}  // namespace
