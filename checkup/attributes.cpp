#include "attributes.h"

namespace checkup {

const char* colour_name(Colour c) {
  return c == Colour::Blue ? "파랑" : "주황";
}

Rgb colour_rgb(Colour c) {
  return c == Colour::Blue ? Rgb{20, 70, 170} : Rgb{245, 170, 0};
}

const char* shape_name(Shape s) {
  return s == Shape::Circle ? "동그라미" : "별";
}

const char* rule_word(Rule r) {
  return r == Rule::Colour ? "색깔" : "모양";
}

std::string accessible_name(const Picture& p) {
  return std::string(colour_name(p.colour)) + " " + shape_name(p.shape);
}

bool matches(const Picture& a, const Picture& b, Rule rule) {
  return rule == Rule::Colour ? a.colour == b.colour : a.shape == b.shape;
}

}  // namespace checkup
