// No font engine: in the browser the hosting page draws every text and the canvas only shapes,
// so no font is opened and nothing is measured. Every Font is empty.
#include "senior_helpers.h"

Font Font::open(const std::string&, int, long) {
  return Font();
}

Font::~Font() = default;

SurfacePtr Font::render(const std::string&, Color) const {
  return nullptr;
}

int Font::width(const std::string&) const {
  return 0;
}

int Font::line_height() const {
  return 0;
}
