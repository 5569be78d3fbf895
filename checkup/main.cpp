// The check-up's desktop program: a stop without a display, its window, its records in the
// family's records folder, and every row that could not be written named at the end.
#include <SDL.h>

#include <iostream>
#include <memory>

#include "engine/entry_support.h"
#include "checkup/game.h"
#include "platform/platform_utils.h"
#include "platform/records_folder.h"
#include "platform/stop_requests.h"
#include "ui_kit/family_texts.h"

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
  if (dual_task::stop_without_display()) return 0;
  std::unique_ptr<checkup::CheckupGame> game;
  try {
    dual_task::EngineOptions options;
    options.fit_window = true;
    // The family's one records folder, so that both games' files lie side by side.
    options.log_dir = dual_task::records_dir(dual_task::family_text("records_folder"));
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
