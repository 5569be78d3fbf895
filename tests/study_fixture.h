// A small content fixture with study screens, study lines and pictures, and a writer for the
// picture files it uses.
#pragma once

#include <SDL_image.h>

#include "test_support.h"

namespace test_support {

using namespace dual_task;

// Content with everything the engine can show: study screens before each level, then one
// trial with a study line, one with a picture prompt and one with picture options.
class StudyContent : public LevelManagerBase {
 public:
  std::vector<StudyScreen> screens;
  std::vector<Trial> trials;
  int level = 0, index = 0, score = 0;

  void start_level(int level_index) override {
    level = level_index;
    index = 0;
    score = 0;
  }
  const Trial& get_current_trial() const override {
    return trials[static_cast<std::size_t>(index)];
  }
  bool check_answer(int option) override {
    const bool ok = option == trials[static_cast<std::size_t>(index)].correct_index;
    score += ok;
    return ok;
  }
  bool next_trial() override {
    if (index + 1 >= static_cast<int>(trials.size())) return false;
    ++index;
    return true;
  }
  bool is_last_level() const override { return level >= 1; }
  void next_level() override { ++level; }
  LevelInfo get_level_info() const override {
    return {level + 1, index + 1, static_cast<int>(trials.size()), score};
  }
  int current_level() const override { return level; }
  std::vector<StudyScreen> study_screens() const override { return screens; }
};

// A picture of the given size, filled with one opaque colour, under assets/icons.
inline void write_png(const fs::path& dir, const std::string& name, int w, int h,
                      Color c = {200, 40, 40}) {
  fs::create_directories(dir / "assets" / "icons");
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
  ASSERT_EQ(IMG_SavePNG(s.get(), (dir / "assets" / "icons" / name).c_str()), 0);
}

}  // namespace test_support
