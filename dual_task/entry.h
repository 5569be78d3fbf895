// What the desktop entry (main.cpp) and the browser run of this game (web_game.cpp) share: the
// start-up banner and the end of a run.
#pragma once

// The family's part of a run's end (report_lost_record), which finish_and_report ends with.
#include "engine/entry_support.h"

namespace dual_task {

class Game;

// The five-line banner on standard output.
void print_banner();
// The end of every run, however it came: the open session is finished as stopped, and whatever
// could not be written is named.
void finish_and_report(Game& game);

}  // namespace dual_task
