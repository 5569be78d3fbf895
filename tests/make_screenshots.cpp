// Writes a PNG of every screen, drawn by the real game on the dummy video driver with the
// pinned font: make_screenshots <output directory> [width height]
// Written to docs/screenshots, these are the README's screenshots and the golden images that
// the tests compare against (scripts/update_screenshots.sh).
#include <cstdio>
#include <cstdlib>

#include "screens.h"

using namespace test_support;

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s <output directory> [width height]\n", argv[0]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  dual_task::set_resource_base_dir(GAME_DIR);
  const int w = argc == 4 ? std::atoi(argv[2]) : 1440;
  const int h = argc == 4 ? std::atoi(argv[3]) : 900;
  dual_task::set_screen_size(w, h);
  const fs::path out = argv[1];
  fs::create_directories(out);
  int failures = 0;
  make_all_screens([&](const std::string& name, SDL_Surface* screen) {
    const fs::path file = out / (name + ".png");
    if (IMG_SavePNG(screen, file.string().c_str()) != 0) {
      std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), IMG_GetError());
      ++failures;
      return;
    }
    std::printf("%s\n", file.c_str());
  });
  return failures == 0 ? 0 : 1;
}
