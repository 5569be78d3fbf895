// The check-up's plan: what each question shows, the blocks, and the balance of the mixed block,
// over many seeds and several designs.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "checkup/attributes.h"
#include "checkup/trial_plan.h"

using namespace checkup;

namespace {

// The two mixed sizes, 3 and 9, are odd on purpose: a block's first question has no transition, so
// 9 questions leave 8, which split into 4 repeats and 4 switches.
const Design SMALL{2, 3, 4, 9};
// The single blocks here hold 7 questions, an odd number that cannot be split evenly between left
// and right, so this design exercises the tolerance of one in the side checks.
const Design ODD_SINGLE{3, 5, 7, 15};
// Must stay below SMALL and ODD_SINGLE: the vector copies them, and globals in one source file are
// initialised in the order they are defined.
const std::vector<Design> DESIGNS{CHECKUP_DESIGN, SMALL, ODD_SINGLE};

// Seeds a new generator for each plan, so a failing seed can be replayed alone. With the default,
// a check sees 3 × 150 = 450 plans.
template <typename F>
void for_plans(F check, int seeds = 150) {
  for (const Design& d : DESIGNS) {
    for (int seed = 0; seed < seeds; ++seed) {
      std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
      const CheckupPlan plan = make_checkup_plan(random, d);
      // The trace lives until the end of this pass of the loop, so a failure inside check is
      // printed with its design and seed.
      SCOPED_TRACE("design " + std::to_string(d.single_block) + "/" + std::to_string(d.mixed_half) +
                   ", seed " + std::to_string(seed));
      check(plan);
      // An ASSERT inside check leaves only the lambda, so the loops have to ask for the failure
      // themselves. Without this stop, one broken rule would be reported again for hundreds of
      // plans.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Adds two comparisons, so the result runs from 0 (nothing in common) to 2 (the same picture).
int shared_attributes(const Picture& a, const Picture& b) {
  return (a.colour == b.colour) + (a.shape == b.shape);
}

// Counts the current run and restarts it at 1 when the value changes: left, left, right gives 1,
// 2, 1 and returns 2. An empty vector returns 0.
template <typename T>
int longest_run(const std::vector<T>& v) {
  int longest = 0, run = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The test for i > 0 has to come first, since it keeps v[i - 1] from being read before the
    // start.
    run = i > 0 && v[i] == v[i - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// Copies the half-open range from first to first + count. The block must lie inside the plan's
// questions, because the iterators are not checked.
std::vector<Question> questions_of(const CheckupPlan& plan, const Block& b) {
  return {plan.questions.begin() + static_cast<std::ptrdiff_t>(b.first),
          plan.questions.begin() + static_cast<std::ptrdiff_t>(b.first + b.count)};
}

}  // namespace

// Only the rule can answer: neither option is the object, each shares one attribute with it, and
// the rule picks the right one; the two options never move.
TEST(CheckupPlan, EveryOptionSharesExactlyOneAttributeAndTheRuleDecides) {
  for_plans([](const CheckupPlan& plan) {
    // With a blue circle and an amber star as options, a blue star shares its colour with one and
    // its shape with the other, so the answer turns on the rule alone.
    EXPECT_EQ(shared_attributes(plan.options[0], plan.options[1]), 0);
    for (const Question& q : plan.questions) {
      ASSERT_EQ(q.options, plan.options) << "options moved";
      EXPECT_EQ(shared_attributes(q.object, q.options[0]), 1);
      EXPECT_EQ(shared_attributes(q.object, q.options[1]), 1);
      const Picture& right = q.options[q.correct == Side::Left ? 0 : 1];
      const Picture& other = q.options[q.correct == Side::Left ? 1 : 0];
      EXPECT_TRUE(matches(q.object, right, q.rule));
      EXPECT_FALSE(matches(q.object, other, q.rule));
    }
  });
}

TEST(CheckupPlan, BlocksComeInTheirOrderWithTheRestHalfway) {
  struct Expected {
    BlockKind kind;
    std::optional<Rule> rule;
    bool practice, rest_before;
    int size;
  };
  const Design& d = CHECKUP_DESIGN;
  // After the practice, the scored blocks mirror each other around the rest: colour, shape, mixed,
  // then mixed, shape, colour.
  const std::vector<Expected> expected{
      {BlockKind::Single, Rule::Colour, true, false, d.practice_per_rule},
      {BlockKind::Single, Rule::Shape, true, false, d.practice_per_rule},
      {BlockKind::Mixed, std::nullopt, true, false, d.mixed_practice},
      {BlockKind::Single, Rule::Colour, false, false, d.single_block},
      {BlockKind::Single, Rule::Shape, false, false, d.single_block},
      {BlockKind::Mixed, std::nullopt, false, false, d.mixed_half},
      {BlockKind::Mixed, std::nullopt, false, true, d.mixed_half},
      {BlockKind::Single, Rule::Shape, false, false, d.single_block},
      {BlockKind::Single, Rule::Colour, false, false, d.single_block},
  };
  std::mt19937 random(7);
  const CheckupPlan plan = make_checkup_plan(random);
  // Has to stop the test on a mismatch, because the loop below indexes plan.blocks by the expected
  // size.
  ASSERT_EQ(plan.blocks.size(), expected.size());
  std::size_t next = 0, scored_before_rest = 0, scored_after_rest = 0;
  bool rest_seen = false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Block& b = plan.blocks[i];
    SCOPED_TRACE("block " + std::to_string(i));
    EXPECT_EQ(b.kind, expected[i].kind);
    EXPECT_EQ(b.rule, expected[i].rule);
    EXPECT_EQ(b.practice, expected[i].practice);
    EXPECT_EQ(b.rest_before, expected[i].rest_before);
    EXPECT_EQ(b.count, static_cast<std::size_t>(expected[i].size));
    // next is the sum of the counts so far, so blocks must follow one another with no gap or
    // overlap; the check after the loop then shows that they use up the questions.
    EXPECT_EQ(b.first, next);
    next += b.count;
    // Updated before the count is added, so the block that opens with the rest belongs to the
    // second half.
    rest_seen = rest_seen || b.rest_before;
    if (!b.practice) (rest_seen ? scored_after_rest : scored_before_rest) += b.count;
  }
  EXPECT_EQ(next, plan.questions.size());
  EXPECT_EQ(scored_before_rest, scored_after_rest) << "the rest is not halfway";
}

// Per question: its block's kind and rule, scored unless practice, first of block exactly at the
// start, a transition that agrees with the rules.
TEST(CheckupPlan, QuestionsAgreeWithTheirBlocks) {
  for_plans([](const CheckupPlan& plan) {
    for (std::size_t bi = 0; bi < plan.blocks.size(); ++bi) {
      const Block& b = plan.blocks[bi];
      const std::vector<Question> qs = questions_of(plan, b);
      for (std::size_t i = 0; i < qs.size(); ++i) {
        const Question& q = qs[i];
        EXPECT_EQ(q.block, bi);
        EXPECT_EQ(q.kind, b.kind);
        EXPECT_EQ(q.scored, !b.practice);
        EXPECT_EQ(q.first_of_block, i == 0);
        // Mixed blocks carry no rule of their own, so only single blocks can be compared here.
        if (b.rule) {
          EXPECT_EQ(q.rule, *b.rule);
        }
        // The comparison starts afresh in each block: its opening question is First even when the
        // previous block ended on the same rule.
        const Transition t = i == 0                     ? Transition::First
                             : q.rule == qs[i - 1].rule ? Transition::Repeat
                                                        : Transition::Switch;
        EXPECT_EQ(q.transition, t) << "question " << i;
      }
    }
  });
}

TEST(CheckupPlan, MixedBlocksBalanceSwitchesRepeatsRulesAndSides) {
  for_plans([](const CheckupPlan& plan) {
    for (const Block& b : plan.blocks) {
      if (b.kind != BlockKind::Mixed) continue;
      const std::vector<Question> qs = questions_of(plan, b);
      // The sums below read column 1 as repeats and column 2 as switches, so they depend on the
      // numeric order of Transition; column 0 holds the opening question.
      int cell[2][3] = {};  // questions by rule and transition
      int left[2][3] = {};  // of them, answered on the left
      std::vector<Rule> rules;
      std::vector<bool> switches;  // after the first question
      for (const Question& q : qs) {
        ++cell[static_cast<int>(q.rule)][static_cast<int>(q.transition)];
        left[static_cast<int>(q.rule)][static_cast<int>(q.transition)] += q.correct == Side::Left;
        rules.push_back(q.rule);
        if (q.transition != Transition::First)
          switches.push_back(q.transition == Transition::Switch);
      }
      // The opening question is taken off first: 15 questions leave 14 transitions, 7 of each
      // type. As 7 is odd, the two rules may then share them 4 to 3.
      const int half = static_cast<int>(b.count - 1) / 2;
      const int repeats = cell[0][1] + cell[1][1], n_switches = cell[0][2] + cell[1][2];
      EXPECT_EQ(repeats, half);
      EXPECT_EQ(n_switches, half);
      EXPECT_LE(std::abs(cell[0][1] - cell[1][1]), 1) << "repeats lean to one rule";
      EXPECT_LE(std::abs(cell[0][2] - cell[1][2]), 1) << "switches lean to one rule";
      EXPECT_LE(longest_run(rules), MAX_RUN);
      // longest_run would also count stretches of repeats, so this loop counts switches only and
      // drops to 0 at a repeat.
      int switch_run = 0, longest_switch_run = 0;
      for (bool s : switches) {
        switch_run = s ? switch_run + 1 : 0;
        longest_switch_run = std::max(longest_switch_run, switch_run);
      }
      EXPECT_LE(longest_switch_run, MAX_RUN);
      for (int r = 0; r < 2; ++r) {
        for (int t = 1; t < 3; ++t) {
          // Doubling avoids fractions: a cell of 5 may have 2 or 3 lefts (a difference of 1),
          // while a cell of 4 needs exactly 2.
          EXPECT_LE(std::abs(2 * left[r][t] - cell[r][t]), 1) << "sides lean in a cell";
        }
      }
    }
  });
}

TEST(CheckupPlan, CorrectSideBalancedPerBlockAndNeverLongRuns) {
  for_plans([](const CheckupPlan& plan) {
    for (const Block& b : plan.blocks) {
      std::vector<Side> sides;
      int lefts = 0;
      for (const Question& q : questions_of(plan, b)) {
        sides.push_back(q.correct);
        lefts += q.correct == Side::Left;
      }
      // For 7 questions, 3 lefts give |6 - 7| = 1 and pass, while 2 give 3 and fail. The count is
      // made signed because the difference can be negative.
      EXPECT_LE(std::abs(2 * lefts - static_cast<int>(b.count)), 1);
      EXPECT_LE(longest_run(sides), MAX_RUN);
    }
  });
}

// A player cannot guess a side: over many check-ups the next scored question's side agrees with
// the one before about half the time, and which picture sits on the left changes between them.
TEST(CheckupPlan, SidesAndPlacesUnpredictableAcrossCheckups) {
  int same = 0, pairs = 0, blue_left = 0;
  const int seeds = 400;
  for (int seed = 0; seed < seeds; ++seed) {
    std::mt19937 random(static_cast<std::mt19937::result_type>(1000 + seed));
    const CheckupPlan plan = make_checkup_plan(random);
    blue_left += plan.options[0].colour == Colour::Blue;
    for (std::size_t i = 1; i < plan.questions.size(); ++i) {
      const Question& a = plan.questions[i - 1];
      const Question& b = plan.questions[i];
      // Pairs across a block boundary are left out, as sides are balanced within a block. Testing
      // b alone is enough, since a block is either wholly practice or wholly scored.
      if (a.block != b.block || !b.scored) continue;
      ++pairs;
      same += a.correct == b.correct;
    }
  }
  const double share = static_cast<double>(same) / pairs;
  // The bounds reach further below one half than above it because balance favours a change of
  // side: in a random order of 4 lefts and 4 rights, a left is followed by another with chance
  // 3/7, about 0.43.
  EXPECT_GT(share, 0.40);
  EXPECT_LT(share, 0.55);
  // Multiplying before dividing keeps the integer arithmetic exact: 400 * 35 / 100 is 140, and the
  // upper bound is 260.
  EXPECT_GT(blue_left, seeds * 35 / 100);
  EXPECT_LT(blue_left, seeds * 65 / 100);
}

TEST(CheckupPlan, SameSeedSamePlan) {
  std::mt19937 a(42), b(42), c(43);
  const CheckupPlan pa = make_checkup_plan(a), pb = make_checkup_plan(b), pc = make_checkup_plan(c);
  auto same = [](const CheckupPlan& x, const CheckupPlan& y) {
    // The sizes are compared first so that the loop can index both plans with one counter.
    if (x.questions.size() != y.questions.size() || x.options != y.options) return false;
    for (std::size_t i = 0; i < x.questions.size(); ++i) {
      const Question &p = x.questions[i], &q = y.questions[i];
      if (p.rule != q.rule || p.object != q.object || p.correct != q.correct) return false;
    }
    return true;
  };
  EXPECT_TRUE(same(pa, pb));
  EXPECT_FALSE(same(pa, pc));
}

TEST(CheckupPlan, DesignsWithoutRoomAreRefused) {
  // Each row changes one number of {4, 7, 8, 51}. The even mixed sizes 6 and 50 leave 5 and 49
  // transitions, which cannot be halved; a mixed size of 1 is odd but leaves none.
  const std::vector<Design> bad{{0, 7, 8, 51}, {4, 6, 8, 51}, {4, 7, 1, 51}, {4, 7, 8, 50},
                                {4, 7, 8, 1},  {4, 1, 8, 51}, {-3, 7, 8, 51}};
  for (const Design& d : bad) {
    std::mt19937 random(1);
    EXPECT_THROW(make_checkup_plan(random, d), std::invalid_argument)
        << d.practice_per_rule << " " << d.mixed_practice << " " << d.single_block << " "
        << d.mixed_half;
  }
}

TEST(CheckupPlan, NamesForScreenReaders) {
  struct Case {
    Picture picture;
    const char* name;
  };
  const std::vector<Case> cases{{{Colour::Blue, Shape::Circle}, "파랑 동그라미"},
                                {{Colour::Blue, Shape::Star}, "파랑 별"},
                                {{Colour::Amber, Shape::Circle}, "주황 동그라미"},
                                {{Colour::Amber, Shape::Star}, "주황 별"}};
  for (const Case& c : cases) EXPECT_EQ(accessible_name(c.picture), c.name);
  // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
  EXPECT_STREQ(rule_word(Rule::Colour), "색깔");
  EXPECT_STREQ(rule_word(Rule::Shape), "모양");
}

TEST(CheckupPlan, DrawBelowIsUniform) {
  std::mt19937 random(5);
  const int n = 3, draws = 30000;
  int counts[n] = {};
  for (int i = 0; i < draws; ++i) {
    const std::uint32_t x = draw_below(random, n);
    // Must stop the test before the value is used as an index into counts.
    ASSERT_LT(x, static_cast<std::uint32_t>(n));
    ++counts[x];
  }
  // Each count should be near 10000 with a standard deviation of √(30000 × 1/3 × 2/3), about 82.
  // The fixed seed gives the same draws on each run.
  for (int c : counts) EXPECT_NEAR(c, draws / n, 400);  // about 5 standard deviations
}
