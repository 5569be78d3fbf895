// The bodies of the page's calls into the program; the browser entry only passes them on.
#include "page_bridge/page_commands.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "page_bridge/web_dom_overlay.h"
#include "ui_kit/family_texts.h"

namespace dual_task::page_calls {

namespace {

bool has_session(const PageRun& run) {
  return run.game && run.game->session_active();
}

// The guide's text as the desktop guide shows it, one JSON string per line.
std::string guide_lines_json(const std::string& text) {
  std::string json = "[";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (json.size() > 1) json += ", ";
    json += json_string(text.substr(start, end - start));
    start = end + 1;
  }
  return json + "]";
}

}  // namespace

void wake(PageRun& run) {
  if (!run.sleeping) return;
  run.sleeping = false;
  if (run.resume) run.resume();
}

void press(PageRun& run, int x, int y, bool touch, int age_ms) {
  if (!run.game) return;
  SDL_Event event{};
  if (touch) {
    const ScreenSettings& s = run.game->settings().screen;
    event.type = SDL_FINGERDOWN;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 0;
    event.tfinger.x = static_cast<float>(x) / static_cast<float>(s.SCREEN_WIDTH);
    event.tfinger.y = static_cast<float>(y) / static_cast<float>(s.SCREEN_HEIGHT);
    event.tfinger.pressure = 1.0f;
  } else {
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
  }
  const Uint32 now = SDL_GetTicks();
  const Uint32 age = age_ms > 0 ? static_cast<Uint32>(age_ms) : 0;
  event.common.timestamp = now - std::min(age, now);
  // Added as it is: SDL_PushEvent would stamp it with the present moment.
  SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0);
  wake(run);
}

void redraw(PageRun& run) {
  if (!run.game) return;
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  event.window.windowID = SDL_GetWindowID(run.game->window());
  SDL_PushEvent(&event);
  wake(run);
}

void focus_option(PageRun& run, int index) {
  if (!run.game) return;
  run.game->focus_option(index);
  wake(run);
}

int option_towards(const std::vector<Rect>& boxes, int from, int key) {
  if (boxes.empty() || key < 0 || key > 3) return from;
  const Direction directions[] = {Direction::Left, Direction::Right, Direction::Up,
                                  Direction::Down};
  return move_rect_focus(boxes, from, directions[key]);
}

std::string settings_json(const PageSettings& settings) {
  const ScreenSettings& s = settings.screen;
  // The heads-up lines at either side are drawn in the small font, the board's texts in the
  // medium one.
  std::string json = "{\"screenWidth\": " + std::to_string(s.SCREEN_WIDTH) +
                     ", \"screenHeight\": " + std::to_string(s.SCREEN_HEIGHT) +
                     ", \"hudPx\": " + std::to_string(s.FONT_SIZE_SMALL) +
                     ", \"fontPx\": " + std::to_string(s.FONT_SIZE_MEDIUM) +
                     ", \"optionPaddingX\": " + std::to_string(OPTION_BLOCK_PADDING_X) +
                     ", \"optionLineHeight\": " + json_number(OPTION_BLOCK_LINE_HEIGHT);
  for (const auto& [key, file] : settings.record_files) {
    json += ", " + json_string(key) + ": " + json_string(file);
  }
  json += ", \"arrowsAnswerBySide\": ";
  json += settings.arrows_answer_by_side ? "true" : "false";
  json += ", \"pageLink\": " + json_string(settings.page_link);
  json += ", \"guideLines\": " + guide_lines_json(settings.guide_text) + ", \"texts\": {";
  for (std::size_t i = 0; i < settings.texts.size(); ++i) {
    if (i > 0) json += ", ";
    json += json_string(settings.texts[i].first) + ": " + json_string(settings.texts[i].second);
  }
  return json + "}}";
}

std::vector<std::pair<std::string, std::string>> page_texts(const LanguageManager& language) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const std::string& key : page_text_keys()) texts.emplace_back(key, language.get_text(key));
  return texts;
}

PicturePixels picture_pixels(const std::string& name, int size) {
  // The page asks at the size it shows the picture at; a size no screen has is refused.
  constexpr int MAX_PICTURE_SIZE = 4096;
  PicturePixels out;
  if (name.empty() || size <= 0 || size > MAX_PICTURE_SIZE) return out;
  SDL_Surface* picture = load_icon(name, size);
  if (!picture) return out;
  // R, G, B, A bytes in memory, as the page's canvas takes them.
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba || SDL_LockSurface(rgba.get()) != 0) return out;
  const auto row = static_cast<std::size_t>(rgba->w) * 4;
  out.rgba.resize(row * static_cast<std::size_t>(rgba->h));
  const auto* pixels = static_cast<const unsigned char*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y),
                pixels + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y), row);
  }
  SDL_UnlockSurface(rgba.get());
  out.width = rgba->w;
  out.height = rgba->h;
  return out;
}

std::string stopped_row_preview(const PageRun& run) {
  if (!has_session(run)) return {};
  return dual_task::stopped_row_preview(*run.game->session_logger());
}

void session_taken(PageRun& run) {
  if (!has_session(run)) return;
  run.game->abandon_session();
}

bool page_closing(PageRun& run) {
  if (!has_session(run)) return false;
  run.game->finish_session("stopped");
  run.game->wait_for_records();
  return run.game->record_account().pending.empty();
}

}  // namespace dual_task::page_calls
