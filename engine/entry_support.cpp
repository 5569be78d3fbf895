#include "engine/entry_support.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

#include "engine/choice_engine.h"
#include "ui_kit/family_texts.h"

namespace dual_task {

std::optional<std::string> missing_display() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return std::string(SDL_GetError());
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string chosen = driver ? driver : "";
  if (chosen != "offscreen" && chosen != "dummy") return std::nullopt;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && SDL_strcasecmp(asked, chosen.c_str()) == 0) return std::nullopt;
  std::string why = "SDL fell back to its \"" + chosen + "\" video driver";
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    why += "; neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  const std::string sdl_error = SDL_GetError();
  if (!sdl_error.empty()) why += "; SDL: " + sdl_error;
  return why;
}

bool stop_without_display() {
  const auto why = missing_display();
  if (!why) return false;
  std::cerr << "no display found: " << *why << std::endl;
  SDL_Quit();
  return true;
}

// A record that could not be written is never lost silently: each file with rows still
// unwritten is named with the reason (a record file that is a link says where it points), and so
// is every row that was written but not synced.
void report_lost_record(ChoiceGame& game) {
  game.retry_waiting_records();
  const RecordWriter& writer = game.session_logger()->writer();
  std::vector<std::pair<std::string, std::pair<std::string, int>>> lost;  // path, reason, rows
  for (const RecordWriter::Pending& p : writer.pending()) {
    auto it = std::find_if(lost.begin(), lost.end(),
                           [&](const auto& l) { return l.first == p.path.u8string(); });
    if (it == lost.end()) {
      lost.push_back({p.path.u8string(), {p.reason, 1}});
    } else {
      ++it->second.second;
    }
  }
  for (const auto& [path, why] : lost) {
    std::cerr << family_text("record_not_saved") << ": " << path << ": " << why.first << " ("
              << why.second << (why.second == 1 ? " row)" : " rows)") << std::endl;
  }
  for (const std::string& warning : writer.warnings()) {
    std::cerr << family_text("record_not_synced") << ": " << warning << std::endl;
  }
  for (const auto& [reason, times] : writer.failed_attempts()) {
    std::cerr << family_text("record_write_retried") << ": " << reason << " (" << times
              << (times == 1 ? " time)" : " times)") << std::endl;
  }
  for (const std::string& repair : writer.repairs()) {
    std::cerr << family_text("record_file_repaired") << ": " << repair << std::endl;
  }
  // Rows below a header that a reader may not know are kept, but never without a word.
  for (const std::string& note : writer.header_notes()) {
    std::cerr << family_text("record_header_unknown") << ": " << note << std::endl;
  }
}

}  // namespace dual_task
