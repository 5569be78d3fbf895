// No font engine: in the browser the hosting page draws every text and the canvas only shapes,
// so no font is opened and nothing is measured. Every Font is empty.
#include "senior_helpers.h"

Font Font::open(const std::string&, int, long) {
  return Font();
}

Font& Font::operator=(Font&& other) noexcept {
  if (this != &other) {
    font_ = other.font_;
    other.font_ = nullptr;
    images_ = std::move(other.images_);
    widths_ = std::move(other.widths_);
    other.images_.clear();
    other.widths_.clear();
  }
  return *this;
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
