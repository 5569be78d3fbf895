#include "checkup/web_game.h"

#include <memory>
#include <string>

#include "engine/entry_support.h"
#include "dual_task/report/progress_report.h"
#include "checkup/game.h"
#include "checkup/language.h"
#include "checkup/record_schema.h"

namespace checkup {

namespace page_calls = dual_task::page_calls;

page_calls::PageSettings page_settings() {
  const dual_task::GameSettings settings = checkup_settings();
  const dual_task::TextCatalogue& texts = checkup_texts();
  page_calls::PageSettings page;
  page.screen = settings.screen;
  page.record_files = {{"sessionsFile", std::string(GAME_KEY) + "_sessions.csv"},
                       {"trialsFile", TRIALS_FILE_NAME}};
  page.guide_text = texts.license_text;
  page.texts = page_calls::page_texts(dual_task::LanguageManager(texts));
  page.arrows_answer_by_side = settings.ARROWS_ANSWER_BY_SIDE;
  page.page_link = PAGE_LINK;
  return page;
}

page_calls::WebGame web_game() {
  page_calls::WebGame game;
  game.bundle = "velmora_41";
  game.session_name = GAME_KEY;
  game.make = [] { return std::make_unique<CheckupGame>(); };
  game.finish = [](dual_task::ChoiceGame& made) {
    made.finish_session("stopped");
    // Every row made so far is tried once more, then the record queue ends.
    made.settle_records();
    dual_task::report_lost_record(made);
  };
  game.page_settings = page_settings;
  // The family's report, made from every stored record of the games that share the store.
  game.progress_report = [] {
    const SessionLogger probe(GAME_KEY);
    return dual_task::make_progress_report_html(probe.log_dir());
  };
  return game;
}

}  // namespace checkup
