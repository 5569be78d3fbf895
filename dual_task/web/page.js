// Hosting page of the browser build. The canvas shows only the board's shapes; this page shows
// every text from the JSON state that the game hands to window.__nivraGameUi.setState, and hands
// its button presses back as action names through consumeAction().
//
// Every text from the game is put into the page with textContent, never parsed as markup.
//
// The options are the page's own buttons. A press on one reaches the game as a press at the
// option's place on its screen (_dual_task_press), timed from when it began, and the keyboard
// focus among them is the game's keyboard focus (_dual_task_focus_option), so the game keeps its
// one way to a choice.
// The game's frame loop sleeps while nothing can change, and only because this page says it may
// (canSleep): the page wakes it (_dual_task_wake) on every input, action and change of visibility
// or size, and keeps it running while an action waits.
//
// The game's logical screen, its record files' names and the guide's lines come from the
// program once it runs (_dual_task_page_settings); until then the canvas's size in the markup
// stands for the screen.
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
  const menuStatus = byId("menu-status");
  const main = byId("main");
  const dialogCard = byId("dialog-card");
  const guide = byId("dialog-guide");

  // ---- the program ---------------------------------------------------------------------------

  const Module = window.Module || {};
  window.Module = Module;

  // Calls into the running program; nothing before it runs or when it has failed.
  function program(name, ...args) {
    const fn = Module[name];
    if (typeof fn !== "function") return undefined;
    try {
      return fn(...args);
    } catch (e) {
      return undefined;
    }
  }

  // The game's frame loop sleeps while nothing can change; anything that may change what it
  // shows wakes it.
  function wake() {
    program("_dual_task_wake");
  }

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

  // In the column the canvas is not displayed: its rectangle is empty, and presses are placed by
  // the page itself.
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

  // The board is kept while its print is at least as large as the column's would be: its
  // heads-up lines (34 logical px) against 1.25rem. An upright screen always takes the column.
  // Zoom and the browser's font size both move this choice towards the column.
  const BOARD_HUD_PX = 34;
  const COLUMN_HUD_REM = 1.25;

  let columnLayout = false;

  function rootFontPx() {
    const size = parseFloat(getComputedStyle(document.documentElement).fontSize);
    return size > 0 ? size : 16;
  }

  // The canvas fills the window as far as the screen's shape allows, centred, with a small
  // margin; or, in the column, gives way to the page's own blocks.
  function layout() {
    const vw = document.documentElement.clientWidth || window.innerWidth;
    const vh = window.innerHeight || document.documentElement.clientHeight;
    const margin = Math.round(Math.min(vw, vh) * 0.015);
    const fit = Math.min(vw - 2 * margin, (vh - 2 * margin) * logical.width / logical.height);
    const width = Math.floor(Math.max(160, fit));
    const height = Math.floor(width * logical.height / logical.width);
    const scale = width / logical.width;
    const column = vh > vw || scale * BOARD_HUD_PX < COLUMN_HUD_REM * rootFontPx();
    document.documentElement.classList.toggle("column", column);
    frame.style.width = `${width}px`;
    frame.style.height = `${height}px`;
    frame.style.left = `${Math.max(0, Math.floor((vw - width) / 2))}px`;
    frame.style.top = `${Math.max(0, Math.floor((vh - height) / 2))}px`;
    frame.style.setProperty("--s", String(scale));
    frame.classList.remove("unplaced");
    if (column !== columnLayout) {
      columnLayout = column;
      if (lastState) render(lastState);
    }
    updateMetrics();
    if (!toast.hidden) placeToast();
    // The program leaves an undisplayed canvas unpainted; shown again, it needs the picture.
    const present = Module.dualTaskPresent;
    if (!column && present && present.stale) program("_dual_task_redraw");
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

  // Everything the game reacts to wakes it; the events themselves reach it as before.
  for (const type of ["keydown", "keyup", "pointerdown", "pointerup", "mousedown", "mouseup",
    "touchstart", "touchend", "touchcancel", "wheel", "resize", "focus", "blur", "pageshow"]) {
    window.addEventListener(type, wake, passiveCapture);
  }
  document.addEventListener("visibilitychange", wake);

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

  function focusQuietly(el) {
    try {
      el.focus({ preventScroll: true });
    } catch (e) {
      el.focus();
    }
  }

  function isShown(el) {
    return !!el && el.isConnected && el.getClientRects().length > 0 && !el.closest("[inert]");
  }

  // The game's keyboard place: the canvas on the board; in the column an option button that has
  // the focus keeps it, else the question takes it, so that a screen reader reads it first.
  function focusCanvas() {
    if (!columnLayout) {
      focusQuietly(canvas);
      return;
    }
    const current = document.activeElement;
    if (current && current.classList.contains("option") && isShown(current)) return;
    focusQuietly(isShown(promptEl) ? promptEl : frame);
  }

  function queueAction(name) {
    if (!name) return;
    actions.push(name);
    wake();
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
    // The frame loop may sleep: this page wakes it on anything that may change what the game
    // shows, and no action is waiting.
    canSleep() {
      return actions.length === 0;
    },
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

  const promptEl = byId("prompt");
  const textsEl = byId("texts");
  const optionsEl = byId("options");

  // The board makes an option's block with its own padding and line height; every other block
  // is a text. The first text is the question.
  function isOptionBlock(b) {
    return number(b.paddingX, 0) === 14 && number(b.lineHeight, 0) === 1.15;
  }

  function usableBlock(b) {
    return b && typeof b === "object" && text(b.text) !== "";
  }

  // Places and styles an element as the block says: on the board at its scaled rectangle; in
  // the column the page's own sizes apply and only the block's colours are kept.
  function styleBlock(el, b) {
    const style = el.style;
    style.cssText = "";
    const ink = colour(b.color);
    if (ink) style.color = ink;
    const fill = colour(b.bgColor);
    if (fill) style.backgroundColor = fill;
    if (columnLayout) return;
    style.left = scaled(number(b.x, 0));
    style.top = scaled(number(b.y, 0));
    style.width = scaled(Math.max(0, number(b.w, 0)));
    style.height = scaled(Math.max(0, number(b.h, 0)));
    style.padding = `${scaled(number(b.paddingY, 0))} ${scaled(number(b.paddingX, 0))}`;
    style.fontSize = scaled(number(b.fontSize, 49));
    style.fontWeight = String(number(b.fontWeight, 800));
    style.lineHeight = String(number(b.lineHeight, 1.25));
    const border = colour(b.borderColor);
    if (border) style.border = `${scaled(2)} solid ${border}`;
  }

  // ---- the options: the page's own buttons --------------------------------------------------

  // The option blocks of the question on show, in option order, and which option the game's
  // keyboard focus is on (the one Space or Return answers).
  let optionBlocks = [];
  let gameFocus = 0;
  let questionKey = "";
  const optionButtons = [];

  function optionButton(index) {
    while (optionButtons.length <= index) {
      const i = optionButtons.length;
      const button = document.createElement("button");
      button.type = "button";
      button.className = "block option";
      button.addEventListener("pointerdown", (e) => onOptionPointer(e, i));
      // A press leaves the keyboard focus where it was: the ring marks the keyboard's option,
      // never the finger's.
      button.addEventListener("mousedown", (e) => e.preventDefault());
      button.addEventListener("click", (e) => onOptionClick(e, i));
      button.addEventListener("focus", () => setGameFocus(i));
      optionButtons.push(button);
    }
    return optionButtons[index];
  }

  function setGameFocus(index) {
    gameFocus = index;
    program("_dual_task_focus_option", index);
    for (let i = 0; i < optionButtons.length; i++) {
      optionButtons[i].classList.toggle("current", i === index);
    }
  }

  // A press at the option's place on the game's screen, which the game takes as it takes a
  // press on the canvas: the same trial record, the same one way to a choice. `since` is when the
  // press began (an event time): the answer's time is counted to then.
  function pressOption(index, touch, since) {
    const b = optionBlocks[index];
    if (!b) return;
    const x = Math.round(number(b.x, 0) + number(b.w, 0) / 2);
    const y = Math.round(number(b.y, 0) + number(b.h, 0) / 2);
    const age = typeof since === "number" ? Math.max(0, Math.round(performance.now() - since)) : 0;
    program("_dual_task_press", x, y, touch ? 1 : 0, age);
  }

  // A press on an option answers when it ends on that option, timed from when it began, however
  // the finger wobbled on the way: a shaky hand means the option it lifts from. A press during
  // which the page scrolled answers nothing: a finger that only meant to scroll must not choose.
  // The browser takes a finger that moves a little way for a scroll (pointercancel) even where
  // nothing scrolls; such a finger is followed to its lifting by its touch events, and answers if
  // the page did not move. A press that ends elsewhere is let go, and the option shows it. A press
  // begun before its question showed (during the feedback, on the previous question) answers
  // nothing either.
  const LET_GO_MS = 900;
  let pending = null;
  // Counts the questions shown: a press belongs to the one it began on.
  let questionSerial = 0;

  function scrollPlace() {
    const root = document.scrollingElement || document.documentElement;
    return `${window.scrollX},${window.scrollY},${root.scrollTop},${document.body.scrollTop}`;
  }

  function endPress(index) {
    const button = optionButtons[index];
    if (button) button.classList.remove("pressing");
  }

  function onOptionPointer(e, index) {
    if (e.pointerType === "mouse" && e.button !== 0) return;
    if (pending) endPress(pending.index);
    // No compatibility mouse events, so no focus moved by a finger.
    if (e.pointerType !== "mouse" && e.cancelable) e.preventDefault();
    pending = { index, id: e.pointerId, t: e.timeStamp, touch: e.pointerType === "touch",
      question: questionSerial, answerable: optionsShown(), scroll: scrollPlace() };
    const button = optionButtons[index];
    button.classList.remove("let-go");
    if (pending.answerable) button.classList.add("pressing");
  }

  let letGoTimer = 0;
  function showLetGo(button) {
    button.classList.add("let-go");
    clearTimeout(letGoTimer);
    letGoTimer = setTimeout(() => button.classList.remove("let-go"), LET_GO_MS);
  }

  window.addEventListener("pointercancel", (e) => {
    if (!pending || e.pointerId !== pending.id) return;
    if (pending.touch) {
      pending.cancelled = true;
    } else {
      endPress(pending.index);
      pending = null;
    }
  }, passiveCapture);

  // The press ends at (x, y).
  function releasePress(press, x, y) {
    endPress(press.index);
    if (!press.answerable || press.question !== questionSerial || !optionsShown()) return;
    if (scrollPlace() !== press.scroll) return;
    const button = optionButtons[press.index];
    if (!button || !button.isConnected) return;
    const r = button.getBoundingClientRect();
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) {
      showLetGo(button);
      return;
    }
    pressOption(press.index, press.touch, press.t);
  }

  window.addEventListener("pointerup", (e) => {
    const press = pending;
    if (!press || e.pointerId !== press.id || press.cancelled) return;
    pending = null;
    releasePress(press, e.clientX, e.clientY);
  }, passiveCapture);
  // A finger the browser took for a scroll: its lifting.
  function onTouchLifted(e) {
    const press = pending;
    if (!press || !press.cancelled) return;
    pending = null;
    const t = e.type === "touchend" && e.changedTouches && e.changedTouches[0];
    if (t) releasePress(press, t.clientX, t.clientY);
    else endPress(press.index);
  }
  window.addEventListener("touchend", onTouchLifted, passiveCapture);
  window.addEventListener("touchcancel", onTouchLifted, passiveCapture);

  // Space and Return on a focused option go to the game (see onGameKey), so a click without a
  // pointer is a screen reader's activation: it answers that option too.
  let keyPressAt = 0;
  function onOptionClick(e, index) {
    e.preventDefault();
    if (e.detail !== 0 || performance.now() - keyPressAt < 600) return;
    setGameFocus(index);
    pressOption(index, false, e.timeStamp);
  }

  function optionsShown() {
    return optionBlocks.length > 0 && !hud.hidden && toast.hidden && dialog.hidden &&
      report.hidden && menu.hidden;
  }

  // The option an arrow key moves to: the game's own focus rule (_dual_task_option_towards), run
  // on the buttons where they are shown, so that board and column follow one rule. It never
  // wraps.
  const ARROWS = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3 };
  function optionTowards(from, key) {
    const boxes = optionButtons.slice(0, optionBlocks.length).map((b) => {
      const r = b.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    window.__nivraOptionBoxes = boxes;
    const to = program("_dual_task_option_towards", from, ARROWS[key]);
    return typeof to === "number" && to >= 0 && to < boxes.length ? to : from;
  }

  // While options show, the arrows move the focus among the page's option buttons and the
  // game's focus with it, so both always agree; Space and Return go on to the game, which answers
  // the focused option by its keyboard path.
  function onGameKey(e) {
    if (!optionsShown() || e.altKey || e.ctrlKey || e.metaKey) return;
    const onOption = document.activeElement && document.activeElement.classList.contains("option");
    if (e.key.startsWith("Arrow")) {
      e.preventDefault();
      e.stopPropagation();
      document.documentElement.classList.add("keyboard");
      const from = onOption ? optionButtons.indexOf(document.activeElement) : gameFocus;
      focusQuietly(optionButtons[optionTowards(from, e.key)]);
    } else if ((e.key === " " || e.key === "Enter") && onOption) {
      e.preventDefault(); // the game answers; the button must not click as well
      keyPressAt = performance.now();
      document.documentElement.classList.add("keyboard");
    }
  }
  window.addEventListener("keydown", onGameKey, true);
  window.addEventListener("keyup", (e) => {
    if (e.key === " " && document.activeElement && document.activeElement.classList.contains("option")) {
      e.preventDefault();
    }
  }, true);
  window.addEventListener("pointerdown", () => document.documentElement.classList.remove("keyboard"),
    passiveCapture);

  function renderBlocks(s, active) {
    const blocks = active && Array.isArray(s.contentBlocks) ? s.contentBlocks.filter(usableBlock) : [];
    const options = blocks.filter(isOptionBlock);
    const others = blocks.filter((b) => !isOptionBlock(b));
    const question = others[0];

    promptEl.hidden = !question;
    if (question) {
      promptEl.textContent = text(question.text);
      styleBlock(promptEl, question);
    }
    textsEl.textContent = "";
    for (const b of others.slice(1)) {
      const el = document.createElement("div");
      el.className = "block";
      el.textContent = text(b.text);
      styleBlock(el, b);
      textsEl.appendChild(el);
    }

    optionBlocks = options;
    const hadFocus = optionButtons.indexOf(document.activeElement);
    options.forEach((b, i) => {
      const button = optionButton(i);
      button.textContent = text(b.text);
      styleBlock(button, b);
      if (button.parentNode !== optionsEl) optionsEl.appendChild(button);
    });
    for (let i = options.length; i < optionButtons.length; i++) optionButtons[i].remove();

    // A new question starts with the game's focus on its first option, and so does the page's
    // keyboard focus when it was on an option. It is said once, and brought into view when the
    // player had scrolled away from it.
    const key = `${texts(s.leftLines).join("|")}#${question ? text(question.text) : ""}`;
    if (key !== questionKey) {
      questionKey = key;
      questionSerial += 1;
      if (options.length) {
        setGameFocus(0);
        if (hadFocus >= 0) focusQuietly(optionButtons[0]);
        if (question) {
          announce([...texts(s.leftLines), text(question.text)].join(". "));
          if (lastQuestionShown) bringQuestionIntoView();
          lastQuestionShown = true;
        }
      } else {
        gameFocus = 0;
        lastQuestionShown = false;
        focusGone = hadFocus >= 0;
      }
    }
  }

  let lastQuestionShown = false;
  // The focused option went with its question: the focus is given a place that is there.
  let focusGone = false;
  const announcer = byId("announce");

  // The polite live region: each new question and each feedback line is said once.
  function announce(words) {
    announcer.textContent = words;
  }

  // After an answer the next question shows from its heading, when the player had scrolled the
  // page so that its heading is out of view; otherwise nothing moves.
  function bringQuestionIntoView() {
    if (!columnLayout) return;
    const r = promptEl.getBoundingClientRect();
    if (r.top >= -1 && r.top < window.innerHeight - 40) return;
    try {
      promptEl.scrollIntoView({ block: "start" });
    } catch (e) {}
  }

  // In the column the feedback line lies over the heads-up box, so it takes no room of its own and
  // nothing below it moves when it comes and goes.
  function placeToast() {
    if (!columnLayout || hud.hidden) {
      toast.style.top = toast.style.left = toast.style.width = toast.style.minHeight = "";
      return;
    }
    toast.style.top = `${hud.offsetTop}px`;
    toast.style.left = `${hud.offsetLeft}px`;
    toast.style.width = `${hud.offsetWidth}px`;
    toast.style.minHeight = `${hud.offsetHeight}px`;
  }

  // ---- dialogs ------------------------------------------------------------------------------

  const dialogActions = { primary: "", secondary: "" };
  let confirmingMenu = false;

  // A level summary: the game goes on after it, so leaving it for the start screen ends a game.
  function asksBeforeLeaving() {
    return dialogActions.secondary === "menu" && dialogActions.primary === "next";
  }
  let dialogKey = "";
  let dialogOpener = null;
  // The page's control pressed last: a dialog that it opens gives the focus back to it.
  let pressedControl = null;
  let isGuide = false;

  function setButton(button, action, label) {
    button.hidden = !action;
    button.textContent = action ? label : "";
  }

  // The guide's lines as the program gives them: a line with "- " starts a point and an indented
  // line goes on with it; a line before points is their heading.
  function renderGuide(lines) {
    guide.textContent = "";
    let list = null;
    let item = null;
    lines.forEach((line, i) => {
      const next = lines[i + 1] || "";
      if (!line.trim()) {
        list = null;
        item = null;
      } else if (/^\s*- /.test(line)) {
        if (!list) list = guide.appendChild(document.createElement("ul"));
        item = list.appendChild(document.createElement("li"));
        item.textContent = line.replace(/^\s*- /, "");
      } else if (/^\s+/.test(line) && item) {
        item.textContent += `\n${line.trim()}`;
      } else {
        list = null;
        item = null;
        const el = document.createElement(/^\s*- /.test(next) ? "h3" : "p");
        el.textContent = line.trim();
        guide.appendChild(el);
      }
    });
  }

  // Which controls a keyboard can reach inside an open dialog or the report.
  function focusables(container) {
    return [...container.querySelectorAll("button, iframe, [tabindex]:not([tabindex='-1'])")]
      .filter((el) => !el.disabled && isShown(el));
  }

  // Tab and Shift+Tab go round inside the dialog and never reach what lies beneath it.
  function keepTabInside(e, container) {
    if (e.key !== "Tab") return;
    const list = focusables(container);
    if (!list.length) {
      e.preventDefault();
      return;
    }
    const at = list.indexOf(document.activeElement);
    if (e.shiftKey && at <= 0) {
      e.preventDefault();
      focusQuietly(list[list.length - 1]);
    } else if (!e.shiftKey && (at === -1 || at === list.length - 1)) {
      e.preventDefault();
      focusQuietly(list[0]);
    }
  }

  // What lies beneath an open dialog or report can be neither focused nor pressed.
  function updateInert() {
    const reportOpen = !report.hidden;
    const dialogOpen = !dialog.hidden;
    main.inert = reportOpen || dialogOpen;
    dialog.inert = reportOpen;
  }

  function renderDialog(s) {
    const visible = s.modalVisible === true;
    const wasVisible = !dialog.hidden;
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
    // The game names its guide dialog so; the payload carries none of its text, which the
    // program hands over once with its settings.
    isGuide = visible && text(s.modalKicker) === "GUIDE";
    const guideLines = programSettings && Array.isArray(programSettings.guideLines) ?
      texts(programSettings.guideLines) : [];
    guide.hidden = !(isGuide && guideLines.length);
    if (!guide.hidden) renderGuide(guideLines);

    // "메인으로" on a level summary would end a game still under way: the page asks first, with
    // going on as the first choice. The action sent is still the summary's own.
    if (!(visible && asksBeforeLeaving())) confirmingMenu = false;
    if (confirmingMenu) {
      dialogTitle.textContent = "게임을 끝낼까요?";
      dialogBody.textContent = "지금 끝내면 이 게임은 여기까지만 기록되고 처음 화면으로 갑니다.";
      dialogBody.hidden = false;
      fillLines(dialogLines, [], "li");
      primaryButton.textContent = "계속하기";
      secondaryButton.textContent = "게임 끝내기";
    }

    const key = visible ? `${dialogKicker.textContent}|${dialogTitle.textContent}` : "";
    const opened = visible && key !== dialogKey;
    dialogKey = key;
    if (visible && !wasVisible) {
      const current = pressedControl || document.activeElement;
      dialogOpener = current && current !== document.body ? current : null;
    }
    pressedControl = null;
    dialog.hidden = !visible;
    updateInert();
    if (opened) {
      // Every dialog opens at its top; the guide's text is read from there, a summary's first
      // button is what the player most likely wants.
      dialog.scrollTop = 0;
      dialogCard.scrollTop = 0;
      focusQuietly(isGuide || primaryButton.hidden ? dialogCard : primaryButton);
    }
    if (!visible && wasVisible) restoreFocus();
  }

  // Focus goes back where it came from when that is still there to see, else to the start
  // screen's first button or the game.
  function restoreFocus() {
    const opener = dialogOpener;
    dialogOpener = null;
    if (!menu.hidden) {
      focusQuietly(opener && menu.contains(opener) && isShown(opener) ? opener : startButton);
    } else if (opener && isShown(opener) && opener !== document.body) {
      focusQuietly(opener);
    } else {
      focusCanvas();
    }
  }

  // ---- the state ----------------------------------------------------------------------------

  let lastState = null;
  let menuWasVisible = true;
  let ready = false;

  // The first state from the game: the start screen's button works from now on.
  function becomeReady() {
    ready = true;
    startButton.removeAttribute("aria-disabled");
    menuStatus.textContent = "";
  }

  function render(s) {
    lastState = s;
    if (!ready) becomeReady();

    const menuVisible = s.menuVisible === true;
    menu.hidden = !menuVisible;
    if (menuVisible && !menuWasVisible) {
      recordsStatus.textContent = "";
      showDownloadChoices(false);
    }
    if (!menuVisible) closeReport();
    menuWasVisible = menuVisible;

    const active = s.hudVisible === true;
    hud.hidden = !active;
    fillLines(hudLeft, texts(s.leftLines), "div");
    hudCenter.textContent = text(s.centerLine);
    fillLines(hudRight, texts(s.rightLines), "div");

    renderBlocks(s, active);

    const toastText = text(s.toastText);
    if (toastText && toastText !== toast.textContent) announce(toastText);
    toast.textContent = toastText;
    toast.hidden = !toastText;
    if (toastText) placeToast();

    renderDialog(s);
    shield.hidden = s.blockPointer !== true;
    if (focusGone) {
      focusGone = false;
      const current = document.activeElement;
      if (!current || current === document.body || !isShown(current)) {
        if (!menu.hidden) focusQuietly(startButton);
        else focusCanvas();
      }
    }
  }

  // Page buttons queue their action and give the keyboard back to the game at once, so that a
  // following Space or Return goes to the game and not to the button again.
  function onButton(getAction) {
    return (e) => {
      e.preventDefault();
      pressedControl = e.currentTarget;
      queueAction(getAction());
      focusCanvas();
    };
  }
  startButton.addEventListener("click", (e) => {
    e.preventDefault();
    if (!ready) return; // it says it is waiting; a press now would start nothing visible
    queueAction("start");
    askToKeepRecords();
    focusCanvas();
  });
  guideButton.addEventListener("click", onButton(() => "guide"));
  // The question before leaving a game: "계속하기" goes back to the summary, "게임 끝내기" sends
  // the summary's "menu".
  function confirmStep(ask) {
    return (e) => {
      if (!lastState || !asksBeforeLeaving() || confirmingMenu === ask) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      confirmingMenu = ask;
      render(lastState);
    };
  }
  primaryButton.addEventListener("click", confirmStep(false));
  secondaryButton.addEventListener("click", confirmStep(true));
  primaryButton.addEventListener("click", onButton(() => dialogActions.primary));
  secondaryButton.addEventListener("click", onButton(() => dialogActions.secondary));

  // Keys pressed on a page control are the control's: the game, which listens on the whole
  // window, never sees them. Tab on the game's canvas moves on to the page's controls. Esc
  // leaves the guide and the report from any control inside them.
  for (const el of [menu, dialog, report]) {
    for (const type of ["keydown", "keyup", "keypress"]) {
      el.addEventListener(type, (e) => {
        e.stopPropagation();
        if (type !== "keydown") return;
        if (el === report) {
          if (e.key === "Escape") closeReport();
          else keepTabInside(e, report);
        } else if (el === dialog) {
          if (e.key === "Escape" && isGuide && dialogActions.primary) {
            e.preventDefault();
            queueAction(dialogActions.primary);
          } else {
            keepTabInside(e, dialogCard);
          }
        }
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

  // The program's settings (its screen, its record files' names and the guide's lines); null
  // until it runs.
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
    programSettings = settings;
    const store = Module.recordStore;
    if (store) {
      store.onTrouble = showRecordsTrouble;
      showRecordsTrouble(store.trouble === true);
    }
    if (number(width, 0) > 0 && number(height, 0) > 0) {
      logical.width = width;
      logical.height = height;
      layout();
    }
  }

  // ---- records ------------------------------------------------------------------------------

  function recordStore() {
    const store = Module.recordStore;
    return store && store.ready ? store : null;
  }

  const NOT_READY = "기록을 아직 불러오고 있습니다. 잠시 뒤에 다시 눌러 주세요.";
  // Said on the start screen and over the report while the browser keeps no records.
  const NOT_KEPT = "기록이 이 브라우저에 남지 않습니다. 이 브라우저가 기록 저장을 막고 있어서, " +
    "페이지를 닫으면 이번에 한 게임의 기록이 사라집니다. 닫기 전에 \"기록 내려받기\"로 받아 두세요.";
  const recordsAlert = byId("records-alert");
  const reportAlert = byId("report-alert");

  function showRecordsTrouble(trouble) {
    for (const el of [recordsAlert, reportAlert]) {
      el.textContent = trouble ? NOT_KEPT : "";
      el.hidden = !trouble;
    }
  }

  // The browser may clear a site's storage when space runs short; at the first game the page
  // asks it to keep the records.
  let persistAsked = false;
  function askToKeepRecords() {
    if (persistAsked) return;
    persistAsked = true;
    try {
      if (navigator.storage && typeof navigator.storage.persist === "function") {
        navigator.storage.persist().catch(() => {});
      }
    } catch (e) {}
  }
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

  async function openReport() {
    const store = recordStore();
    recordsStatus.textContent = "";
    if (!store) {
      recordsStatus.textContent = NOT_READY;
      return;
    }
    let html;
    try {
      html = await store.report();
    } catch (err) {
      recordsStatus.textContent = "기록을 보여 주지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.";
      return;
    }
    reportFrame.srcdoc = html;
    report.hidden = false;
    updateInert();
    focusQuietly(reportClose);
  }

  function closeReport() {
    if (report.hidden) return;
    report.hidden = true;
    updateInert();
    reportFrame.srcdoc = "";
    if (!menu.hidden) focusQuietly(reportButton);
    else focusCanvas();
  }

  // Keys pressed inside the report's own page: Esc closes it there too, and Tab leaves it only
  // for the report's buttons.
  // On a short view the report scrolls with its buttons as one page: its frame is as tall as the
  // report it holds.
  function fitReport() {
    let doc = null;
    try {
      doc = reportFrame.contentDocument;
    } catch (e) {}
    if (report.hidden || !doc || !doc.documentElement) return;
    report.style.removeProperty("--report-height");
    const height = Math.max(doc.documentElement.scrollHeight, doc.body ? doc.body.scrollHeight : 0);
    if (height > 0) report.style.setProperty("--report-height", `${Math.ceil(height)}px`);
  }
  window.addEventListener("resize", fitReport);

  reportFrame.addEventListener("load", () => {
    let doc = null;
    try {
      doc = reportFrame.contentDocument;
    } catch (e) {}
    if (!doc) return;
    fitReport();
    doc.addEventListener("keydown", (e) => {
      if (e.key === "Escape") {
        e.preventDefault();
        closeReport();
      } else if (e.key === "Tab") {
        e.preventDefault();
        focusQuietly(e.shiftKey ? reportPrint : reportClose);
      }
    });
  });

  reportButton.addEventListener("click", (e) => {
    e.preventDefault();
    openReport();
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
    menuStatus.className = "failed";
    menuStatus.textContent = "게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.";
  }

  Module.canvas = canvas;
  Module.onAbort = showFailure;
  Module.postRun = [takeSettings];

  // The program is fetched once the start screen has been painted, so that its download never
  // holds back that first paint on a slow network; it compiles while it downloads, off the main
  // thread. A host that does not serve it as application/wasm fails the streaming compile, so
  // the bytes are fetched and compiled instead.
  async function compileFromBytes() {
    const response = await fetch("dual_task.wasm", { credentials: "same-origin" });
    if (!response.ok) throw new Error(`dual_task.wasm: HTTP ${response.status}`);
    return WebAssembly.compile(await response.arrayBuffer());
  }

  let programRequested = false;
  function loadProgram() {
    if (programRequested) return;
    programRequested = true;
    try {
      if (typeof WebAssembly === "object" && WebAssembly.compileStreaming && window.fetch) {
        Module.compiledProgram = WebAssembly.compileStreaming(
          fetch("dual_task.wasm", { credentials: "same-origin" }));
        Module.compiledProgram.catch(() => {}); // instantiated from the bytes instead
      }
    } catch (e) {}
    if (Module.compiledProgram) {
      Module.instantiateWasm = (imports, receiveInstance) => {
        Module.compiledProgram
          .catch(compileFromBytes)
          .then((program) => WebAssembly.instantiate(program, imports))
          // Outside the catch above: the game starts inside receiveInstance, and a failure
          // there must not instantiate the program a second time.
          .then((instance) => receiveInstance(instance), showFailure);
        return {};
      };
    }
    const script = document.createElement("script");
    script.src = "dual_task.js";
    script.async = true;
    script.onerror = showFailure;
    document.body.appendChild(script);
  }

  layout();
  focusCanvas();

  // Frames run right after a paint; a page opened behind other tabs gets none, and loads the
  // program on a timer instead.
  requestAnimationFrame(() => setTimeout(loadProgram, 0));
  setTimeout(loadProgram, 1000);
})();
