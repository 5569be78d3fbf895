// The start-up banner and the end of a run, shared by the desktop and browser entries.
#include "dual_task/entry.h"

#include <iostream>
#include <string>

#include "dual_task/constants.h"
#include "dual_task/game.h"
#include "dual_task/language.h"
#include "platform/platform_utils.h"
#include "ui_kit/family_texts.h"

namespace dual_task {

void print_banner() {
  const std::string rule(60, '=');
  std::cout << rule << "\n"
            << GAME_TITLE << "\n"
            << GAME_SUBTITLE << "\n"
            << rule << "\n"
            << fill_text(family_text("banner_platform"), {get_platform()}) << std::endl;
}

void finish_and_report(Game& game) {
  game.finish_session("stopped");
  // Every row made so far is tried on the record queue, which then ends: from here on this
  // thread alone touches the writer.
  game.settle_records();
  const std::size_t waiting = game.session_logger()->writer().pending().size();
  report_lost_record(game);
  // Rows that only this last try wrote were not in the build asked for at their session's end:
  // one more build, so that the page on disk agrees with the files once the game has closed.
  if (game.session_logger()->writer().pending().size() < waiting) game.request_report();
  // The page on disk shows this run's last session before the program ends, and a failure to
  // write it is named below.
  game.wait_for_report();
  if (game.report_error) {
    std::cerr << REPORT_NOT_WRITTEN << ": " << *game.report_error << std::endl;
  }
}

}  // namespace dual_task
