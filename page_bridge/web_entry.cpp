// The browser build's entry and its page object, reached through the page's global window.
// Every call into the page is guarded inside the JavaScript, so a missing or throwing page
// never stops the game. Compiled into the browser build only.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "keyboard_nav.h"
#include "page_bridge/page_commands.h"
#include "page_bridge/web_dom_overlay.h"
#include "page_bridge/web_entry.h"

// clang-format off
EM_JS(int, js_has_game_ui, (), {
  try { var ui = window["__nivraGameUi"]; return (ui !== undefined && ui !== null) ? 1 : 0; }
  catch (e) { return 0; }
});

EM_JS(void, js_set_state, (const char* json), {
  try {
    var ui = window["__nivraGameUi"];
    if (ui && typeof ui["setState"] === "function") ui["setState"](UTF8ToString(json));
  } catch (e) {}
});

EM_JS(char*, js_consume_action, (), {
  var text = "";
  try {
    var ui = window["__nivraGameUi"];
    if (ui && typeof ui["consumeAction"] === "function") {
      var action = ui["consumeAction"]();
      if (action !== null && action !== undefined && action !== "" && action !== false &&
          action !== 0) {
        text = String(action);
      }
    }
  } catch (e) { text = ""; }
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// 1 when the page lets the frame loop sleep: it says so through its optional canSleep(), which
// promises a call of _dual_task_wake on anything that may change what the game shows and tells
// that no action is waiting. A page without it keeps the loop running every frame.
EM_JS(int, js_page_lets_sleep, (), {
  try {
    var ui = window["__nivraGameUi"];
    return ui && typeof ui["canSleep"] === "function" && ui["canSleep"]() === true ? 1 : 0;
  } catch (e) { return 0; }
});

// Fills out[4 * i ...] with the page's option buttons as shown (left, top, width, height in
// client pixels, from window.__nivraOptionBoxes); gives how many, at most `max`.
EM_JS(int, js_option_boxes, (int* out, int max), {
  try {
    var boxes = window["__nivraOptionBoxes"];
    if (!Array.isArray(boxes)) return 0;
    var n = Math.min(boxes.length, max);
    for (var i = 0; i < n; i++) {
      for (var k = 0; k < 4; k++) HEAP32[(out >> 2) + 4 * i + k] = Math.round(Number(boxes[i][k]) || 0);
    }
    return n;
  } catch (e) { return 0; }
});

EM_JS(void, js_focus_canvas, (), {
  try {
    var ui = window["__nivraGameUi"];
    if (ui && typeof ui["focusCanvas"] === "function") ui["focusCanvas"]();
  } catch (e) {}
});

// Fills out[8] with the metrics fields and returns a bit mask of the fields present;
// -1 when there is no metrics object.
EM_JS(int, js_canvas_metrics, (double* out), {
  try {
    var m = window["__nivraCanvasMetrics"];
    if (m === undefined || m === null) return -1;
    var names = ["left", "top", "width", "height", "clientX", "clientY", "viewportWidth",
                 "viewportHeight"];
    var mask = 0;
    for (var i = 0; i < names.length; i++) {
      var v = m[names[i]];
      if (v !== undefined && v !== null && typeof v === "number" && isFinite(v)) {
        HEAPF64[(out >> 3) + i] = v;
        mask |= (1 << i);
      }
    }
    return mask;
  } catch (e) { return -1; }
});

// The record files live in the browser's IndexedDB through the record store that the build
// puts in front of the program (web/record_store.js); it takes each row the game appends.
EM_JS(void, js_start_record_store, (const char* dir), {
  try {
    Module["recordStore"].start(UTF8ToString(dir));
  } catch (e) { Module["recordStoreMissing"] = true; }
});

// 0 while a page shown again from the back-forward cache settles its session with the store.
EM_JS(int, js_record_store_ready, (), {
  try {
    if (Module["recordStoreMissing"]) return 1;
    return Module["recordStore"]["paused"] ? 0 : 1;
  } catch (e) { return 1; }
});

EM_JS(void, js_records_written, (), {
  try { Module["recordStore"].written(); } catch (e) {}
});

// Leaving the page ends the session as stopped. A page that goes into the back-forward cache
// keeps its session and leaves the row it would get now, which the store keeps only if the page
// never comes back; if another page has stored that row by the time it does, the session is over.
EM_JS(void, js_watch_page, (const char* session_file), {
  var file = UTF8ToString(session_file);
  function preview() {
    var text = "";
    try {
      var ptr = _dual_task_stopped_row_preview();
      for (var i = ptr; HEAPU8[i]; i++) text += String.fromCharCode(HEAPU8[i]);
      _free(ptr);
    } catch (e) {}
    return text;
  }
  function finish() {
    try { _dual_task_page_closing(); } catch (e) {}
  }
  try {
    window.addEventListener("pagehide", function (e) {
      try { Module["recordStore"].hide(!!e.persisted, file, preview, finish); }
      catch (err) { finish(); }
    });
    window.addEventListener("pageshow", function (e) {
      if (!e.persisted) return;
      try {
        Module["recordStore"].show(function (stored) { if (stored) _dual_task_session_taken(); });
      } catch (err) {}
    });
  } catch (e) {}
});
// clang-format on

namespace dual_task {

class JsWebPage : public WebPage {
 public:
  std::optional<CanvasMetrics> canvas_metrics() override {
    double v[8] = {0};
    const int mask = js_canvas_metrics(v);
    if (mask < 0) return std::nullopt;
    CanvasMetrics m;
    std::optional<double>* fields[8] = {&m.left,          &m.top,           &m.width,
                                        &m.height,        &m.clientX,       &m.clientY,
                                        &m.viewportWidth, &m.viewportHeight};
    for (int i = 0; i < 8; ++i) {
      if (mask & (1 << i)) *fields[i] = v[i];
    }
    return m;
  }
  bool has_game_ui() override { return js_has_game_ui() != 0; }
  void set_state(const std::string& json) override { js_set_state(json.c_str()); }
  std::string consume_action() override {
    char* text = js_consume_action();
    std::string out = text ? text : "";
    std::free(text);
    return out;
  }
  void focus_canvas() override { js_focus_canvas(); }
};

WebPage* default_web_page() {
  static JsWebPage page;
  return &page;
}

namespace {

struct WebRun {
  page_calls::PageRun page;
  bool started = false;
  double next_due = 0;
};

// Live for the whole page: the loop never returns to run_web.
WebRun g_run;
page_calls::WebGame g_game;

void teardown(WebRun* run) {
  if (run->page.game) g_game.finish(*run->page.game);
  run->page.game.reset();
  SDL_Quit();
}

void frame(void* arg) {
  auto* run = static_cast<WebRun*>(arg);
  try {
    if (!run->started) {
      run->started = true;
      run->page.game = g_game.make();
      run->page.game->on_records_written(
          [](const std::filesystem::path&) { js_records_written(); });
      apply_web_dom_overlay(*run->page.game, g_game.bundle);
      // The game uses presses, not movements; a pointer moved over a sleeping page would only
      // fill the event queue.
      SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
      SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
    }
    if (!js_record_store_ready()) return;  // a restored page settles its session first
    // requestAnimationFrame may run faster than 60 Hz on some displays: keep game time in step.
    const double now = emscripten_get_now();
    if (now + 2.0 < run->next_due) return;
    ChoiceGame& game = *run->page.game;
    run->next_due = std::max(run->next_due + 1000.0 / game.settings().FPS, now);
    const bool running = game.handle_events();
    game.update();
    game.draw();
    if (!running) {
      emscripten_cancel_main_loop();
      teardown(run);
    } else if (game.can_sleep() && js_page_lets_sleep()) {
      // A still screen costs nothing: the page wakes the loop on input, on an action, on a
      // change of visibility or size. The feedback timer, an event or an action still waiting
      // keeps it running.
      run->page.sleeping = true;
      emscripten_pause_main_loop();
    }
  } catch (...) {
    emscripten_cancel_main_loop();
    teardown(run);
  }
}

// The page's option buttons where it shows them.
std::vector<Rect> page_option_boxes() {
  constexpr int MAX_OPTIONS = 16;
  int boxes[4 * MAX_OPTIONS] = {0};
  const int count = js_option_boxes(boxes, MAX_OPTIONS);
  std::vector<Rect> rects;
  for (int i = 0; i < count; ++i) {
    rects.push_back({boxes[4 * i], boxes[4 * i + 1], boxes[4 * i + 2], boxes[4 * i + 3]});
  }
  return rects;
}

// A text handed to the page: a malloc'd copy, which the page frees.
char* page_text(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

void run_web(page_calls::WebGame game) {
  g_game = std::move(game);
  const SessionLogger probe(g_game.session_name);
  js_start_record_store(probe.log_dir().string().c_str());
  js_watch_page(probe.file_path().filename().string().c_str());
  g_run.page.resume = [] { emscripten_resume_main_loop(); };
  emscripten_set_main_loop_arg(frame, &g_run, 0, 1);
}

}  // namespace dual_task

// The page's calls, as page/program_calls.js names them; what each does is told in
// page_commands.h.
using dual_task::g_game;
using dual_task::g_run;
using dual_task::page_text;
namespace calls = dual_task::page_calls;

extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_wake() {
  calls::wake(g_run.page);
}
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_press(int x, int y, int touch, int age_ms) {
  calls::press(g_run.page, x, y, touch != 0, age_ms);
}
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_redraw() {
  calls::redraw(g_run.page);
}
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_focus_option(int index) {
  calls::focus_option(g_run.page, index);
}
extern "C" EMSCRIPTEN_KEEPALIVE int dual_task_option_towards(int from, int key) {
  return calls::option_towards(dual_task::page_option_boxes(), from, key);
}
extern "C" EMSCRIPTEN_KEEPALIVE char* dual_task_page_settings() {
  return page_text(calls::settings_json(g_game.page_settings()));
}
extern "C" EMSCRIPTEN_KEEPALIVE char* dual_task_progress_report() {
  return page_text(g_game.progress_report());
}
extern "C" EMSCRIPTEN_KEEPALIVE char* dual_task_stopped_row_preview() {
  return page_text(calls::stopped_row_preview(g_run.page));
}
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_session_taken() {
  calls::session_taken(g_run.page);
}
// A picture for the page: a malloc'd block, which the page frees, of its width and height (two
// 32-bit numbers) and then its R, G, B, A bytes; null when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE char* dual_task_picture(const char* name, int size) {
  const calls::PicturePixels picture = calls::picture_pixels(name ? name : "", size);
  if (picture.rgba.empty()) return nullptr;
  auto* out = static_cast<char*>(std::malloc(8 + picture.rgba.size()));
  if (!out) return nullptr;
  const std::int32_t sides[2] = {picture.width, picture.height};
  std::memcpy(out, sides, sizeof sides);
  std::memcpy(out + 8, picture.rgba.data(), picture.rgba.size());
  return out;
}
// 1 when closing the page wrote a session row.
extern "C" EMSCRIPTEN_KEEPALIVE int dual_task_page_closing() {
  return calls::page_closing(g_run.page);
}
