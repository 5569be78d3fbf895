// Drawing helpers shared by the family of games: geometry, colours, fonts, rounded panels,
// buttons and word-wrapped text blocks.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Color {
  int r = 0, g = 0, b = 0;
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color& o) const { return !(*this == o); }
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// Integer rectangle; every halving rounds down.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;

  int right() const { return x + w; }
  int bottom() const { return y + h; }
  int centerx() const { return x + floor_half(w); }
  int centery() const { return y + floor_half(h); }
  Point center() const { return {centerx(), centery()}; }
  Rect inflate(int dw, int dh) const {
    return {x - floor_half(dw), y - floor_half(dh), w + dw, h + dh};
  }
  bool contains(int px, int py) const {
    return x <= px && px < right() && y <= py && py < bottom();
  }
  static Rect centered_at(int width, int height, int cx, int cy) {
    return {cx - floor_half(width), cy - floor_half(height), width, height};
  }
  SDL_Rect sdl() const { return {x, y, w, h}; }
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
  static int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
};

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL_ttf's font handle, declared as SDL_ttf.h declares it and kept opaque here: the browser
// build has no font engine and compiles this header without SDL_ttf.
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

// A loaded font at a pixel size. An empty Font renders nothing and measures zero, so a machine
// without any usable font still runs.
class Font {
 public:
  Font() = default;
  explicit Font(TTF_Font* font) : font_(font) {}
  Font(Font&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
  Font& operator=(Font&& other) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  // Opens face `index` of a font file at a pixel size; an empty Font when that fails.
  static Font open(const std::string& file, int size, long index = 0);

  bool valid() const { return font_ != nullptr; }
  TTF_Font* get() const { return font_; }
  // Anti-aliased text on a transparent background; nullptr for an empty text or a failure.
  SurfacePtr render(const std::string& text, Color color) const;
  // The same image, kept for later frames: screens redraw the same texts 60 times a second.
  std::shared_ptr<SDL_Surface> render_cached(const std::string& text, Color color) const;
  int width(const std::string& text) const;
  int line_height() const;

 private:
  static constexpr std::size_t CACHE_LIMIT = 512;
  TTF_Font* font_ = nullptr;
  mutable std::unordered_map<std::string, std::shared_ptr<SDL_Surface>> images_;
  mutable std::unordered_map<std::string, int> widths_;
};

// Blends an image onto the target with its top-left corner at (x, y).
void blit(SDL_Surface* target, SDL_Surface* image, int x, int y);
// Draws a rendered line with its centre at (cx, cy) and returns where it was placed.
Rect blit_centered(SDL_Surface* target, SDL_Surface* image, int cx, int cy);

// Rectangle with quarter-circle corners; width 0 fills it, a positive width draws a band of that
// many pixels inside its edge. Pixels are set, never blended.
void draw_rounded_rect(SDL_Surface* target, Color color, const Rect& rect, int width, int radius);
void draw_panel(SDL_Surface* screen, const Rect& rect, Color fill_color, Color border_color,
                int radius = 20, int border_width = 2);
void draw_button(SDL_Surface* screen, const Rect& rect, const std::string& label, const Font& font,
                 Color fill_color, Color border_color, Color text_color);
std::vector<std::string> wrap_text(const std::string& text, const Font& font, int max_width);
void draw_wrapped_text(SDL_Surface* screen, const std::string& text, const Font& font, Color color,
                       const Rect& rect, int line_gap = 8, const std::string& align = "center");
