#include "checkup/trial_plan.h"

#include <stdexcept>
#include <utility>

namespace checkup {

std::uint32_t draw_below(std::mt19937& random, std::uint32_t n) {
  // Raw 32-bit draws above the last whole multiple of n are drawn again, so every value is
  // equally likely and no library's distribution enters.
  const std::uint32_t limit = (0xFFFFFFFFu / n) * n;
  std::uint32_t x = 0;
  do {
    x = static_cast<std::uint32_t>(random());
  } while (x >= limit);
  return x % n;
}

namespace {

// Rejection loops end far sooner in practice (a few tries); the cap only keeps a loop finite.
constexpr int MAX_TRIES = 100000;

template <typename T>
void shuffle(std::vector<T>& v, std::mt19937& random) {
  for (std::size_t i = v.size(); i > 1; --i) {
    std::swap(v[i - 1], v[draw_below(random, static_cast<std::uint32_t>(i))]);
  }
}

Side correct_side(const Picture& object, const std::array<Picture, 2>& options, Rule rule) {
  return matches(object, options[0], rule) ? Side::Left : Side::Right;
}

template <typename T>
int longest_run(const std::vector<T>& v) {
  int longest = 0, run = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    run = i > 0 && v[i] == v[i - 1] ? run + 1 : 1;
    if (run > longest) longest = run;
  }
  return longest;
}

// The two objects of the check-up: each takes its colour from one option and its shape from the
// other, so the colour rule and the shape rule point at opposite sides.
std::array<Picture, 2> crossed(const std::array<Picture, 2>& options) {
  return {Picture{options[0].colour, options[1].shape},
          Picture{options[1].colour, options[0].shape}};
}

// The object that makes `side` the right answer under `rule`.
Picture object_for(Side side, Rule rule, const std::array<Picture, 2>& options) {
  for (const Picture& object : crossed(options)) {
    if (correct_side(object, options, rule) == side) return object;
  }
  return options[0];  // not reached: the crossed objects point at both sides
}

// Objects for the questions of one block. The correct side is balanced within each group of
// questions whose times are compared (a single-rule block as a whole; in a mixed block each rule
// with each transition), the odd groups' extra answers shared between the sides so that the block
// as a whole differs by one at most, and it is never the same more than MAX_RUN times running.
void assign_objects(std::vector<Question>& block, const std::array<Picture, 2>& options,
                    std::mt19937& random) {
  std::vector<std::vector<std::size_t>> groups(6);
  for (std::size_t i = 0; i < block.size(); ++i) {
    const Question& q = block[i];
    const int key = q.kind == BlockKind::Single
                        ? 0
                        : static_cast<int>(q.rule) * 3 + static_cast<int>(q.transition);
    groups[static_cast<std::size_t>(key)].push_back(i);
  }
  for (int tries = 0; tries < MAX_TRIES; ++tries) {
    std::vector<Side> extras;
    for (const auto& g : groups) {
      if (g.size() % 2 == 1) extras.push_back(extras.size() % 2 == 0 ? Side::Left : Side::Right);
    }
    if (extras.size() % 2 == 1 && draw_below(random, 2) == 1) extras.back() = Side::Right;
    shuffle(extras, random);
    std::size_t next_extra = 0;
    for (const auto& g : groups) {
      std::vector<Side> sides(g.size());
      for (std::size_t k = 0; k < sides.size(); ++k)
        sides[k] = k % 2 == 0 ? Side::Left : Side::Right;
      if (sides.size() % 2 == 1) sides.back() = extras[next_extra++];
      shuffle(sides, random);
      for (std::size_t k = 0; k < g.size(); ++k) {
        Question& q = block[g[k]];
        q.correct = sides[k];
        q.object = object_for(q.correct, q.rule, options);
      }
    }
    std::vector<Side> run;
    for (const Question& q : block) run.push_back(q.correct);
    if (longest_run(run) <= MAX_RUN) return;
  }
}

// The rules and transitions of a mixed block of `size` (odd) questions: after the first, equal
// numbers of switches and repeats, no rule kept and no switching kept for more than MAX_RUN
// questions, and the repeats shared evenly between the rules (the switches alternate between
// them by themselves).
std::vector<std::pair<Rule, Transition>> mixed_sequence(int size, std::mt19937& random) {
  const int half = (size - 1) / 2;
  std::vector<std::pair<Rule, Transition>> seq;
  for (int tries = 0; tries < MAX_TRIES; ++tries) {
    seq.clear();
    Rule rule = draw_below(random, 2) == 0 ? Rule::Colour : Rule::Shape;
    seq.emplace_back(rule, Transition::First);
    int repeats = half, switches = half, rule_run = 1, switch_run = 0;
    bool stuck = false;
    while (repeats + switches > 0) {
      const bool can_repeat = repeats > 0 && rule_run < MAX_RUN;
      const bool can_switch = switches > 0 && switch_run < MAX_RUN;
      if (!can_repeat && !can_switch) {
        stuck = true;
        break;
      }
      bool repeat = can_repeat;
      if (can_repeat && can_switch) {
        repeat = draw_below(random, static_cast<std::uint32_t>(repeats + switches)) <
                 static_cast<std::uint32_t>(repeats);
      }
      if (repeat) {
        --repeats;
        ++rule_run;
        switch_run = 0;
        seq.emplace_back(rule, Transition::Repeat);
      } else {
        --switches;
        rule = rule == Rule::Colour ? Rule::Shape : Rule::Colour;
        rule_run = 1;
        ++switch_run;
        seq.emplace_back(rule, Transition::Switch);
      }
    }
    if (stuck) continue;
    int colour_repeats = 0;
    for (const auto& [r, t] : seq) colour_repeats += t == Transition::Repeat && r == Rule::Colour;
    const int shape_repeats = half - colour_repeats;
    if (colour_repeats - shape_repeats <= 1 && shape_repeats - colour_repeats <= 1) return seq;
  }
  return seq;
}

void check(const Design& d) {
  if (d.practice_per_rule < 1 || d.single_block < 2 || d.mixed_practice < 3 || d.mixed_half < 3 ||
      d.mixed_practice % 2 == 0 || d.mixed_half % 2 == 0) {
    throw std::invalid_argument(
        "check-up design: every block needs questions, a single-rule block at least 2, and a "
        "mixed block an odd number of at least 3");
  }
}

}  // namespace

CheckupPlan make_checkup_plan(std::mt19937& random, const Design& design) {
  check(design);
  CheckupPlan plan;
  const Colour c0 = draw_below(random, 2) == 0 ? Colour::Blue : Colour::Amber;
  const Colour c1 = c0 == Colour::Blue ? Colour::Amber : Colour::Blue;
  const Shape s0 = draw_below(random, 2) == 0 ? Shape::Circle : Shape::Star;
  const Shape s1 = s0 == Shape::Circle ? Shape::Star : Shape::Circle;
  plan.options = {Picture{c0, s0}, Picture{c1, s1}};

  auto add_block = [&](BlockKind kind, std::optional<Rule> rule, int size, bool practice,
                       bool rest_before) {
    Block b{
        kind, rule, practice, rest_before, plan.questions.size(), static_cast<std::size_t>(size)};
    std::vector<Question> qs;
    if (kind == BlockKind::Single) {
      for (int i = 0; i < size; ++i) {
        Question q;
        q.rule = *rule;
        q.transition = i == 0 ? Transition::First : Transition::Repeat;
        qs.push_back(q);
      }
    } else {
      for (const auto& [r, t] : mixed_sequence(size, random)) {
        Question q;
        q.rule = r;
        q.transition = t;
        qs.push_back(q);
      }
    }
    for (Question& q : qs) {
      q.block = plan.blocks.size();
      q.kind = kind;  // before the objects: their balance is by kind
      q.options = plan.options;
      q.scored = !practice;
    }
    qs.front().first_of_block = true;
    assign_objects(qs, plan.options, random);
    plan.questions.insert(plan.questions.end(), qs.begin(), qs.end());
    plan.blocks.push_back(b);
  };

  const Design& d = design;
  add_block(BlockKind::Single, Rule::Colour, d.practice_per_rule, true, false);
  add_block(BlockKind::Single, Rule::Shape, d.practice_per_rule, true, false);
  add_block(BlockKind::Mixed, std::nullopt, d.mixed_practice, true, false);
  add_block(BlockKind::Single, Rule::Colour, d.single_block, false, false);
  add_block(BlockKind::Single, Rule::Shape, d.single_block, false, false);
  add_block(BlockKind::Mixed, std::nullopt, d.mixed_half, false, false);
  add_block(BlockKind::Mixed, std::nullopt, d.mixed_half, false, true);
  add_block(BlockKind::Single, Rule::Shape, d.single_block, false, false);
  add_block(BlockKind::Single, Rule::Colour, d.single_block, false, false);
  return plan;
}

}  // namespace checkup
