// Program entry: the desktop loop, or the browser entry in the WebAssembly build.
#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dual_task/constants.h"
#include "dual_task/entry.h"
#include "dual_task/game.h"
#include "dual_task/language.h"
#include "platform/platform_utils.h"
#include "platform/records_folder.h"
#include "platform/stop_requests.h"
#include "page_bridge/web_entry.h"
#include "dual_task/web_game.h"

namespace dual_task {

// SDL quietly falls back to a window nobody can see when there is no display (over SSH, say).
// Gives the reason to stop when that happened without SDL_VIDEODRIVER asking for it.
std::optional<std::string> missing_display() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return std::string(SDL_GetError());
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string chosen = driver ? driver : "";
  if (chosen != "offscreen" && chosen != "dummy") return std::nullopt;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && SDL_strcasecmp(asked, chosen.c_str()) == 0) return std::nullopt;
  std::string why = "SDL fell back to its \"" + chosen + "\" video driver";
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    why += "; neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  const std::string sdl_error = SDL_GetError();
  if (!sdl_error.empty()) why += "; SDL: " + sdl_error;
  return why;
}

int desktop_main() {
  watch_hangup();
  init_screen_settings(false);
  prepare_standard_output();
  print_banner();
  if (const auto why = missing_display()) {
    std::cerr << "no display found: " << *why << std::endl;
    SDL_Quit();
    return 0;
  }
  std::unique_ptr<Game> game;
  try {
    EngineOptions options;
    options.fit_window = true;
    options.log_dir = records_dir(GAME_TITLE);
    game = std::make_unique<Game>(std::move(options));
    watch_display_loss([&game] { finish_and_report(*game); });
    game->run();
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
  } catch (...) {
  }
  watch_display_loss(nullptr);  // the display is closed below; the records are done here
  if (game) finish_and_report(*game);
  game.reset();
  SDL_Quit();
  return 0;
}

}  // namespace dual_task

int main(int, char**) {
#ifdef __EMSCRIPTEN__
  dual_task::init_screen_settings(true);
  dual_task::print_banner();
  dual_task::run_web(dual_task::web_game());
  return 0;
#else
  return dual_task::desktop_main();
#endif
}
