#include "senior_helpers.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

Font& Font::operator=(Font&& other) noexcept {
  if (this != &other) {
    Font closing(std::move(*this));  // the destructor of the font file in use closes the face
    font_ = other.font_;
    other.font_ = nullptr;
    images_ = std::move(other.images_);
    widths_ = std::move(other.widths_);
    other.images_.clear();
    other.widths_.clear();
  }
  return *this;
}

std::shared_ptr<SDL_Surface> Font::render_cached(const std::string& text, Color color) const {
  if (!font_ || text.empty()) return nullptr;
  std::string key(reinterpret_cast<const char*>(&color), sizeof color);
  key += text;
  if (const auto it = images_.find(key); it != images_.end()) return it->second;
  if (images_.size() >= CACHE_LIMIT) images_.clear();  // callers hold their own references
  std::shared_ptr<SDL_Surface> image(render(text, color).release(), SurfaceDeleter());
  if (image) images_.emplace(std::move(key), image);
  return image;
}

void blit(SDL_Surface* target, SDL_Surface* image, int x, int y) {
  if (!target || !image) return;
  SDL_Rect dst{x, y, image->w, image->h};
  SDL_BlitSurface(image, nullptr, target, &dst);
}

Rect blit_centered(SDL_Surface* target, SDL_Surface* image, int cx, int cy) {
  if (!image) return Rect::centered_at(0, 0, cx, cy);
  const Rect placed = Rect::centered_at(image->w, image->h, cx, cy);
  blit(target, image, placed.x, placed.y);
  return placed;
}

namespace {

// Horizontal inset of a rounded shape's edge on row `row` (0 = top row) for a shape of height h
// and corner radius r: the pixel centres closer than r to the corner circle's centre are inside.
int corner_inset(int row, int h, int r) {
  if (r <= 0) return 0;
  int dy_row;
  if (row < r) {
    dy_row = r - row;  // distance band above the circle centre
  } else if (row >= h - r) {
    dy_row = row - (h - r) + 1;
  } else {
    return 0;
  }
  const double dy = dy_row - 0.5;
  const double dx = std::sqrt(std::max(0.0, static_cast<double>(r) * r - dy * dy));
  // Pixel column c (from the corner) is inside when its centre r - c - 0.5 <= dx.
  const int inset = static_cast<int>(std::ceil(r - 0.5 - dx));
  return std::max(0, inset);
}

void fill_span(SDL_Surface* target, Uint32 pixel, int x0, int x1, int y) {
  if (x1 <= x0) return;
  SDL_Rect span{x0, y, x1 - x0, 1};
  SDL_FillRect(target, &span, pixel);
}

}  // namespace

void draw_rounded_rect(SDL_Surface* target, Color color, const Rect& rect, int width, int radius) {
  if (!target || rect.w <= 0 || rect.h <= 0) return;
  const Uint32 pixel = SDL_MapRGB(target->format, static_cast<Uint8>(color.r),
                                  static_cast<Uint8>(color.g), static_cast<Uint8>(color.b));
  const int r = std::max(0, std::min(radius, std::min(rect.w, rect.h) / 2));
  const bool filled = width <= 0 || width * 2 >= std::min(rect.w, rect.h);
  const Rect inner{rect.x + width, rect.y + width, rect.w - 2 * width, rect.h - 2 * width};
  const int inner_r = std::max(0, r - width);
  for (int row = 0; row < rect.h; ++row) {
    const int y = rect.y + row;
    if (y < 0 || y >= target->h) continue;
    const int inset = corner_inset(row, rect.h, r);
    const int left = rect.x + inset;
    const int right = rect.right() - inset;
    const int inner_row = y - inner.y;
    if (filled || inner_row < 0 || inner_row >= inner.h) {
      fill_span(target, pixel, left, right, y);
      continue;
    }
    const int in_inset = corner_inset(inner_row, inner.h, inner_r);
    fill_span(target, pixel, left, inner.x + in_inset, y);
    fill_span(target, pixel, inner.right() - in_inset, right, y);
  }
}

void draw_panel(SDL_Surface* screen, const Rect& rect, Color fill_color, Color border_color,
                int radius, int border_width) {
  draw_rounded_rect(screen, fill_color, rect, 0, radius);
  draw_rounded_rect(screen, border_color, rect, border_width, radius);
}

void draw_button(SDL_Surface* screen, const Rect& rect, const std::string& label, const Font& font,
                 Color fill_color, Color border_color, Color text_color) {
  draw_panel(screen, rect, fill_color, border_color, 18, 3);
  const auto image = font.render_cached(label, text_color);
  blit_centered(screen, image.get(), rect.centerx(), rect.centery());
}

std::vector<std::string> wrap_text(const std::string& text, const Font& font, int max_width) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty()) return {""};
  std::vector<std::string> lines;
  std::string current = words.front();
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string candidate = current + " " + words[i];
    if (font.width(candidate) <= max_width) {
      current = std::move(candidate);
    } else {
      lines.push_back(current);
      current = words[i];
    }
  }
  lines.push_back(current);
  return lines;
}

void draw_wrapped_text(SDL_Surface* screen, const std::string& text, const Font& font, Color color,
                       const Rect& rect, int line_gap, const std::string& align) {
  const std::vector<std::string> lines = wrap_text(text, font, rect.w);
  const int line_height = font.line_height() + line_gap;
  const int block_height = static_cast<int>(lines.size()) * line_height - line_gap;
  int y = rect.y + std::max(0, Rect::floor_half(rect.h - block_height));
  for (const auto& line : lines) {
    const auto image = font.render_cached(line, color);
    if (image) {
      if (align == "left") {
        blit(screen, image.get(), rect.x, y);
      } else {
        blit_centered(screen, image.get(), rect.centerx(), y + image->h / 2);
      }
    }
    y += line_height;
  }
}
