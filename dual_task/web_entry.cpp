// The browser build's entry and its page object, reached through the page's global window.
// Every call into the page is guarded inside the JavaScript, so a missing or throwing page
// never stops the game.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "game.h"
#include "web_dom_overlay.h"

namespace dual_task {
void print_banner();
void report_lost_record(ChoiceGame& game);
}  // namespace dual_task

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

// Session files live in the browser's persistent storage so they survive a reload. A row
// written while the page closes cannot wait for that storage, so it is also kept in the
// synchronous local storage and merged back in at the next start.
EM_JS(void, js_mount_session_storage, (const char* dir, const char* file), {
  var path = UTF8ToString(dir);
  var filePath = UTF8ToString(file);
  Module["__sessionStorageReady"] = false;
  function mergePending() {
    try {
      var pending = window.localStorage.getItem("dualTaskPendingSessions");
      if (!pending) return;
      var current = "";
      try { current = FS.readFile(filePath, { encoding: "utf8" }); } catch (e) {}
      var crlf = String.fromCharCode(13, 10);
      var merged = current;
      if (!current) {
        merged = pending;
      } else {
        var have = {};
        current.split(crlf).forEach(function (line) { have[line] = true; });
        pending.split(crlf).forEach(function (line) {
          if (line && !have[line]) merged += line + crlf;
        });
      }
      if (merged !== current) {
        FS.writeFile(filePath, merged);
        FS.syncfs(false, function (err) {
          if (!err) window.localStorage.removeItem("dualTaskPendingSessions");
        });
      } else {
        window.localStorage.removeItem("dualTaskPendingSessions");
      }
    } catch (e) {}
  }
  try {
    try { FS.mkdir(path); } catch (e) {}
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function (err) {
      mergePending();
      Module["__sessionStorageReady"] = true;
    });
  } catch (e) { Module["__sessionStorageReady"] = true; }
});

EM_JS(int, js_session_storage_ready, (), { return Module["__sessionStorageReady"] ? 1 : 0; });

EM_JS(void, js_persist_session_storage, (), {
  try { FS.syncfs(false, function (err) {}); } catch (e) {}
});

// Closing or leaving the page ends the program: the open session is written as stopped.
EM_JS(void, js_watch_page_close, (const char* file), {
  var filePath = UTF8ToString(file);
  try {
    window.addEventListener("pagehide", function () {
      try {
        if (!Module["_dual_task_page_closing"]()) return;
        window.localStorage.setItem("dualTaskPendingSessions",
                                    FS.readFile(filePath, { encoding: "utf8" }));
      } catch (e) {}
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
};

WebRun* g_run = nullptr;

void teardown(WebRun* run) {
  if (run->game) {
    run->game->_finish_session("stopped");
    report_lost_record(*run->game);
  }
  run->game.reset();
  SDL_Quit();
}

void frame(void* arg) {
  auto* run = static_cast<WebRun*>(arg);
  try {
    if (!run->started) {
      // Wait for the stored session files before anything can be written.
      if (!js_session_storage_ready()) return;
      run->started = true;
      run->game = std::make_unique<Game>();
      run->game->session_logger->writer().on_written = [](const std::filesystem::path&) {
        js_persist_session_storage();
      };
      apply_web_dom_overlay(*run->game, "velmora_40");
    }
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
    }
  } catch (...) {
    emscripten_cancel_main_loop();
    teardown(run);
  }
}

}  // namespace

void run_web() {
  init_screen_settings(true);
  print_banner();
  const SessionLogger probe(Game::settings().SESSION_NAME);
  js_mount_session_storage(probe.log_dir().string().c_str(), probe.file_path().string().c_str());
  js_watch_page_close(probe.file_path().string().c_str());
  g_run = new WebRun();  // lives for the whole page: the loop never returns here
  emscripten_set_main_loop_arg(frame, g_run, 0, 1);
}

}  // namespace dual_task

// Gives 1 when closing the page wrote a session row.
extern "C" EMSCRIPTEN_KEEPALIVE int dual_task_page_closing() {
  using dual_task::g_run;
  if (!g_run || !g_run->game || !g_run->game->session_active) return 0;
  g_run->game->_finish_session("stopped");
  return g_run->game->session_logger->writer().pending().empty() ? 1 : 0;
}
#endif
