// The check-up's words for its colours, shapes and rules: shown on its screens, spoken by screen
// readers and written into its trial records, so they are its catalogue's words as much as its
// records' values, and they live apart from the plan's code.
#include "checkup/attributes.h"

namespace checkup {

const char* colour_name(Colour c) {
  return c == Colour::Blue ? "파랑" : "주황";
}

const char* shape_name(Shape s) {
  return s == Shape::Circle ? "동그라미" : "별";
}

const char* rule_word(Rule r) {
  return r == Rule::Colour ? "색깔" : "모양";
}

}  // namespace checkup
