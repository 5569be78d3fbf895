// Every screen compared pixel for pixel with its golden image in docs/screenshots, drawn with
// the pinned font. After an intended change, scripts/update_screenshots.sh draws them anew,
// and the change shows up in review as changed images.
#include <set>

#include "screens.h"

using namespace dual_task;
using namespace test_support;

namespace {

SurfacePtr as_argb(SDL_Surface* s) {
  return SurfacePtr(s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
}

Uint32 rgb_at(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] & 0xffffffu;
}

}  // namespace

TEST(GoldenImages, EveryScreenMatchesItsImage) {
  ASSERT_TRUE(fs::exists(PINNED_FONT)) << PINNED_FONT << " comes from Debian's fonts-nanum";
  set_screen_size(1440, 900);
  const fs::path golden_dir = GOLDEN_DIR;
  const fs::path actual_dir = GOLDEN_ACTUAL_DIR;
  std::set<std::string> made;
  make_all_screens([&](const std::string& name, SDL_Surface* screen) {
    SCOPED_TRACE(name);
    made.insert(name);
    const fs::path golden = golden_dir / (name + ".png");
    SurfacePtr loaded(IMG_Load(golden.c_str()));
    ASSERT_TRUE(loaded) << "no golden image " << golden;
    SurfacePtr want = as_argb(loaded.get());
    SurfacePtr got = as_argb(screen);
    ASSERT_TRUE(want && got);
    ASSERT_EQ(got->w, want->w);
    ASSERT_EQ(got->h, want->h);
    int differing = 0;
    std::string first;
    for (int y = 0; y < got->h; ++y) {
      for (int x = 0; x < got->w; ++x) {
        if (rgb_at(got.get(), x, y) != rgb_at(want.get(), x, y) && ++differing <= 5) {
          first += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
      }
    }
    if (differing > 0) {
      fs::create_directories(actual_dir);
      const fs::path actual = actual_dir / (name + ".png");
      IMG_SavePNG(screen, actual.c_str());
      ADD_FAILURE() << differing << " pixels differ from " << golden << ", first at" << first
                    << "; this drawing is in " << actual
                    << "; if the change is intended, run scripts/update_screenshots.sh";
    }
  });
  EXPECT_GE(made.size(), 13u);
  // Every image of a native screen belongs to one that is still drawn. The browser page's own
  // images (web_), the report page, the Windows program under wine and the desktop window on a
  // virtual display (desktop_) are taken by other tools; the check-up's (checkup_) by its own test.
  auto taken_elsewhere = [](const std::string& stem) {
    for (const char* prefix : {"web_", "report", "windows_", "desktop_", "checkup_"}) {
      if (stem.rfind(prefix, 0) == 0) return true;
    }
    return false;
  };
  for (const auto& entry : fs::directory_iterator(golden_dir)) {
    const std::string stem = entry.path().stem().string();
    if (entry.path().extension() != ".png" || taken_elsewhere(stem)) continue;
    EXPECT_TRUE(made.count(stem)) << entry.path() << " is no longer drawn";
  }
}
