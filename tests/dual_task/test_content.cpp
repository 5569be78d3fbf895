// Settings, text catalogue and the rule-switching trial generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dual_task/constants.h"
#include "dual_task/language.h"
#include "dual_task/levels.h"
#include "ui_kit/text_catalogue.h"

using namespace dual_task;

TEST(Settings, FontSizesFollowTheHeight) {
  struct Case {
    int height, large, medium, small;
  };
  // The expected sizes fit 7.5%, 5.5% and 3.8% of the height with the fraction dropped: 768 *
  // 0.075 = 57.6 is expected as 57, where rounding to nearest would give 58.
  for (const Case& c : {Case{740, 55, 40, 28}, Case{900, 67, 49, 34}, Case{768, 57, 42, 29}}) {
    set_screen_size(1100, c.height);
    EXPECT_EQ(screen_settings().FONT_SIZE_LARGE, c.large) << c.height;
    EXPECT_EQ(screen_settings().FONT_SIZE_MEDIUM, c.medium) << c.height;
    EXPECT_EQ(screen_settings().FONT_SIZE_SMALL, c.small) << c.height;
  }
  // The screen size outlives the test, so the last case's 1100 by 768 must not leak into tests
  // that run later in the same process.
  set_screen_size(1440, 900);
}

TEST(Settings, BrowserBuildIsAlways1440By900) {
  EXPECT_EQ(get_optimal_screen_size(true), std::make_pair(1440, 900));
}

TEST(Language, CatalogueLookupAndFallback) {
  LanguageManager lang(game_texts());
  EXPECT_EQ(lang.get_text("study_hint"), "연구 힌트");
  // A key without a text comes back as the key itself.
  EXPECT_EQ(lang.get_text("pairs_found"), "pairs_found");
  EXPECT_EQ(lang.get_text("controls"), lang.get_subtitle());
  EXPECT_EQ(lang.get_text("paper_basis"), PAPER_BASIS);
  EXPECT_EQ(lang.get_current_language(), "ko");
  EXPECT_EQ(TRANSLATIONS().size(), 19u);
}

TEST(Language, GuideTextHasEighteenLines) {
  std::vector<std::string> lines;
  std::string text = LICENSE_TEXT;
  // The loop below relies on this: without a final newline, find() returns npos, end + 1 wraps to
  // 0 and the loop starts over forever.
  ASSERT_EQ(text.back(), '\n');
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 18u);
  for (int empty : {2, 8, 14, 15}) EXPECT_TRUE(lines[empty - 1].empty()) << empty;
  // The comparison is by bytes: two spaces, then the first byte of a three-byte UTF-8 character.
  for (int indented : {5, 7}) EXPECT_EQ(lines[indented - 1].substr(0, 3), "  \xEC") << indented;
}

// Levels count from 0 here. Each pair checks both sides of a change: 6 and 7 for the switching
// pace, 13 and 14 for the third rule. Level 500 shows that levels past the end keep all three
// rules.
TEST(LevelPlan, SwitchPointsByLevel) {
  EXPECT_EQ(get_level_config(6).switch_every, 3);
  EXPECT_EQ(get_level_config(7).switch_every, 1);
  EXPECT_EQ(get_level_config(13).rules.size(), 2u);
  EXPECT_EQ(get_level_config(14).rules, (std::vector<std::string>{"color", "shape", "size"}));
  EXPECT_EQ(get_level_config(500).rules.size(), 3u);
}

TEST(LevelManager, RuleSequencesFollowThePlan) {
  LevelManager lm{std::mt19937(1)};
  std::set<std::string> seen_late;
  for (int round = 0; round < 40; ++round) {
    for (int level = 0; level < 20; ++level) {
      lm.start_level(level);
      const auto& t = lm.trials();
      ASSERT_EQ(t.size(), 6u);
      if (level <= 6) {
        // Up to level 6 the six trials form two runs of three, such as color, color, color, shape,
        // shape, shape.
        EXPECT_TRUE(t[0].rule == t[1].rule && t[1].rule == t[2].rule);
        EXPECT_TRUE(t[3].rule == t[4].rule && t[4].rule == t[5].rule);
        EXPECT_NE(t[2].rule, t[3].rule);
        EXPECT_NE(t[0].rule, "size");
      } else {
        for (int i = 1; i < 6; ++i) EXPECT_NE(t[i].rule, t[i - 1].rule) << level;
        if (level <= 13) {
          for (const auto& trial : t) EXPECT_NE(trial.rule, "size");
        } else {
          for (const auto& trial : t) seen_late.insert(trial.rule);
        }
      }
    }
  }
  // Gathered over all rounds, since a single sequence of six may alternate between just two rules.
  EXPECT_EQ(seen_late.size(), 3u);
}

TEST(LevelManager, TrialsAreWellFormed) {
  LevelManager lm{std::mt19937(99)};
  for (int level = 0; level < 20; ++level) {
    lm.start_level(level);
    for (const SwitchTrial& t : lm.trials()) {
      const auto& pool = pool_for(t.rule);
      const std::size_t expected = t.rule == "size" ? 2u : 4u;
      ASSERT_EQ(t.options.size(), expected);
      // This form reads as many pool entries as there are options, so the size check above has to
      // come first.
      EXPECT_TRUE(std::is_permutation(t.options.begin(), t.options.end(), pool.begin()));
      const std::string value = t.rule == "color"   ? t.item.color
                                : t.rule == "shape" ? t.item.shape
                                                    : t.item.size;
      EXPECT_EQ(t.answer, value);
      EXPECT_EQ(t.options[static_cast<std::size_t>(t.correct_index)], value);
      EXPECT_EQ(t.prompt, t.item.size + " " + t.item.color + " " + t.item.shape + "\n이것의 " +
                              rule_word(t.rule) + "은 무엇인가요?");
      EXPECT_TRUE(t.image.empty() && t.study_text.empty() && t.option_images.empty());
    }
  }
}

TEST(LevelManager, ProgressScoreAndLevelInfo) {
  LevelManager lm{std::mt19937(5)};
  LevelInfo before = lm.get_level_info();
  // The reported level is one above the index: 1 before any start, 4 after start_level(3).
  EXPECT_EQ(before.level, 1);
  EXPECT_EQ(before.total_questions, 0);
  lm.start_level(3);
  LevelInfo info = lm.get_level_info();
  EXPECT_EQ(info.level, 4);
  EXPECT_EQ(info.question, 1);
  EXPECT_EQ(info.total_questions, 6);
  EXPECT_EQ(info.score, 0);

  const int correct = lm.get_current_trial().correct_index;
  // An index outside the options counts as a wrong answer and leaves the score alone, which is why
  // it is 2 after the two right answers below.
  EXPECT_FALSE(lm.check_answer(7));
  EXPECT_FALSE(lm.check_answer(-1));
  EXPECT_TRUE(lm.check_answer(correct));
  EXPECT_TRUE(lm.check_answer(correct));  // answering twice counts twice
  EXPECT_EQ(lm.get_level_info().score, 2);
  EXPECT_EQ(lm.score(), 2);

  for (int i = 0; i < 5; ++i) EXPECT_TRUE(lm.next_trial());
  // Past the sixth trial next_trial() returns false and the current trial stays the same object,
  // yet the question number keeps rising with each call, to 7 and then 8.
  const Trial* sixth = &lm.get_current_trial();
  EXPECT_FALSE(lm.next_trial());
  EXPECT_EQ(&lm.get_current_trial(), sixth);
  EXPECT_EQ(lm.get_level_info().question, 7);
  EXPECT_FALSE(lm.next_trial());
  EXPECT_EQ(lm.get_level_info().question, 8);

  lm.start_level(3);  // starting again resets question and score
  EXPECT_EQ(lm.get_level_info().question, 1);
  EXPECT_EQ(lm.get_level_info().score, 0);
}

TEST(LevelManager, LastLevelAndUnboundedNextLevel) {
  LevelManager lm{std::mt19937(5)};
  for (int level = 0; level < 25; ++level) {
    lm.start_level(level);
    // Every index from 19 up counts as last, not just 19 itself.
    EXPECT_EQ(lm.is_last_level(), level >= 19) << level;
  }
  // Moving on from 24 gives 25: the level is not held at the total of 20.
  lm.next_level();
  EXPECT_EQ(lm.current_level(), 25);
  EXPECT_EQ(lm.get_total_levels(), 20);
}
