// The presses a player needs between the check-up's blocks, played as a player would on the dummy
// video driver: every pause is one screen and one press, and the first game keeps its level
// summaries.
#include <string>
#include <vector>

#include "checkup/game.h"
#include "checkup/language.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;

namespace {

void press_space(ChoiceGame& game) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  e.key.timestamp = SDL_GetTicks();
  game.handle_event(e);
}

// What a player passes through before a block's first question: the screens in order (a study
// screen by its title, any other by its state's name), one press each.
struct Pause {
  int block = 0;  // the block whose first question ends the pause, from 0
  std::vector<std::string> screens;
};

// Plays a seeded check-up to its end by Space on every screen and the right arrow key on every
// question, and gives its pauses, the one before the first question included.
std::vector<Pause> pauses_of_a_checkup(const fs::path& logs) {
  EngineOptions options;
  options.log_dir = logs;
  options.make_level_manager = [] {
    return std::make_unique<checkup::CheckupLevels>(std::mt19937(41));
  };
  checkup::CheckupGame game(std::move(options));
  std::vector<Pause> pauses;
  Pause pause;
  pause.screens.push_back(state_name(game.state()));
  press_space(game);
  int answered_block = -1;
  for (int guard = 0; guard < 2000 && game.state() != GameState::GameComplete; ++guard) {
    if (!game.options_shown()) {
      if (game.state() == GameState::Feedback || game.blank_timer() > 0) {
        ADD_FAILURE() << "a press is needed during the feedback";
        break;
      }
      pause.screens.push_back(
          game.level_study_active()
              ? game.study_screens()[static_cast<std::size_t>(game.study_index())].title
              : state_name(game.state()));
      press_space(game);
      continue;
    }
    const int block = game.level_manager()->current_level();
    if (block != answered_block) {
      pause.block = block;
      pauses.push_back(pause);
      pause = {};
      answered_block = block;
    }
    tick(game);
    game.draw();  // the question's first frame: an answer counts from here
    const bool left = game.levels->current_question().correct == checkup::Side::Left;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = left ? SDLK_LEFT : SDLK_RIGHT;
    e.key.timestamp = *game.trial_shown_at_ms() + 900;
    game.handle_event(e);
    EXPECT_EQ(game.state(), GameState::Feedback);
    while (game.state() == GameState::Feedback || game.blank_timer() > 0) tick(game);
  }
  EXPECT_EQ(game.state(), GameState::GameComplete);
  // Nothing stands between the last answer and the check-up's own summary.
  EXPECT_TRUE(pause.screens.empty());
  return pauses;
}

}  // namespace

// Between two blocks, the rest included, one screen says what comes and one press goes on: no
// summary of the block before it, and the rest is not a screen of its own before the block's.
TEST(CheckupFlow, EveryPauseBetweenBlocksIsOneScreenAndOnePress) {
  TempDir logs;
  drain();
  const std::vector<Pause> pauses = pauses_of_a_checkup(logs.path());
  checkup::CheckupLevels levels{std::mt19937(41)};
  const checkup::CheckupPlan& plan = levels.plan();
  ASSERT_EQ(pauses.size(), plan.blocks.size());
  // The start: the start screen, then the first rule's instructions.
  EXPECT_EQ(pauses[0].screens.size(), 2u);
  int rests = 0;
  for (std::size_t i = 1; i < pauses.size(); ++i) {
    SCOPED_TRACE("before block " + std::to_string(pauses[i].block));
    EXPECT_EQ(pauses[i].block, static_cast<int>(i));
    const checkup::Block& block = plan.blocks[i];
    const std::vector<StudyScreen> own =
        checkup::block_screens(block, !block.practice && plan.blocks[i - 1].practice);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(pauses[i].screens, std::vector<std::string>{own[0].title});
    if (block.rest_before) {
      ++rests;
      // The rest and what comes after it share the one screen.
      EXPECT_EQ(own[0].title, "잠시 쉬어 가세요");
      EXPECT_EQ(own[0].lines.front(), "절반을 마쳤습니다.");
      EXPECT_EQ(own[0].lines[own[0].lines.size() - 2], "'색깔'과 '모양'이 섞여 나옵니다.");
    }
  }
  EXPECT_EQ(rests, 1);
}

// The first game's levels still end in their summary, which a press leaves for the next level.
TEST(CheckupFlow, TheFirstGameKeepsItsLevelSummary) {
  TempDir logs;
  drain();
  auto game = make_game(logs.path());
  EXPECT_TRUE(game->settings().LEVEL_SUMMARY);
  key(SDLK_SPACE);
  frame(*game);
  for (int guard = 0; guard < 100 && game->state() != GameState::LevelComplete; ++guard) {
    while (game->level_study_active() || game->study_phase()) {
      key(SDLK_SPACE);
      frame(*game);
    }
    ASSERT_TRUE(game->options_shown()) << state_name(game->state());
    answer_with_space(*game, correct_index(*game));
  }
  ASSERT_EQ(game->state(), GameState::LevelComplete);
  EXPECT_EQ(game->level_manager()->current_level(), 0);
  key(SDLK_SPACE);
  frame(*game);
  EXPECT_EQ(game->level_manager()->current_level(), 1);
  EXPECT_EQ(game->state(), GameState::Playing);
}
