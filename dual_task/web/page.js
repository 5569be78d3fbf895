// Hosting page of the browser build. The canvas shows only the board's shapes; this page shows
// every text from the JSON state that the game hands to window.__nivraGameUi.setState, and hands
// its button presses back as action names through consumeAction().
//
// Every text from the game is put into the page with textContent, never parsed as markup.
//
// The game's logical screen and its record files' names come from the program once it runs
// (_dual_task_page_settings); until then the canvas's size in the markup stands for the screen.
(() => {
  "use strict";

  // The names the record files are downloaded under, with the word for one row of each, keyed
  // by the program's setting that names the file.
  const DOWNLOADS = {
    sessions: { setting: "sessionsFile", name: "키르담_게임별_기록.csv", rowWord: "게임" },
    trials: { setting: "trialsFile", name: "키르담_문항별_기록.csv", rowWord: "문항" },
  };

  const byId = (id) => document.getElementById(id);

  const frame = byId("frame");
  const canvas = byId("canvas");
  const hud = byId("hud");
  const hudLeft = byId("hud-left");
  const hudCenter = byId("hud-center");
  const hudRight = byId("hud-right");
  const blocks = byId("blocks");
  const toast = byId("toast");
  const shield = byId("shield");
  const menu = byId("menu");
  const startButton = byId("start-button");
  const guideButton = byId("guide-button");
  const reportButton = byId("report-button");
  const downloadButton = byId("download-button");
  const downloadChoices = byId("download-choices");
  const downloadSessions = byId("download-sessions");
  const downloadTrials = byId("download-trials");
  const recordsStatus = byId("records-status");
  const report = byId("report");
  const reportFrame = byId("report-frame");
  const reportClose = byId("report-close");
  const reportPrint = byId("report-print");
  const dialog = byId("dialog");
  const dialogKicker = byId("dialog-kicker");
  const dialogTitle = byId("dialog-title");
  const dialogBody = byId("dialog-body");
  const dialogLines = byId("dialog-lines");
  const primaryButton = byId("dialog-primary");
  const secondaryButton = byId("dialog-secondary");
  const loading = byId("loading");

  // ---- canvas place and metrics -------------------------------------------------------------

  // Read by the game when a finger touches the canvas: the canvas's displayed rectangle, the
  // last pointer position and the viewport, all in client coordinates. One object, kept current.
  const metrics = {
    left: 0,
    top: 0,
    width: 0,
    height: 0,
    clientX: null,
    clientY: null,
    viewportWidth: 0,
    viewportHeight: 0,
  };
  window.__nivraCanvasMetrics = metrics;

  function updateMetrics() {
    const r = canvas.getBoundingClientRect();
    metrics.left = r.left;
    metrics.top = r.top;
    metrics.width = r.width;
    metrics.height = r.height;
    metrics.viewportWidth = window.innerWidth;
    metrics.viewportHeight = window.innerHeight;
  }

  // The game's logical screen: content block rectangles are given in its pixels.
  const logical = { width: canvas.width, height: canvas.height };

  // The canvas fills the window as far as the screen's shape allows, centred, with a small margin.
  function layout() {
    const vw = document.documentElement.clientWidth || window.innerWidth;
    const vh = document.documentElement.clientHeight || window.innerHeight;
    const margin = Math.round(Math.min(vw, vh) * 0.015);
    const fit = Math.min(vw - 2 * margin, (vh - 2 * margin) * logical.width / logical.height);
    const width = Math.floor(Math.max(160, fit));
    const height = Math.floor(width * logical.height / logical.width);
    frame.style.width = `${width}px`;
    frame.style.height = `${height}px`;
    frame.style.left = `${Math.max(0, Math.floor((vw - width) / 2))}px`;
    frame.style.top = `${Math.max(0, Math.floor((vh - height) / 2))}px`;
    frame.style.setProperty("--s", String(width / logical.width));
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
    const t = (e.changedTouches && e.changedTouches[0]) || (e.touches && e.touches[0]);
    if (t) trackPointer(t.clientX, t.clientY);
    if (e.type === "touchstart") updateMetrics();
  }

  // Capture phase on the window: the position is current before anything else sees the press.
  const passiveCapture = { capture: true, passive: true };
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
  const active = { passive: false };
  canvas.addEventListener("touchstart", swallowTouch, active);
  canvas.addEventListener("touchend", swallowTouch, active);
  canvas.addEventListener("touchmove", swallowTouch, active);
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // While the game says so, presses stop here and never reach the canvas.
  function swallow(e) {
    if (e.cancelable) e.preventDefault();
    e.stopPropagation();
  }
  for (const type of ["pointerdown", "mousedown", "mouseup", "click", "touchstart", "touchend",
    "wheel", "contextmenu"]) {
    shield.addEventListener(type, swallow, active);
  }

  // ---- page object for the game -------------------------------------------------------------

  const actions = [];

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
    setState(json) {
      let state;
      try {
        state = JSON.parse(String(json));
      } catch (e) {
        return;
      }
      if (state && typeof state === "object") render(state);
    },
    // Each queued action is handed out once; null when nothing is waiting.
    consumeAction() {
      return actions.length ? actions.shift() : null;
    },
    focusCanvas,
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
    return `calc(var(--s) * ${n}px)`;
  }

  function colour(value) {
    return typeof value === "string" && /^#[0-9a-fA-F]{3,8}$/.test(value) ? value : "";
  }

  function fillLines(container, lines, tag) {
    container.textContent = "";
    for (const line of lines) {
      const item = document.createElement(tag);
      item.textContent = line;
      container.appendChild(item);
    }
  }

  function makeBlock(b) {
    if (!b || typeof b !== "object") return null;
    const content = text(b.text);
    if (!content) return null;
    const el = document.createElement("div");
    el.className = "block";
    el.style.left = scaled(number(b.x, 0));
    el.style.top = scaled(number(b.y, 0));
    el.style.width = scaled(Math.max(0, number(b.w, 0)));
    el.style.height = scaled(Math.max(0, number(b.h, 0)));
    el.style.padding = `${scaled(number(b.paddingY, 0))} ${scaled(number(b.paddingX, 0))}`;
    el.style.fontSize = scaled(number(b.fontSize, 49));
    el.style.fontWeight = String(number(b.fontWeight, 800));
    el.style.lineHeight = String(number(b.lineHeight, 1.25));
    const ink = colour(b.color);
    if (ink) el.style.color = ink;
    const fill = colour(b.bgColor);
    if (fill) el.style.backgroundColor = fill;
    const border = colour(b.borderColor);
    if (border) el.style.border = `${scaled(2)} solid ${border}`;
    el.textContent = content;
    return el;
  }

  const dialogActions = { primary: "", secondary: "" };

  function setButton(button, action, label) {
    button.hidden = !action;
    button.textContent = action ? label : "";
  }

  let menuWasVisible = false;

  function render(s) {
    if (!loading.hidden) loading.hidden = true;

    const menuVisible = s.menuVisible === true;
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
    for (const b of Array.isArray(s.contentBlocks) ? s.contentBlocks : []) {
      const el = makeBlock(b);
      if (el) blocks.appendChild(el);
    }

    const toastText = text(s.toastText);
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
    return (e) => {
      e.preventDefault();
      queueAction(getAction());
      focusCanvas();
    };
  }
  startButton.addEventListener("click", onButton(() => "start"));
  guideButton.addEventListener("click", onButton(() => "guide"));
  primaryButton.addEventListener("click", onButton(() => dialogActions.primary));
  secondaryButton.addEventListener("click", onButton(() => dialogActions.secondary));

  // Keys pressed on a page control are the control's: the game, which listens on the whole
  // window, never sees them. Tab on the game's canvas moves on to the page's controls.
  for (const el of [menu, dialog, report]) {
    for (const type of ["keydown", "keyup", "keypress"]) {
      el.addEventListener(type, (e) => {
        e.stopPropagation();
        if (type === "keydown" && e.key === "Escape" && el === report) closeReport();
      });
    }
  }
  canvas.addEventListener("keydown", (e) => {
    if (e.key === "Tab") e.stopPropagation();
  });

  // A control pressed with the mouse or a finger hands the keyboard back to the game; one
  // reached with the keyboard keeps the focus where the player is.
  function afterPress(e) {
    if (e.detail > 0) focusCanvas();
  }

  // ---- the program's settings ---------------------------------------------------------------

  const Module = window.Module || {};
  window.Module = Module;

  // The program's settings (its screen and its record files' names); null until it runs.
  let programSettings = null;

  // Read once the program's main has started (postRun), when its settings can be asked for.
  function takeSettings() {
    let settings = null;
    try {
      settings = JSON.parse(Module.programText("_dual_task_page_settings"));
    } catch (e) {}
    if (!settings || typeof settings !== "object") {
      console.error("page: the program gave no page settings");
      return;
    }
    const width = settings.screenWidth;
    const height = settings.screenHeight;
    if (number(width, 0) > 0 && number(height, 0) > 0) {
      logical.width = width;
      logical.height = height;
      layout();
    }
    programSettings = settings;
  }

  // ---- records ------------------------------------------------------------------------------

  function recordStore() {
    const store = Module.recordStore;
    return store && store.ready ? store : null;
  }

  const NOT_READY = "기록을 아직 불러오고 있습니다. 잠시 뒤에 다시 눌러 주세요.";
  const NO_RECORDS = "아직 저장된 기록이 없습니다. 게임을 하고 나면 볼 수 있습니다.";

  function showDownloadChoices(show) {
    downloadChoices.hidden = !show;
    downloadButton.setAttribute("aria-expanded", show ? "true" : "false");
  }

  function saveFile(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "text/csv;charset=utf-8" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  async function downloadRecord(which) {
    const store = recordStore();
    if (!store || !programSettings) {
      recordsStatus.textContent = NOT_READY;
      return;
    }
    const entry = DOWNLOADS[which];
    let files;
    try {
      files = await store.readAll();
    } catch (e) {
      recordsStatus.textContent = "기록을 읽지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.";
      return;
    }
    const data = files[programSettings[entry.setting]];
    if (!data || !data.length) {
      recordsStatus.textContent = NO_RECORDS;
      return;
    }
    let lines = 0;
    for (const byte of data) if (byte === 10) lines++;
    saveFile(data, entry.name);
    // Every line but the header is one row.
    recordsStatus.textContent =
      `${entry.name} 파일을 내려받았습니다. (${entry.rowWord} ${Math.max(0, lines - 1)}개)`;
  }

  downloadButton.addEventListener("click", (e) => {
    e.preventDefault();
    recordsStatus.textContent = "";
    showDownloadChoices(downloadChoices.hidden);
    if (!downloadChoices.hidden && e.detail === 0) downloadSessions.focus();
    else afterPress(e);
  });
  downloadSessions.addEventListener("click", (e) => {
    e.preventDefault();
    downloadRecord("sessions");
    afterPress(e);
  });
  downloadTrials.addEventListener("click", (e) => {
    e.preventDefault();
    downloadRecord("trials");
    afterPress(e);
  });

  // The report page is made by the game from every stored record, other tabs' included.
  let reportOpener = null;

  async function openReport(e) {
    const store = recordStore();
    recordsStatus.textContent = "";
    if (!store) {
      recordsStatus.textContent = NOT_READY;
      return;
    }
    reportOpener = e && e.detail === 0 ? reportButton : null;
    let html;
    try {
      html = await store.report();
    } catch (err) {
      recordsStatus.textContent = "기록을 보여 주지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.";
      return;
    }
    reportFrame.srcdoc = html;
    report.hidden = false;
    reportClose.focus();
  }

  function closeReport() {
    if (report.hidden) return;
    report.hidden = true;
    reportFrame.srcdoc = "";
    if (reportOpener) reportOpener.focus();
    else focusCanvas();
    reportOpener = null;
  }

  reportButton.addEventListener("click", (e) => {
    e.preventDefault();
    openReport(e);
  });
  reportClose.addEventListener("click", (e) => {
    e.preventDefault();
    closeReport();
  });
  reportPrint.addEventListener("click", (e) => {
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

  Module.canvas = canvas;
  Module.onAbort = showFailure;
  Module.postRun = [takeSettings];

  // The program compiled while the page loaded (index.html): instantiate that. A host that
  // does not serve it as application/wasm fails the streaming compile, so the bytes are
  // fetched and compiled instead.
  async function compileFromBytes() {
    const response = await fetch("dual_task.wasm", { credentials: "same-origin" });
    if (!response.ok) throw new Error(`dual_task.wasm: HTTP ${response.status}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }

  if (Module.compiledProgram) {
    Module.instantiateWasm = (imports, receiveInstance) => {
      Module.compiledProgram
        .catch(compileFromBytes)
        .then((program) => WebAssembly.instantiate(program, imports))
        // Outside the catch above: the game starts inside receiveInstance, and a failure there
        // must not instantiate the program a second time.
        .then((instance) => receiveInstance(instance), showFailure);
      return {};
    };
  }

  layout();
  focusCanvas();

  const script = document.createElement("script");
  script.src = "dual_task.js";
  script.async = true;
  script.onerror = showFailure;
  document.body.appendChild(script);
})();
