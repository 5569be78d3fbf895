/*
 * Maps colours to their fills, composes a picture's spoken name and compares two pictures by the
 * one attribute a rule selects.
 */
#include "checkup/attributes.h"

namespace checkup {

Rgb colour_rgb(Colour c) {
  return c == Colour::Blue ? Rgb{20, 70, 170} : Rgb{245, 170, 0};
}

std::string accessible_name(const Picture& p) {
  return std::string(colour_name(p.colour)) + " " + shape_name(p.shape);
}

bool matches(const Picture& a, const Picture& b, Rule rule) {
  return rule == Rule::Colour ? a.colour == b.colour : a.shape == b.shape;
}

}  // namespace checkup
