// Program entry: the desktop loop, or the browser entry in the WebAssembly build.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "constants.h"
#include "game.h"
#include "language.h"
#include "platform_utils.h"
#include "stop_requests.h"
#include "web_dom_overlay.h"

namespace dual_task {

void print_banner() {
  const std::string rule(60, '=');
  std::cout << rule << "\n"
            << GAME_TITLE << "\n"
            << GAME_SUBTITLE << "\n"
            << rule << "\n"
            << "현재 플랫폼: " << get_platform() << std::endl;
}

// A record that could not be written is never lost silently: each file with rows still
// unwritten is named with the reason, and so is every row that was written but not synced.
void report_lost_record(ChoiceGame& game) {
  RecordWriter& writer = game.session_logger->writer();
  writer.retry();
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
    std::cerr << "세션 기록을 저장하지 못했습니다 (session record not saved): " << path << ": "
              << why.first << " (" << why.second << (why.second == 1 ? " row)" : " rows)")
              << std::endl;
  }
  for (const std::string& warning : writer.warnings()) {
    std::cerr << "세션 기록을 디스크에 확정하지 못했습니다 (session record not synced): " << warning
              << std::endl;
  }
  for (const std::string& repair : writer.repairs()) {
    std::cerr << "기록 파일의 끊긴 줄을 마무리했습니다 (record file line ended): " << repair
              << std::endl;
  }
}

// SDL quietly falls back to a window nobody can see when there is no display (over SSH, say).
// Gives the reason to stop when that happened without SDL_VIDEODRIVER asking for it.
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

// The end of every desktop run, however it came: the open session is finished as stopped, and
// whatever could not be written is named.
void finish_and_report(Game& game) {
  game._finish_session("stopped");
  report_lost_record(game);
  if (game.report_error) {
    std::cerr << "기록 보고서를 쓰지 못했습니다 (progress report not written): "
              << *game.report_error << std::endl;
  }
}

int desktop_main() {
  watch_hangup();
  init_screen_settings(false);
  prepare_standard_output();
  print_banner();
  if (const auto why = missing_display()) {
    std::cerr << "no display found: " << *why << std::endl;
    SDL_Quit();
    return 0;
  }
  std::unique_ptr<Game> game;
  try {
    game = std::make_unique<Game>();
    watch_display_loss([&game] { finish_and_report(*game); });
    game->run();
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
  } catch (...) {
  }
  watch_display_loss(nullptr);  // the display is closed below; the records are done here
  if (game) finish_and_report(*game);
  game.reset();
  SDL_Quit();
  return 0;
}

}  // namespace dual_task

int main(int, char**) {
#ifdef __EMSCRIPTEN__
  dual_task::run_web();
  return 0;
#else
  return dual_task::desktop_main();
#endif
}
