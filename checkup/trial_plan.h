// The plan of one check-up: its blocks and questions as plain data, which the game turns into
// trials. Every question shows one picture and the same two option pictures, which keep their
// places through the check-up; each option shares exactly one attribute with the object, so only
// the rule (colour or shape) decides which one is right.
//
// Order: instructions and a short practice of each rule and of the two mixed, not scored; then
// colour only, shape only, the mixed block in two halves with a rest between them, shape only,
// colour only. The single-rule blocks lie symmetrically around the mixed block, so a player who
// speeds up (or tires) through the session biases the mixing cost less than with the mixed block
// at either end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "checkup/attributes.h"

namespace checkup {

enum class BlockKind : std::uint8_t { Single, Mixed };
// Against the question before in the same block; the first question of a block has none.
enum class Transition : std::uint8_t { First, Repeat, Switch };
enum class Side : std::uint8_t { Left, Right };

// Block sizes, in questions. A mixed block has an odd size: after its first question, equal
// numbers of switches and repeats.
struct Design {
  int practice_per_rule = 4;
  int mixed_practice = 7;
  int single_block = 8;  // each of the four single-rule blocks
  int mixed_half = 51;   // each of the two halves of the mixed block
};
inline constexpr Design CHECKUP_DESIGN{};

// No rule and no correct side runs longer than this within a block, nor a run of switches.
inline constexpr int MAX_RUN = 4;

struct Block {
  BlockKind kind = BlockKind::Single;
  std::optional<Rule> rule;  // the one rule of a single-rule block; none for a mixed one
  bool practice = false;     // not scored
  bool rest_before = false;  // a rest screen comes before this block
  std::size_t first = 0;     // index of its first question in CheckupPlan::questions
  std::size_t count = 0;
};

struct Question {
  std::size_t block = 0;  // index into CheckupPlan::blocks
  BlockKind kind = BlockKind::Single;
  Rule rule = Rule::Colour;
  Transition transition = Transition::First;
  Picture object;
  std::array<Picture, 2> options;  // left, right: the same for every question of the check-up
  Side correct = Side::Left;
  bool scored = false;          // false for practice
  bool first_of_block = false;  // its time is not counted (see measures)
};

struct CheckupPlan {
  std::array<Picture, 2> options;
  std::vector<Block> blocks;
  std::vector<Question> questions;
};

// A whole check-up drawn from `random` (the same seed gives the same plan on every platform: only
// the engine's raw numbers are used, never a library distribution). Throws std::invalid_argument
// for a design with an empty block or an even mixed half.
CheckupPlan make_checkup_plan(std::mt19937& random, const Design& design = CHECKUP_DESIGN);

// A whole number in [0, n), n > 0, without bias.
std::uint32_t draw_below(std::mt19937& random, std::uint32_t n);

}  // namespace checkup
