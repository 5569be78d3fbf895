#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "dual_task/constants.h"
#include "platform/platform_utils.h"

int main(int argc, char** argv) {
  // Real surfaces without a display.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  dual_task::set_resource_base_dir(GAME_DIR);
  dual_task::set_screen_size(1440, 900);
  TTF_Init();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
