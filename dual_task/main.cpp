// Program entry: the desktop loop, or the browser entry in the WebAssembly build.
#include <SDL.h>

#include <iostream>
#include <memory>
#include <utility>

#include "dual_task/constants.h"
#include "dual_task/entry.h"
#include "dual_task/game.h"
#include "dual_task/language.h"
#include "platform/platform_utils.h"
#include "platform/records_folder.h"
#include "platform/stop_requests.h"
#include "ui_kit/family_texts.h"
#include "page_bridge/web_entry.h"
#include "dual_task/web_game.h"

namespace dual_task {

int desktop_main() {
  watch_hangup();
  init_screen_settings(false);
  prepare_standard_output();
  print_banner();
  if (stop_without_display()) return 0;
  std::unique_ptr<Game> game;
  try {
    EngineOptions options;
    options.fit_window = true;
    options.log_dir = records_dir(family_text("records_folder"));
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
