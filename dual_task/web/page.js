// Hosting page of the browser build. The canvas shows only the board's shapes; this page shows
// every text from the JSON state that the game hands to window.__nivraGameUi.setState, and hands
// its button presses back as action names through consumeAction().
//
// Every text from the game is put into the page with textContent, never parsed as markup.
(function () {
  "use strict";

  // The game's logical screen; content block rectangles are given in these pixels.
  var LOGICAL_WIDTH = 1440;
  var LOGICAL_HEIGHT = 900;
  // The game's record files and the names they are downloaded under.
  var RECORD_FILES = {
    sessions: { file: "velmora_40_dual_task_switching_sessions.csv", name: "키르담_게임별_기록.csv" },
    trials: { file: "velmora_40_dual_task_switching_trials.csv", name: "키르담_문항별_기록.csv" }
  };

  function byId(id) {
    return document.getElementById(id);
  }

  var frame = byId("frame");
  var canvas = byId("canvas");
  var hud = byId("hud");
  var hudLeft = byId("hud-left");
  var hudCenter = byId("hud-center");
  var hudRight = byId("hud-right");
  var blocks = byId("blocks");
  var toast = byId("toast");
  var shield = byId("shield");
  var menu = byId("menu");
  var startButton = byId("start-button");
  var guideButton = byId("guide-button");
  var reportButton = byId("report-button");
  var downloadButton = byId("download-button");
  var downloadChoices = byId("download-choices");
  var downloadSessions = byId("download-sessions");
  var downloadTrials = byId("download-trials");
  var recordsStatus = byId("records-status");
  var report = byId("report");
  var reportFrame = byId("report-frame");
  var reportClose = byId("report-close");
  var reportPrint = byId("report-print");
  var dialog = byId("dialog");
  var dialogKicker = byId("dialog-kicker");
  var dialogTitle = byId("dialog-title");
  var dialogBody = byId("dialog-body");
  var dialogLines = byId("dialog-lines");
  var primaryButton = byId("dialog-primary");
  var secondaryButton = byId("dialog-secondary");
  var loading = byId("loading");

  // ---- canvas place and metrics -------------------------------------------------------------

  // Read by the game when a finger touches the canvas: the canvas's displayed rectangle, the
  // last pointer position and the viewport, all in client coordinates. One object, kept current.
  var metrics = {
    left: 0,
    top: 0,
    width: 0,
    height: 0,
    clientX: null,
    clientY: null,
    viewportWidth: 0,
    viewportHeight: 0
  };
  window.__nivraCanvasMetrics = metrics;

  function updateMetrics() {
    var r = canvas.getBoundingClientRect();
    metrics.left = r.left;
    metrics.top = r.top;
    metrics.width = r.width;
    metrics.height = r.height;
    metrics.viewportWidth = window.innerWidth;
    metrics.viewportHeight = window.innerHeight;
  }

  // The canvas fills the window as far as 16:10 allows, centred, with a small margin.
  function layout() {
    var vw = document.documentElement.clientWidth || window.innerWidth;
    var vh = document.documentElement.clientHeight || window.innerHeight;
    var margin = Math.round(Math.min(vw, vh) * 0.015);
    var width = Math.max(160, Math.min(vw - 2 * margin, (vh - 2 * margin) * LOGICAL_WIDTH / LOGICAL_HEIGHT));
    width = Math.floor(width);
    var height = Math.floor(width * LOGICAL_HEIGHT / LOGICAL_WIDTH);
    frame.style.width = width + "px";
    frame.style.height = height + "px";
    frame.style.left = Math.max(0, Math.floor((vw - width) / 2)) + "px";
    frame.style.top = Math.max(0, Math.floor((vh - height) / 2)) + "px";
    frame.style.setProperty("--s", String(width / LOGICAL_WIDTH));
    updateMetrics();
  }

  function trackPointer(x, y) {
    if (typeof x === "number" && typeof y === "number" && isFinite(x) && isFinite(y)) {
      metrics.clientX = x;
      metrics.clientY = y;
    }
  }

  function onPointer(e) {
    trackPointer(e.clientX, e.clientY);
    if (e.type === "pointerdown" || e.type === "mousedown") updateMetrics();
  }

  function onTouch(e) {
    var t = (e.changedTouches && e.changedTouches[0]) || (e.touches && e.touches[0]);
    if (t) trackPointer(t.clientX, t.clientY);
    if (e.type === "touchstart") updateMetrics();
  }

  // Capture phase on the window: the position is current before anything else sees the press.
  var passiveCapture = { capture: true, passive: true };
  window.addEventListener("pointerdown", onPointer, passiveCapture);
  window.addEventListener("pointermove", onPointer, passiveCapture);
  window.addEventListener("mousedown", onPointer, passiveCapture);
  window.addEventListener("mousemove", onPointer, passiveCapture);
  window.addEventListener("touchstart", onTouch, passiveCapture);
  window.addEventListener("touchmove", onTouch, passiveCapture);
  window.addEventListener("resize", layout);
  window.addEventListener("orientationchange", layout);
  window.addEventListener("scroll", updateMetrics, true);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", layout);

  // One tap is one press: without this the browser would follow a touch with compatibility
  // mouse events, which the game would take as a second press.
  function swallowTouch(e) {
    if (e.cancelable) e.preventDefault();
  }
  var active = { passive: false };
  canvas.addEventListener("touchstart", swallowTouch, active);
  canvas.addEventListener("touchend", swallowTouch, active);
  canvas.addEventListener("touchmove", swallowTouch, active);
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });

  // While the game says so, presses stop here and never reach the canvas.
  function swallow(e) {
    if (e.cancelable) e.preventDefault();
    e.stopPropagation();
  }
  ["pointerdown", "mousedown", "mouseup", "click", "touchstart", "touchend", "wheel",
   "contextmenu"].forEach(function (type) {
    shield.addEventListener(type, swallow, active);
  });

  // ---- page object for the game -------------------------------------------------------------

  var actions = [];

  function focusCanvas() {
    try {
      canvas.focus({ preventScroll: true });
    } catch (e) {
      canvas.focus();
    }
  }

  function queueAction(name) {
    if (name) actions.push(name);
  }

  window.__nivraGameUi = {
    setState: function (json) {
      var state;
      try {
        state = JSON.parse(String(json));
      } catch (e) {
        return;
      }
      if (state && typeof state === "object") render(state);
    },
    // Each queued action is handed out once; null when nothing is waiting.
    consumeAction: function () {
      return actions.length ? actions.shift() : null;
    },
    focusCanvas: focusCanvas
  };

  // ---- rendering ----------------------------------------------------------------------------

  function text(value) {
    if (value === undefined || value === null) return "";
    return typeof value === "string" ? value : String(value);
  }

  function texts(value) {
    return Array.isArray(value) ? value.map(text) : [];
  }

  function number(value, fallback) {
    return typeof value === "number" && isFinite(value) ? value : fallback;
  }

  // Lengths in logical pixels follow the canvas's displayed size through --s.
  function scaled(n) {
    return "calc(var(--s) * " + n + "px)";
  }

  function colour(value) {
    return typeof value === "string" && /^#[0-9a-fA-F]{3,8}$/.test(value) ? value : "";
  }

  function fillLines(container, lines, tag) {
    container.textContent = "";
    lines.forEach(function (line) {
      var item = document.createElement(tag);
      item.textContent = line;
      container.appendChild(item);
    });
  }

  function makeBlock(b) {
    if (!b || typeof b !== "object") return null;
    var content = text(b.text);
    if (!content) return null;
    var el = document.createElement("div");
    el.className = "block";
    el.style.left = scaled(number(b.x, 0));
    el.style.top = scaled(number(b.y, 0));
    el.style.width = scaled(Math.max(0, number(b.w, 0)));
    el.style.height = scaled(Math.max(0, number(b.h, 0)));
    el.style.padding = scaled(number(b.paddingY, 0)) + " " + scaled(number(b.paddingX, 0));
    el.style.fontSize = scaled(number(b.fontSize, 49));
    el.style.fontWeight = String(number(b.fontWeight, 800));
    el.style.lineHeight = String(number(b.lineHeight, 1.25));
    var ink = colour(b.color);
    if (ink) el.style.color = ink;
    var fill = colour(b.bgColor);
    if (fill) el.style.backgroundColor = fill;
    var border = colour(b.borderColor);
    if (border) el.style.border = scaled(2) + " solid " + border;
    el.textContent = content;
    return el;
  }

  var dialogActions = { primary: "", secondary: "" };

  function setButton(button, action, label) {
    button.hidden = !action;
    button.textContent = action ? label : "";
  }

  var menuWasVisible = false;

  function render(s) {
    if (!loading.hidden) loading.hidden = true;

    var menuVisible = s.menuVisible === true;
    menu.hidden = !menuVisible;
    if (menuVisible && !menuWasVisible) {
      recordsStatus.textContent = "";
      showDownloadChoices(false);
    }
    if (!menuVisible) closeReport();
    menuWasVisible = menuVisible;

    hud.hidden = s.hudVisible !== true;
    fillLines(hudLeft, texts(s.leftLines), "div");
    hudCenter.textContent = text(s.centerLine);
    fillLines(hudRight, texts(s.rightLines), "div");

    blocks.textContent = "";
    (Array.isArray(s.contentBlocks) ? s.contentBlocks : []).forEach(function (b) {
      var el = makeBlock(b);
      if (el) blocks.appendChild(el);
    });

    var toastText = text(s.toastText);
    toast.textContent = toastText;
    toast.hidden = !toastText;

    dialog.hidden = s.modalVisible !== true;
    dialogKicker.textContent = text(s.modalKicker);
    dialogTitle.textContent = text(s.modalTitle);
    dialogBody.textContent = text(s.modalBody);
    dialogKicker.hidden = !dialogKicker.textContent;
    dialogBody.hidden = !dialogBody.textContent;
    fillLines(dialogLines, texts(s.modalLines), "li");
    dialogActions.primary = text(s.primaryAction);
    dialogActions.secondary = text(s.secondaryAction);
    setButton(primaryButton, dialogActions.primary, text(s.primaryLabel));
    setButton(secondaryButton, dialogActions.secondary, text(s.secondaryLabel));

    shield.hidden = s.blockPointer !== true;
  }

  // Page buttons queue their action and give the keyboard back to the game at once, so that a
  // following Space or Return goes to the game and not to the button again.
  function onButton(getAction) {
    return function (e) {
      e.preventDefault();
      queueAction(getAction());
      focusCanvas();
    };
  }
  startButton.addEventListener("click", onButton(function () { return "start"; }));
  guideButton.addEventListener("click", onButton(function () { return "guide"; }));
  primaryButton.addEventListener("click", onButton(function () { return dialogActions.primary; }));
  secondaryButton.addEventListener("click", onButton(function () { return dialogActions.secondary; }));

  // Keys pressed on a page control are the control's: the game, which listens on the whole
  // window, never sees them. Tab on the game's canvas moves on to the page's controls.
  [menu, dialog, report].forEach(function (el) {
    ["keydown", "keyup", "keypress"].forEach(function (type) {
      el.addEventListener(type, function (e) {
        e.stopPropagation();
        if (type === "keydown" && e.key === "Escape" && el === report) closeReport();
      });
    });
  });
  canvas.addEventListener("keydown", function (e) {
    if (e.key === "Tab") e.stopPropagation();
  });

  // A control pressed with the mouse or a finger hands the keyboard back to the game; one
  // reached with the keyboard keeps the focus where the player is.
  function afterPress(e) {
    if (e.detail > 0) focusCanvas();
  }

  // ---- records ------------------------------------------------------------------------------

  function recordStore() {
    var mod = window.Module;
    return mod && mod.recordStore && mod.recordStore.ready ? mod.recordStore : null;
  }

  var NOT_READY = "기록을 아직 불러오고 있습니다. 잠시 뒤에 다시 눌러 주세요.";
  var NO_RECORDS = "아직 저장된 기록이 없습니다. 게임을 하고 나면 볼 수 있습니다.";

  function showDownloadChoices(show) {
    downloadChoices.hidden = !show;
    downloadButton.setAttribute("aria-expanded", show ? "true" : "false");
  }

  function saveFile(bytes, name) {
    var url = URL.createObjectURL(new Blob([bytes], { type: "text/csv;charset=utf-8" }));
    var link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  function downloadRecord(which) {
    var store = recordStore();
    if (!store) {
      recordsStatus.textContent = NOT_READY;
      return;
    }
    var entry = RECORD_FILES[which];
    store.readAll().then(function (files) {
      var data = files[entry.file];
      if (!data || !data.length) {
        recordsStatus.textContent = NO_RECORDS;
        return;
      }
      var rows = 0;
      for (var i = 0; i < data.length; i++) if (data[i] === 10) rows++;
      saveFile(data, entry.name);
      var what = which === "sessions" ? "게임 " : "문항 ";
      recordsStatus.textContent = entry.name + " 파일을 내려받았습니다. (" + what +
        Math.max(0, rows - 1) + "개)";
    }, function () {
      recordsStatus.textContent = "기록을 읽지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.";
    });
  }

  downloadButton.addEventListener("click", function (e) {
    e.preventDefault();
    recordsStatus.textContent = "";
    showDownloadChoices(downloadChoices.hidden);
    if (!downloadChoices.hidden && e.detail === 0) downloadSessions.focus();
    else afterPress(e);
  });
  downloadSessions.addEventListener("click", function (e) {
    e.preventDefault();
    downloadRecord("sessions");
    afterPress(e);
  });
  downloadTrials.addEventListener("click", function (e) {
    e.preventDefault();
    downloadRecord("trials");
    afterPress(e);
  });

  // The report page is made by the game from every stored record, other tabs' included.
  var reportOpener = null;

  function openReport(e) {
    var store = recordStore();
    recordsStatus.textContent = "";
    if (!store) {
      recordsStatus.textContent = NOT_READY;
      return;
    }
    reportOpener = e && e.detail === 0 ? reportButton : null;
    store.report().then(function (html) {
      reportFrame.srcdoc = html;
      report.hidden = false;
      reportClose.focus();
    }, function () {
      recordsStatus.textContent = "기록을 보여 주지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.";
    });
  }

  function closeReport() {
    if (report.hidden) return;
    report.hidden = true;
    reportFrame.srcdoc = "";
    if (reportOpener) reportOpener.focus();
    else focusCanvas();
    reportOpener = null;
  }

  reportButton.addEventListener("click", function (e) {
    e.preventDefault();
    openReport(e);
  });
  reportClose.addEventListener("click", function (e) {
    e.preventDefault();
    closeReport();
  });
  reportPrint.addEventListener("click", function (e) {
    e.preventDefault();
    try {
      reportFrame.contentWindow.print();
    } catch (err) {}
  });

  // ---- the game module ----------------------------------------------------------------------

  function showFailure() {
    loading.hidden = false;
    loading.className = "failed";
    loading.textContent = "게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.";
  }

  var Module = window.Module || {};
  Module.canvas = canvas;
  Module.onAbort = showFailure;
  window.Module = Module;

  // The program compiled while the page loaded (index.html): instantiate that. A host that
  // does not serve it as application/wasm fails the streaming compile, so the bytes are
  // fetched and compiled instead.
  function compileFromBytes() {
    return fetch("dual_task.wasm", { credentials: "same-origin" })
      .then(function (response) {
        if (!response.ok) throw new Error("dual_task.wasm: HTTP " + response.status);
        return response.arrayBuffer();
      })
      .then(function (bytes) {
        return WebAssembly.compile(bytes);
      });
  }

  if (Module.compiledProgram) {
    Module.instantiateWasm = function (imports, receiveInstance) {
      Module.compiledProgram
        .catch(compileFromBytes)
        .then(function (program) {
          return WebAssembly.instantiate(program, imports);
        })
        // Outside the catch above: the game starts inside receiveInstance, and a failure there
        // must not instantiate the program a second time.
        .then(function (instance) {
          receiveInstance(instance);
        }, showFailure);
      return {};
    };
  }

  layout();
  focusCanvas();

  var script = document.createElement("script");
  script.src = "dual_task.js";
  script.async = true;
  script.onerror = showFailure;
  document.body.appendChild(script);
})();
