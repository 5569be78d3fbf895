// The check-up's desktop program: its window, its records in the family's records folder, and
// every row that could not be written named at the end.
#include <SDL.h>

#include <iostream>
#include <memory>

#include "dual_task/entry.h"
#include "game.h"
#include "platform/platform_utils.h"
#include "platform/records_folder.h"
#include "platform/stop_requests.h"

namespace {

void finish(checkup::CheckupGame& game) {
  game._finish_session("stopped");
  dual_task::report_lost_record(game);
}

int desktop_main() {
  dual_task::watch_hangup();
  dual_task::prepare_standard_output();
  std::unique_ptr<checkup::CheckupGame> game;
  try {
    dual_task::EngineOptions options;
    options.fit_window = true;
    options.log_dir = dual_task::records_dir();
    game = std::make_unique<checkup::CheckupGame>(std::move(options));
    dual_task::watch_display_loss([&game] { finish(*game); });
    game->run();
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
  } catch (...) {
  }
  dual_task::watch_display_loss(nullptr);  // the display is closed below; the records are done
  if (game) finish(*game);
  game.reset();
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int, char**) {
  return desktop_main();
}
