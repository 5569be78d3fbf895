// What a check-up question is made of: two colours and two shapes, each with its Korean name, and
// a picture (a shape in a colour) with the short name a screen reader says for it.
//
// The two colours are a dark blue and a light amber: blue against yellow-orange stays apart for the
// red-green deficiencies, and the lightness step between them (about 35 L* under every simulated
// deficiency, tritanopia included) keeps them apart where hue fails, as in the yellowed lens of
// older eyes. Shapes are drawn filled in their colour with a dark outline, so the shape never
// depends on the colour's contrast with the card.
#pragma once

#include <cstdint>
#include <string>

namespace checkup {

enum class Colour : std::uint8_t { Blue, Amber };
enum class Shape : std::uint8_t { Circle, Star };
// Which attribute decides the answer.
enum class Rule : std::uint8_t { Colour, Shape };

inline constexpr int COLOUR_COUNT = 2;
inline constexpr int SHAPE_COUNT = 2;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Picture {
  Colour colour = Colour::Blue;
  Shape shape = Shape::Circle;
  friend bool operator==(const Picture& a, const Picture& b) {
    return a.colour == b.colour && a.shape == b.shape;
  }
  friend bool operator!=(const Picture& a, const Picture& b) { return !(a == b); }
};

// The colour's word (attribute_words.cpp).
const char* colour_name(Colour c);
// sRGB fill of the colour.
Rgb colour_rgb(Colour c);
// The outline every shape is drawn with.
inline constexpr Rgb SHAPE_OUTLINE{40, 40, 40};
// The shape's word (attribute_words.cpp).
const char* shape_name(Shape s);
// The rule's cue word (attribute_words.cpp).
const char* rule_word(Rule r);
// The picture's accessible name: its colour's word, a space, its shape's word.
std::string accessible_name(const Picture& p);

// True when the two pictures agree on the attribute the rule asks for.
bool matches(const Picture& a, const Picture& b, Rule rule);

}  // namespace checkup
