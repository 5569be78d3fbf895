// The browser build's entry and its page object, reached through the page's global window.
// Every call into the page is guarded inside the JavaScript, so a missing or throwing page
// never stops the game. Compiled into the browser build only.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../keyboard_nav.h"
#include "entry.h"
#include "game.h"
#include "language.h"
#include "progress_report.h"
#include "web_dom_overlay.h"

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
  std::unique_ptr<Game> game;
  bool started = false;
  double next_due = 0;
  // The frame loop is paused: nothing on the page can change until the page wakes it.
  bool sleeping = false;
};

WebRun* g_run = nullptr;

void teardown(WebRun* run) {
  if (run->game) finish_and_report(*run->game);
  run->game.reset();
  SDL_Quit();
}

void frame(void* arg) {
  auto* run = static_cast<WebRun*>(arg);
  try {
    if (!run->started) {
      run->started = true;
      run->game = std::make_unique<Game>();
      run->game->session_logger->writer().on_written = [](const std::filesystem::path&) {
        js_records_written();
      };
      apply_web_dom_overlay(*run->game, "velmora_40");
      // The game uses presses, not movements; a pointer moved over a sleeping page would only
      // fill the event queue.
      SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
      SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
    }
    if (!js_record_store_ready()) return;  // a restored page settles its session first
    // requestAnimationFrame may run faster than 60 Hz on some displays: keep game time in step.
    const double now = emscripten_get_now();
    if (now + 2.0 < run->next_due) return;
    run->next_due = std::max(run->next_due + 1000.0 / FPS, now);
    Game& game = *run->game;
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
      run->sleeping = true;
      emscripten_pause_main_loop();
    }
  } catch (...) {
    emscripten_cancel_main_loop();
    teardown(run);
  }
}

void wake(WebRun* run) {
  if (!run || !run->sleeping) return;
  run->sleeping = false;
  emscripten_resume_main_loop();
}

}  // namespace

void run_web() {
  init_screen_settings(true);
  print_banner();
  const SessionLogger probe(Game::settings().SESSION_NAME);
  js_start_record_store(probe.log_dir().string().c_str());
  js_watch_page(probe.file_path().filename().string().c_str());
  g_run = new WebRun();  // lives for the whole page: the loop never returns here
  emscripten_set_main_loop_arg(frame, g_run, 0, 1);
}

}  // namespace dual_task

// The session file's header line and the row the open session would be written with if it were
// stopped now, as one malloc'd text; empty without an open session.
extern "C" EMSCRIPTEN_KEEPALIVE char* dual_task_stopped_row_preview() {
  using dual_task::g_run;
  std::string text;
  if (g_run && g_run->game && g_run->game->session_active) {
    text = dual_task::stopped_row_preview(*g_run->game->session_logger);
  }
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// While this page was hidden another page stored the row it left for its open session: that
// session has ended with that row, so it is closed here without a second one.
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_session_taken() {
  using dual_task::g_run;
  if (!g_run || !g_run->game || !g_run->game->session_active) return;
  g_run->game->abandon_session();
}

// The progress report page made from every record file in the log directory, as one malloc'd
// text. The page has the stored files put there first.
extern "C" EMSCRIPTEN_KEEPALIVE char* dual_task_progress_report() {
  const SessionLogger probe(dual_task::Game::settings().SESSION_NAME);
  const std::string html = dual_task::make_progress_report_html(probe.log_dir());
  char* out = static_cast<char*>(std::malloc(html.size() + 1));
  if (out) std::memcpy(out, html.c_str(), html.size() + 1);
  return out;
}

// Gives 1 when closing the page wrote a session row.
extern "C" EMSCRIPTEN_KEEPALIVE int dual_task_page_closing() {
  using dual_task::g_run;
  if (!g_run || !g_run->game || !g_run->game->session_active) return 0;
  g_run->game->_finish_session("stopped");
  return g_run->game->session_logger->writer().pending().empty() ? 1 : 0;
}

namespace {

// The guide's text as the desktop guide shows it, one JSON string per line.
std::string guide_lines_json() {
  const std::string& text = dual_task::LICENSE_TEXT;
  std::string json = "[";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (json.size() > 1) json += ", ";
    json += dual_task::json_string(text.substr(start, end - start));
    start = end + 1;
  }
  return json + "]";
}

}  // namespace

// What the page takes from the program rather than copying: the logical screen that content
// block rectangles are given in, the record files' names and the guide's lines. One malloc'd
// JSON text.
extern "C" EMSCRIPTEN_KEEPALIVE char* dual_task_page_settings() {
  const dual_task::ScreenSettings& s = dual_task::screen_settings();
  const std::string json =
      "{\"screenWidth\": " + std::to_string(s.SCREEN_WIDTH) +
      ", \"screenHeight\": " + std::to_string(s.SCREEN_HEIGHT) +
      ", \"sessionsFile\": " + dual_task::json_string(dual_task::SESSIONS_FILE_NAME) +
      ", \"trialsFile\": " + dual_task::json_string(dual_task::TRIALS_FILE_NAME) +
      ", \"guideLines\": " + guide_lines_json() + "}";
  char* out = static_cast<char*>(std::malloc(json.size() + 1));
  if (out) std::memcpy(out, json.c_str(), json.size() + 1);
  return out;
}

// Anything on the page that can change what the game shows (a key, a press, an action, the page
// hidden or shown) wakes the frame loop; without one it sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_wake() {
  dual_task::wake(dual_task::g_run);
}

// A press on one of the page's option buttons, at the option's place on the game's screen: it
// reaches the game as the press on the canvas would, a finger (`touch` 1) or a mouse button, and
// takes the game's one way from a press to a choice. The page hands it over when the press ends
// (a press that turns into scrolling answers nothing); `age_ms` says how long ago it began, and
// the event carries that moment, as the canvas's own press event would.
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_press(int x, int y, int touch, int age_ms) {
  using dual_task::g_run;
  if (!g_run || !g_run->game) return;
  SDL_Event event{};
  if (touch) {
    const dual_task::ScreenSettings& s = dual_task::screen_settings();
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
  dual_task::wake(g_run);
}

// The page shows the canvas again after leaving it undisplayed, when the program painted nothing
// on it: the picture is asked for again, as when a window is exposed.
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_redraw() {
  using dual_task::g_run;
  if (!g_run || !g_run->game) return;
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  event.window.windowID = SDL_GetWindowID(g_run->game->window);
  SDL_PushEvent(&event);
  dual_task::wake(g_run);
}

// The page's option button at `index` took the keyboard focus.
extern "C" EMSCRIPTEN_KEEPALIVE void dual_task_focus_option(int index) {
  using dual_task::g_run;
  if (!g_run || !g_run->game) return;
  g_run->game->focus_option(index);
  dual_task::wake(g_run);
}

// An arrow key among the page's option buttons: the option the focus moves to from `from`, by
// the same rule as the game's own keyboard focus, run on the buttons where the page shows them
// (`key`: 0 left, 1 right, 2 up, 3 down).
extern "C" EMSCRIPTEN_KEEPALIVE int dual_task_option_towards(int from, int key) {
  constexpr int MAX_OPTIONS = 16;
  int boxes[4 * MAX_OPTIONS] = {0};
  const int count = js_option_boxes(boxes, MAX_OPTIONS);
  if (count <= 0 || key < 0 || key > 3) return from;
  std::vector<Rect> rects;
  for (int i = 0; i < count; ++i) {
    rects.push_back({boxes[4 * i], boxes[4 * i + 1], boxes[4 * i + 2], boxes[4 * i + 3]});
  }
  const Direction directions[] = {Direction::Left, Direction::Right, Direction::Up,
                                  Direction::Down};
  return move_rect_focus(rects, from, directions[key]);
}
