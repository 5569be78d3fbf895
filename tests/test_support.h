// Shared fixtures: a game on the dummy video driver with a seeded level manager, synthetic input
// events and a reader for a game's record file (the files themselves: test_files.h).
#pragma once

#include <SDL.h>
#include <csv.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dual_task/game.h"
#include "dual_task/levels.h"
#include "test_files.h"

namespace test_support {

namespace fs = std::filesystem;

// Resource lookups go to a directory of the caller's own while this lives. With a font file
// given, that file is the font every screen is drawn with (it sits where the font chain looks
// first), whatever fonts the system has.
class PinnedResources {
 public:
  explicit PinnedResources(const fs::path& font = {}) {
    if (!font.empty()) {
      fs::create_directories(dir_.path() / "assets" / "fonts");
      fs::create_symlink(font, dir_.path() / "assets" / "fonts" / "malgun.ttf");
    }
    dual_task::set_resource_base_dir(dir_.path().string());
  }
  ~PinnedResources() { dual_task::set_resource_base_dir(GAME_DIR); }
  PinnedResources(const PinnedResources&) = delete;
  PinnedResources& operator=(const PinnedResources&) = delete;
  const fs::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// The font that screenshots and golden images are drawn with: a file from Debian's
// fonts-nanum, named here so that a change of the system's fonts cannot change them.
inline const fs::path PINNED_FONT = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";

inline const char* const CSV_NAME = "velmora_40_dual_task_switching_sessions.csv";

inline std::unique_ptr<dual_task::Game> make_game(const fs::path& log_dir, unsigned seed = 7,
                                                  bool web = false,
                                                  dual_task::WebPage* page = nullptr) {
  dual_task::EngineOptions options;
  options.web = web;
  options.page = page;
  options.log_dir = log_dir;
  options.make_level_manager = [seed] {
    return std::make_unique<dual_task::LevelManager>(std::mt19937(seed));
  };
  return std::make_unique<dual_task::Game>(std::move(options));
}

inline void push(SDL_Event event) {
  SDL_PushEvent(&event);
}

inline void key(SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  push(e);
}

inline void click(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  push(e);
}

inline void finger(float x, float y) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 1;
  e.tfinger.x = x;
  e.tfinger.y = y;
  push(e);
}

inline void wheel(int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  push(e);
}

inline void quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  push(e);
}

// Drops whatever the dummy driver queued on its own.
inline void drain() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// One frame as the loop runs it, without the wait. Gives handle_events' result.
inline bool frame(dual_task::ChoiceGame& game) {
  const bool running = game.handle_events();
  game.update();
  game.draw();
  return running;
}

inline void frames(dual_task::ChoiceGame& game, int n) {
  for (int i = 0; i < n; ++i) frame(game);
}

// A frame without drawing, for long flows whose drawing other tests check.
inline bool tick(dual_task::ChoiceGame& game) {
  const bool running = game.handle_events();
  game.update();
  return running;
}

// Answers the current trial with the given option by Space, then runs out the feedback,
// drawing the first and last frames.
inline void answer_with_space(dual_task::ChoiceGame& game, int option) {
  game.focus_option(option);
  key(SDLK_SPACE);
  frame(game);
  while (game.state() == dual_task::GameState::Feedback) {
    if (game.feedback_timer() > 1) {
      tick(game);
    } else {
      frame(game);
    }
  }
}

inline int correct_index(dual_task::ChoiceGame& game) {
  return game.level_manager()->get_current_trial().correct_index;
}

// The records of a game's file, once every record write the game asked for so far has been
// tried (they are written on a thread of their own).
inline std::vector<std::vector<std::string>> read_records(dual_task::ChoiceGame& game,
                                                          const fs::path& file) {
  game.wait_for_records();
  return read_csv(file);
}

}  // namespace test_support
