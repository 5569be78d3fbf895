// What the program entries of every game of the family share: the stop when SDL found no real
// display, and the naming of every record that could not be written at the end of a run.
#pragma once

#include <optional>
#include <string>

namespace dual_task {

class ChoiceGame;

// SDL quietly falls back to a window nobody can see when there is no display (over SSH, say).
// Gives the reason to stop when that happened without SDL_VIDEODRIVER asking for it.
std::optional<std::string> missing_display();
// When there is no display (missing_display), says why on standard error and shuts SDL down:
// the program then ends at once, as a normal run does.
bool stop_without_display();

// Names on standard error every record that could not be written (each file with its reason and
// the number of rows) and every row that was written but not synced, after one last try. The
// record queue has been settled first.
void report_lost_record(ChoiceGame& game);

}  // namespace dual_task
