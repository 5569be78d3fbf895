// The check-up's desktop program: its window, its records in the family's records folder, and
// every row that could not be written named at the end.
#include <SDL.h>

#include <iostream>
#include <memory>

#include "dual_task/entry.h"
#include "dual_task/language.h"
#include "game.h"
#include "platform/platform_utils.h"
#include "platform/records_folder.h"
#include "platform/stop_requests.h"

namespace {

void finish(checkup::CheckupGame& game) {
  game.finish_session("stopped");
  // Every row made so far is tried on the record queue, which then ends: from here on this
  // thread alone touches the writer.
  game.settle_records();
  dual_task::report_lost_record(game);
}

int desktop_main() {
  dual_task::watch_hangup();
  dual_task::prepare_standard_output();
  std::unique_ptr<checkup::CheckupGame> game;
  try {
    dual_task::EngineOptions options;
    options.fit_window = true;
    // The family's one records folder: where a platform keeps it under a game's name (macOS),
    // the first game's, so that both games' files lie side by side as on the other platforms.
    options.log_dir = dual_task::records_dir(dual_task::GAME_TITLE);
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
