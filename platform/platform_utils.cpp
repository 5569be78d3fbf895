/*
 * Tells which platform the program runs on, finds its resources and UI font, and turns mouse and
 * finger events into picture positions. The platform tests read prefixes of platform_identifier(),
 * and the choice of font family builds on them. Paths from get_resource_path start at
 * resource_base_dir(), so an override there moves the bundled fonts too. On the web a finger
 * position goes through the page's canvas metrics; in a scaled window positions go through the
 * rectangle of fit_picture, which window_to_picture undoes.
 */
#include "platform/platform_utils.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cmath>
#include <filesystem>

#include "platform/stop_requests.h"

#ifndef DUAL_TASK_DEFAULT_FONT
#define DUAL_TASK_DEFAULT_FONT "NanumGothicBold.ttf"
#endif

// Paths are UTF-8 strings throughout (SDL takes and gives UTF-8 on every platform); u8path and
// u8string keep them so where the native encoding differs, as on Windows.
namespace fs = std::filesystem;

namespace dual_task {

namespace {
// compare() cuts the count to the length of `s`, so a shorter `s` is simply unequal and nothing
// throws.
bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}
}  // namespace

// The match must be at the start: "darwin" also contains "win", but at its end.
bool is_windows() {
  return starts_with(platform_identifier(), "win");
}
bool is_macos() {
  return starts_with(platform_identifier(), "darwin");
}
bool is_linux() {
  return starts_with(platform_identifier(), "linux");
}

namespace {
// This is the type the standard lets a signal handler write. Nothing clears the flag, so a
// requested stop holds until the process ends.
volatile std::sig_atomic_t stop_flag = 0;
}  // namespace

void request_stop() {
  stop_flag = 1;
}

bool stop_requested() {
  return stop_flag != 0;
}

std::string get_platform() {
  if (is_windows()) return "Windows";
  if (is_macos()) return "macOS";
  if (is_linux()) return "Linux";
  return platform_identifier();
}

namespace {
std::string& base_dir_override() {
  static std::string dir;
  return dir;
}
}  // namespace

// The override is looked at on each call and may change at any time, while the directory found
// otherwise is worked out once. If the working directory cannot be read either, the result is
// empty and resource paths stay relative.
std::string resource_base_dir() {
  if (!base_dir_override().empty()) return base_dir_override();
  static const std::string dir = [] {
    std::string d;
    if (char* base = SDL_GetBasePath()) {
      d = base;
      SDL_free(base);
    } else {
      std::error_code ec;
      d = fs::current_path(ec).u8string();
    }
    return d;
  }();
  return dir;
}

void set_resource_base_dir(const std::string& dir) {
  base_dir_override() = dir;
}

std::string get_resource_path(const std::string& relative) {
  return (fs::u8path(resource_base_dir()) / fs::u8path(relative)).u8string();
}

const std::string FONT_RELATIVE_PATH = (fs::path("assets") / "fonts" / "malgun.ttf").u8string();

std::string get_font_name() {
  if (is_windows()) return "malgungothic";
  if (is_macos()) return "applegothic";
  return "notosanscjkkr";
}

// The first name that exists wins without being opened. If it then fails to open, load_ui_font
// goes on to the system font, not to the next name here.
std::optional<std::string> get_font_path() {
  for (const std::string& candidate :
       {FONT_RELATIVE_PATH, std::string("malgun.ttf"), std::string("NotoSansKR-VF.ttf")}) {
    const std::string full = get_resource_path(candidate);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(fs::u8path(full), ec))) return full;
  }
  return std::nullopt;
}

std::string default_font_path() {
  return get_resource_path(
      (fs::path("assets") / "fonts" / "fallback" / DUAL_TASK_DEFAULT_FONT).u8string());
}

// The unsigned char matters: isspace and tolower are undefined for negative values, which UTF-8
// bytes can be as plain char. "Noto Sans CJK KR" becomes "notosanscjkkr", the form get_font_name
// returns.
std::string squash_family_name(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (!std::isspace(c)) out += static_cast<char>(std::tolower(c));
  }
  return out;
}

// A font that is found but does not open falls through to the next source. The last one is
// returned unchecked, valid or not.
Font load_ui_font(int size) {
  if (const auto path = get_font_path()) {
    if (Font font = Font::open(*path, size); font.valid()) return font;
  }
  if (const auto system = find_system_font(get_font_name())) {
    if (Font font = Font::open(system->file, size, system->index); font.valid()) return font;
  }
  return Font::open(default_font_path(), size);
}

std::optional<Point> map_web_client_to_screen(WebPage* page, const SDL_Surface* screen,
                                              double client_x, double client_y) {
  if (!page || !screen) return std::nullopt;
  const auto metrics = page->canvas_metrics();
  if (!metrics) return std::nullopt;
  // Width and height are divisors below, so zero counts as missing.
  if (!metrics->width || *metrics->width == 0 || !metrics->height || *metrics->height == 0) {
    return std::nullopt;
  }
  if (!metrics->left || !metrics->top) return std::nullopt;
  // With left 100 and width 400, client_x 300 gives 0.5, which is column 400 of an 800-pixel
  // screen. Positions off the canvas are pulled to its edge.
  const double rel_x = std::clamp((client_x - *metrics->left) / *metrics->width, 0.0, 1.0);
  const double rel_y = std::clamp((client_y - *metrics->top) / *metrics->height, 0.0, 1.0);
  return Point{static_cast<int>(rel_x * screen->w), static_cast<int>(rel_y * screen->h)};
}

Rect fit_picture(int picture_w, int picture_h, WindowSize window) {
  if (picture_w <= 0 || picture_h <= 0 || window.w <= 0 || window.h <= 0) {
    return {0, 0, std::max(0, window.w), std::max(0, window.h)};
  }
  // Comparing cross products avoids rounded ratios, and long long keeps them from overflowing. An
  // 800x600 picture in a 1000x600 window gives 600000 > 480000, so the height limits and the
  // result is {100, 0, 800, 600}.
  const long long pw = picture_w, ph = picture_h, ww = window.w, wh = window.h;
  if (ww * ph <= wh * pw) {  // the width is what limits: bands above and below
    const int h = static_cast<int>(ww * ph / pw);
    return {0, (window.h - h) / 2, window.w, h};
  }
  const int w = static_cast<int>(wh * pw / ph);
  return {(window.w - w) / 2, 0, w, window.h};
}

Point window_to_picture(const Rect& fit, int picture_w, int picture_h, double x, double y) {
  if (fit.w <= 0 || fit.h <= 0) return {static_cast<int>(x), static_cast<int>(y)};
  // A plain cast rounds towards zero and would move -0.5, just left of the picture, onto column 0;
  // floor gives -1, still outside.
  return {static_cast<int>(std::floor((x - fit.x) * picture_w / fit.w)),
          static_cast<int>(std::floor((y - fit.y) * picture_h / fit.h))};
}

WindowSize window_size_within(int picture_w, int picture_h, WindowSize room) {
  // A picture is never enlarged. One of 1600x1200 in a room of 1000x900 becomes 1000x750.
  if (picture_w <= room.w && picture_h <= room.h) return {picture_w, picture_h};
  const Rect fit = fit_picture(picture_w, picture_h, room);
  return {fit.w, fit.h};
}

// Releases and finger motion are mapped too, and the mouse button is not checked, so a caller that
// wants only certain presses must test the event itself.
std::optional<Point> get_touch_pos(const SDL_Event& event, const SDL_Surface* screen, bool web,
                                   WebPage* page, std::optional<WindowSize> window) {
  const bool scaled = window && screen;
  const Rect fit = scaled ? fit_picture(screen->w, screen->h, *window) : Rect{};
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    if (scaled) return window_to_picture(fit, screen->w, screen->h, event.button.x, event.button.y);
    return Point{event.button.x, event.button.y};
  }
  const bool finger =
      event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP || event.type == SDL_FINGERMOTION;
  if (web && page) {
    if (const auto metrics = page->canvas_metrics()) {
      if (metrics->clientX && metrics->clientY) {
        if (auto p = map_web_client_to_screen(page, screen, *metrics->clientX, *metrics->clientY)) {
          return p;
        }
      }
      // SDL gives finger positions as fractions from 0 to 1; times the viewport size they become
      // the client pixels the mapping expects. The `finger` test comes first because tfinger is a
      // union member valid only for those events.
      if (finger && metrics->viewportWidth && *metrics->viewportWidth != 0 &&
          metrics->viewportHeight && *metrics->viewportHeight != 0) {
        if (auto p =
                map_web_client_to_screen(page, screen, event.tfinger.x * *metrics->viewportWidth,
                                         event.tfinger.y * *metrics->viewportHeight)) {
          return p;
        }
      }
    }
  }
  if (finger && screen) {
    const double x = std::clamp(static_cast<double>(event.tfinger.x), 0.0, 1.0);
    const double y = std::clamp(static_cast<double>(event.tfinger.y), 0.0, 1.0);
    // Going through window units keeps the bands in the reckoning: 0.05 of a 1000-wide window is
    // 50, which lies left of a picture starting at 100 and so comes out negative.
    if (scaled) return window_to_picture(fit, screen->w, screen->h, x * window->w, y * window->h);
    return Point{static_cast<int>(x * screen->w), static_cast<int>(y * screen->h)};
  }
  return std::nullopt;
}

}  // namespace dual_task
