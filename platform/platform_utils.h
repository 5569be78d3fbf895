// Platform-dependent pieces: platform tests, process preparation, resource paths, the UI font
// chain, the page object of the browser build, and the screen position of a press.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "senior_helpers.h"

namespace dual_task {

#ifdef __EMSCRIPTEN__
constexpr bool IS_WEB_PLATFORM = true;
#else
constexpr bool IS_WEB_PLATFORM = false;
#endif

// Lower-case platform identifier ("linux", "win32", "darwin", "emscripten").
// Defined, like the other operations marked "per platform", in the platform_<name>.cpp that
// the build chooses.
std::string platform_identifier();
std::string get_platform();
bool is_windows();
bool is_macos();
bool is_linux();

// Per platform: prepares the process before the window opens.
void setup_platform_environment();
// Per platform: makes standard output reach the console or the file that the program was
// started with, before the banner is printed.
void prepare_standard_output();

// Shows `picture` in the window: on the desktop (present_sdl.cpp) scaled to the window's
// current size with its proportions kept, the rest of the window filled with `band`; in the
// browser (present_web.cpp), where the picture is the window surface itself, by a direct copy
// to the canvas. Returns false when nothing could be shown.
bool present_window(SDL_Window* window, SDL_Surface* picture, Color band);

// The size of a window, in the units its mouse events come in.
struct WindowSize {
  int w = 0, h = 0;
};
// Where a picture lies in a window: as large as fits with its proportions kept, centred, the
// rest of the window left to bands. In the window's units; the whole window when the sizes match.
Rect fit_picture(int picture_w, int picture_h, WindowSize window);
// A window position in picture pixels, through the same scale. A position on a band falls
// outside the picture.
Point window_to_picture(const Rect& fit, int picture_w, int picture_h, double x, double y);
// The largest window within `room` that shows the whole picture: the picture's own size when it
// fits, otherwise the picture scaled down with its proportions kept.
WindowSize window_size_within(int picture_w, int picture_h, WindowSize room);

// Where the program's own files lie: the directory of the executable, which holds assets/.
std::string resource_base_dir();
// Tests point the resource lookup at a directory of their own.
void set_resource_base_dir(const std::string& dir);
std::string get_resource_path(const std::string& relative);

extern const std::string FONT_RELATIVE_PATH;
std::string get_font_name();
std::optional<std::string> get_font_path();
// A font file that ships with the program, the last link of the font chain.
std::string default_font_path();
// Finds an installed font whose family (lower case, spaces removed) equals `family`.
struct SystemFont {
  std::string file;
  int index = 0;
};
// Per platform.
std::optional<SystemFont> find_system_font(const std::string& family);
// A family name as the lookup compares it: lower case, spaces removed.
std::string squash_family_name(const std::string& name);
#ifndef __EMSCRIPTEN__
// The first of `names` in the first of `dirs` that holds it, if the family inside that font
// file is `family`. For platforms whose fonts lie in known folders under known file names.
// Desktop only (font_files_ttf.cpp): it reads the family with SDL_ttf, which the browser lacks.
std::optional<SystemFont> find_font_file(const std::vector<std::string>& dirs,
                                         const std::vector<std::string>& names,
                                         const std::string& family);
#endif
Font load_ui_font(int size);

// The hosting page, as the browser build reaches it. Every call is guarded: a missing page
// object or a failing call gives nothing and is never reported.
struct CanvasMetrics {
  std::optional<double> left, top, width, height;
  std::optional<double> clientX, clientY;
  std::optional<double> viewportWidth, viewportHeight;
};

class WebPage {
 public:
  virtual ~WebPage() = default;
  // The page's canvas metrics object, or nothing.
  virtual std::optional<CanvasMetrics> canvas_metrics() = 0;
  // Whether the page's UI object is present.
  virtual bool has_game_ui() = 0;
  virtual void set_state(const std::string& json) = 0;
  // The next queued action as text; empty when none is queued.
  virtual std::string consume_action() = 0;
  virtual void focus_canvas() = 0;
};

// Per platform: the real page in the browser build; nothing on the desktop.
WebPage* default_web_page();

std::optional<Point> map_web_client_to_screen(WebPage* page, const SDL_Surface* screen,
                                              double client_x, double client_y);
// Screen position of a left-button or finger press, or nothing. With `window` given (the
// desktop, whose window shows the screen scaled), window positions map back through the scale.
std::optional<Point> get_touch_pos(const SDL_Event& event, const SDL_Surface* screen,
                                   bool web = IS_WEB_PLATFORM, WebPage* page = default_web_page(),
                                   std::optional<WindowSize> window = std::nullopt);

}  // namespace dual_task
