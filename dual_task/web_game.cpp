#include "dual_task/web_game.h"

#include "dual_task/entry.h"
#include "dual_task/game.h"
#include "dual_task/report/progress_report.h"

namespace dual_task {

page_calls::PageSettings page_settings() {
  page_calls::PageSettings page;
  page.screen = screen_settings();
  page.record_files = {{"sessionsFile", SESSIONS_FILE_NAME}, {"trialsFile", TRIALS_FILE_NAME}};
  page.guide_text = LICENSE_TEXT;
  page.texts = page_calls::page_texts(LanguageManager(game_texts()));
  page.page_link = PAGE_LINK;
  return page;
}

page_calls::WebGame web_game() {
  page_calls::WebGame game;
  game.bundle = "velmora_40";
  game.session_name = GAME_KEY;
  game.make = [] { return std::make_unique<Game>(); };
  // Only this game's entry makes the game it ends.
  game.finish = [](ChoiceGame& made) { finish_and_report(static_cast<Game&>(made)); };
  game.page_settings = page_settings;
  game.progress_report = [] {
    // The page has the stored files put in the log directory first.
    const SessionLogger probe(GAME_KEY);
    return make_progress_report_html(probe.log_dir());
  };
  return game;
}

}  // namespace dual_task
