// Fonts through SDL_ttf: the desktop draws its texts itself.
#include "senior_helpers.h"

#include <SDL_ttf.h>

Font Font::open(const std::string& file, int size, long index) {
  if (!TTF_WasInit() && TTF_Init() != 0) return Font();
  return Font(TTF_OpenFontIndex(file.c_str(), size, index));
}

Font::~Font() {
  if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

SurfacePtr Font::render(const std::string& text, Color color) const {
  if (!font_ || text.empty()) return nullptr;
  const SDL_Color c{static_cast<Uint8>(color.r), static_cast<Uint8>(color.g),
                    static_cast<Uint8>(color.b), 255};
  return SurfacePtr(TTF_RenderUTF8_Blended(font_, text.c_str(), c));
}

int Font::width(const std::string& text) const {
  if (!font_ || text.empty()) return 0;
  if (const auto it = widths_.find(text); it != widths_.end()) return it->second;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font_, text.c_str(), &w, &h) != 0) return 0;
  if (widths_.size() >= CACHE_LIMIT * 8) widths_.clear();
  widths_.emplace(text, w);
  return w;
}

int Font::line_height() const {
  return font_ ? TTF_FontLineSkip(font_) : 0;
}
