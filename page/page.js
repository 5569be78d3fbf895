// Hosting page of the browser build. The canvas shows only the board's shapes; this page shows
// every text from the JSON state that the game hands to window.__nivraGameUi.setState, and hands
// its button presses back as action names through consumeAction().
//
// Every text from the game is put into the page with textContent, never parsed as markup.
//
// The options are the page's own buttons (options.js): a press on one reaches the game as a
// press at the option's place on its screen, and the keyboard focus among them is the game's.
// The game's frame loop sleeps while nothing can change, and only because this page says it may
// (canSleep): the page wakes it on every input, action and change of visibility or size, and
// keeps it running while an action waits.
//
// The game's logical screen, its sizes, its record files' names and the guide's lines come from
// the program once it runs (its page settings); until then the canvas's size in the markup
// stands for the screen and only the screen's shape chooses the column.
//
// This module starts the page: it makes the parts, which share the small state in `ctx`, and
// sets up their listeners in the order the page has always had them.
import { createBridge, programLoader } from "./bridge.js";
import { pageElements } from "./elements.js";
import { createFocus } from "./focus.js";
import { listenForGame } from "./input.js";
import { createLayout } from "./layout.js";
import { createOptions } from "./options.js";
import { createPictures } from "./pictures.js";
import { createDialogs } from "./dialogs.js";
import { createRecords } from "./records.js";
import { createReportViewer } from "./report_viewer.js";
import { createRenderer } from "./render.js";
import { number, pageSizes } from "./payload_view.js";
import { pressAge } from "./press_rule.js";

const passiveCapture = { capture: true, passive: true };
const el = pageElements(document);
const bridge = createBridge(window);
const Module = bridge.Module;

// What the parts share: the layout on show, the program's settings and the sizes read from them
// (null until it runs), and the last state the game handed over.
const ctx = { column: false, settings: null, sizes: pageSizes(null), lastState: null };

const layout = createLayout(window, el, bridge, ctx, (s) => renderer.render(s));
layout.listen(passiveCapture);
listenForGame(window, document, el, bridge.wake, passiveCapture);

const focus = createFocus(document, el, ctx);
// Before the game's own key handling, which would cancel Tab: the page's on every screen.
window.addEventListener("keydown", focus.onTab, true);

// ---- the page object for the game ------------------------------------------------------------

const actions = [];

function queueAction(name) {
  if (!name) return;
  actions.push(name);
  bridge.wake();
}

window.__nivraGameUi = {
  setState(json) {
    let state;
    try {
      state = JSON.parse(String(json));
    } catch (e) {
      return;
    }
    if (state && typeof state === "object") renderer.render(state);
  },
  // Each queued action is handed out once; null when nothing is waiting.
  consumeAction() {
    return actions.length ? actions.shift() : null;
  },
  focusCanvas: focus.focusCanvas,
  // The frame loop may sleep: this page wakes it on anything that may change what the game
  // shows, and no action is waiting.
  canSleep() {
    return actions.length === 0;
  },
};

// ---- the parts -------------------------------------------------------------------------------

// The game's pictures, drawn by the program at the size the page shows them.
const pictures = createPictures(window, document, (name, size) =>
  typeof Module.programPicture === "function" ? Module.programPicture(name, size) : null);
const options = createOptions(window, document, el, bridge, focus, ctx, pictures);
options.listen(passiveCapture);
focus.setGameOption(options.gameButton);
const dialogs = createDialogs(document, el, focus, ctx, queueAction, () => renderer.render(ctx.lastState));
const records = createRecords(window, document, el, Module, focus, ctx, () => layout.layout());
const reportViewer = createReportViewer(window, el, Module, focus, ctx);
const renderer = createRenderer(window, document, el, ctx,
  { focus, layout, options, dialogs, records, reportViewer, pictures });

// In the column the canvas is not shown, so where the game waits for a press on its screen with
// no options to press (a study screen), a press on the page stands in for it: it reaches the game
// at the middle of its screen when it ends, timed from when it began.
let screenPress = null;
function waitsForScreenPress() {
  const s = ctx.lastState;
  if (!ctx.column || !s || s.hudVisible !== true || s.modalVisible === true || s.menuVisible === true) return false;
  if (!el.toast.hidden || !el.options.hidden) return false;
  return Array.isArray(s.contentBlocks) && s.contentBlocks.length > 0;
}
el.frame.addEventListener("pointerdown", (e) => {
  screenPress = waitsForScreenPress() && (e.pointerType !== "mouse" || e.button === 0)
    ? { id: e.pointerId, t: e.timeStamp, touch: e.pointerType === "touch" } : null;
});
el.frame.addEventListener("pointerup", (e) => {
  const press = screenPress;
  screenPress = null;
  if (!press || press.id !== e.pointerId || !waitsForScreenPress() || !ctx.settings) return;
  bridge.call("press", Math.round(number(ctx.settings.screenWidth, 0) / 2),
    Math.round(number(ctx.settings.screenHeight, 0) / 2), press.touch ? 1 : 0,
    pressAge(press.t, window.performance.now()));
});

el.startButton.addEventListener("click", (e) => {
  e.preventDefault();
  if (!renderer.isReady()) return; // it says it is waiting; a press now would start nothing visible
  queueAction("start");
  records.askToKeep();
  focus.focusCanvas();
});
el.guideButton.addEventListener("click", dialogs.onButton(() => "guide"));
// The family's other page (the check-up from the first game, and back): a plain way there from
// the start screen, where no game is under way.
el.familyLink.addEventListener("click", (e) => {
  e.preventDefault();
  const to = el.familyLink.dataset.href;
  if (to) window.location.assign(to);
});
dialogs.listen();

// Keys pressed on a page control are the control's: the game, which listens on the whole
// window, never sees them.
for (const type of ["keydown", "keyup", "keypress"]) {
  el.menu.addEventListener(type, (e) => e.stopPropagation());
  el.notice.addEventListener(type, (e) => e.stopPropagation());
}
dialogs.listenForKeys();
reportViewer.listen();
records.listen();

// ---- the program -----------------------------------------------------------------------------

// Read once the program's main has started (postRun), when its settings can be asked for.
function takeSettings() {
  const settings = bridge.settings();
  if (!settings) {
    console.error("page: the program gave no page settings");
    return;
  }
  ctx.settings = settings;
  ctx.sizes = pageSizes(settings);
  document.documentElement.classList.toggle("by-side", settings.arrowsAnswerBySide === true);
  // The button's words before the program ran came from the same catalogue line.
  if (typeof settings.pageLink === "string" && settings.pageLink) el.familyLink.textContent = settings.pageLink;
  records.watchStore();
  if (number(settings.screenWidth, 0) > 0 && number(settings.screenHeight, 0) > 0) {
    layout.setLogical(settings.screenWidth, settings.screenHeight);
  }
  // The sizes may choose the other layout.
  layout.layout();
}

function showFailure() {
  el.menuStatus.className = "failed";
  el.menuStatus.textContent = el.menuStatus.dataset.failed;
}

Module.canvas = el.canvas;
Module.onAbort = showFailure;
Module.postRun = [takeSettings];
const loadProgram = programLoader(window, Module, showFailure);

layout.layout();
focus.focusCanvas();

// Frames run right after a paint; a page opened behind other tabs gets none, and loads the
// program on a timer instead.
requestAnimationFrame(() => setTimeout(loadProgram, 0));
setTimeout(loadProgram, 1000);
