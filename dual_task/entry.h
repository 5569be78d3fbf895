// What the desktop entry (main.cpp) and the browser run of this game (web_game.cpp) share: the
// start-up banner and the end of a run.
#pragma once

namespace dual_task {

class ChoiceGame;
class Game;

// The five-line banner on standard output.
void print_banner();
// Names on standard error every record that could not be written (each file with its reason and
// the number of rows) and every row that was written but not synced, after one last try. The
// record queue has been settled first (finish_and_report does).
void report_lost_record(ChoiceGame& game);
// The end of every run, however it came: the open session is finished as stopped, and whatever
// could not be written is named.
void finish_and_report(Game& game);

}  // namespace dual_task
