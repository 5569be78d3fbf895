// The check-up's screens compared pixel for pixel with their golden images in docs/screenshots
// (checkup_*.png), drawn with the pinned font. A screen without its image, or one that differs,
// is written to the golden-actual folder of the build for a look; after an intended change the
// new drawing replaces the image.
#include <SDL_image.h>

#include <functional>

#include "checkup/game.h"
#include "test_support.h"

using namespace dual_task;
using namespace test_support;

namespace {

SurfacePtr as_argb(SDL_Surface* s) {
  return SurfacePtr(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
}

void press_key(ChoiceGame& game, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.timestamp = SDL_GetTicks();
  game.handle_event(e);
}

void past_study(ChoiceGame& game) {
  while (game.level_study_active()) press_key(game, SDLK_SPACE);
}

// Answers the shown question right by its arrow and runs the feedback out.
void answer_right(checkup::CheckupGame& game) {
  game.draw();
  const bool left = game.levels->current_question().correct == checkup::Side::Left;
  press_key(game, left ? SDLK_LEFT : SDLK_RIGHT);
  while (game.state() == GameState::Feedback || game.blank_timer() > 0) tick(game);
}

// Every screen to compare, made by playing a seeded check-up.
void make_screens(const std::function<void(const std::string&, SDL_Surface*)>& take) {
  TempDir logs;
  drain();
  EngineOptions options;
  options.log_dir = logs.path();
  options.make_level_manager = [] {
    return std::make_unique<checkup::CheckupLevels>(std::mt19937(41));
  };
  checkup::CheckupGame game(std::move(options));
  game.draw();
  take("checkup_menu", game.screen());
  press_key(game, SDLK_SPACE);
  game.draw();
  take("checkup_instructions", game.screen());
  past_study(game);
  game.draw();
  take("checkup_question_practice", game.screen());
  // A wrong practice answer: the feedback that explains.
  const bool right_is_left = game.levels->current_question().correct == checkup::Side::Left;
  press_key(game, right_is_left ? SDLK_RIGHT : SDLK_LEFT);
  tick(game);
  game.draw();
  take("checkup_feedback_practice", game.screen());
  while (game.state() == GameState::Feedback || game.blank_timer() > 0) tick(game);
  // A scored block of one rule: its word on the rule, then a question with the shape cue.
  game.start_level(4);
  game.draw();
  take("checkup_block_start", game.screen());
  past_study(game);
  game.draw();
  take("checkup_question", game.screen());
  const bool left = game.levels->current_question().correct == checkup::Side::Left;
  press_key(game, left ? SDLK_LEFT : SDLK_RIGHT);
  tick(game);
  game.draw();
  take("checkup_feedback", game.screen());
  while (game.state() == GameState::Feedback) tick(game);
  game.draw();
  take("checkup_blank", game.screen());
  // The rest between the two halves of the mixed block.
  game.start_level(6);
  game.draw();
  take("checkup_rest", game.screen());
  // The last block played out, then the summary.
  game.start_level(8);
  past_study(game);
  for (int i = 0; i < 100 && game.state() == GameState::Playing; ++i) answer_right(game);
  EXPECT_EQ(game.state(), GameState::GameComplete);
  game.draw();
  take("checkup_summary", game.screen());
}

}  // namespace

TEST(CheckupScreens, EveryScreenMatchesItsImage) {
  ASSERT_TRUE(fs::exists(PINNED_FONT)) << PINNED_FONT << " comes from Debian's fonts-nanum";
  PinnedResources pinned(PINNED_FONT);
  const fs::path golden_dir = GOLDEN_DIR;
  const fs::path actual_dir = GOLDEN_ACTUAL_DIR;
  int made = 0;
  make_screens([&](const std::string& name, SDL_Surface* screen) {
    SCOPED_TRACE(name);
    ++made;
    SurfacePtr got = as_argb(screen);
    ASSERT_TRUE(got);
    const fs::path golden = golden_dir / (name + ".png");
    SurfacePtr loaded(IMG_Load(golden.c_str()));
    SurfacePtr want = as_argb(loaded.get());
    int differing = -1;
    if (want && want->w == got->w && want->h == got->h) {
      differing = 0;
      for (int y = 0; y < got->h; ++y) {
        const auto* a = static_cast<const Uint32*>(got->pixels) + y * got->pitch / 4;
        const auto* b = static_cast<const Uint32*>(want->pixels) + y * want->pitch / 4;
        for (int x = 0; x < got->w; ++x) differing += (a[x] & 0xffffffu) != (b[x] & 0xffffffu);
      }
    }
    if (differing != 0) {
      fs::create_directories(actual_dir);
      const fs::path actual = actual_dir / (name + ".png");
      IMG_SavePNG(screen, actual.c_str());
      ADD_FAILURE() << (differing < 0 ? std::string("no golden image of this size ")
                                      : std::to_string(differing) + " pixels differ from ")
                    << golden << "; this drawing is in " << actual;
    }
  });
  EXPECT_EQ(made, 10);
}
