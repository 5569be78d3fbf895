// The game's place in the window: the board or the column (board_fit.js decides), the canvas's
// place and the last pointer position for the program, and the feedback line's place.
import { boardPlacement } from "./board_fit.js";

// `ctx.column` is kept here; `ctx.sizes.hudPx` and `ctx.lastState` are read. `onColumnChange`
// draws the last state again in the other layout.
export function createLayout(win, el, bridge, ctx, onColumnChange) {
  const { root, frame, canvas, hud, toast } = el;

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
  win.__nivraCanvasMetrics = metrics;

  // In the column the canvas is not displayed: its rectangle is empty, and presses are placed by
  // the page itself.
  function updateMetrics() {
    const r = canvas.getBoundingClientRect();
    metrics.left = r.left;
    metrics.top = r.top;
    metrics.width = r.width;
    metrics.height = r.height;
    metrics.viewportWidth = win.innerWidth;
    metrics.viewportHeight = win.innerHeight;
  }

  // The game's logical screen: content block rectangles are given in its pixels. Until the
  // program says, the canvas's size in the markup stands for it.
  const logical = { width: canvas.width, height: canvas.height };

  function rootFontPx() {
    const size = parseFloat(win.getComputedStyle(root).fontSize);
    return size > 0 ? size : 16;
  }

  // The heads-up box's height that the longest feedback line seen so far needs in the column, at
  // the column's width then (page.css keeps room for two lines).
  const hudRoom = { width: 0, height: 0 };

  // In the column the feedback line lies over the heads-up box, so it takes no room of its own and
  // nothing below it moves when it comes and goes. A line that needs more room than the box has
  // (a narrow window, a large font) makes the box that tall from then on, rather than reach over
  // the question below it.
  function placeToast() {
    if (!ctx.column || hud.hidden) {
      toast.style.top = toast.style.left = toast.style.width = toast.style.minHeight = "";
      return;
    }
    toast.style.top = `${hud.offsetTop}px`;
    toast.style.left = `${hud.offsetLeft}px`;
    toast.style.width = `${hud.offsetWidth}px`;
    toast.style.minHeight = `${hud.offsetHeight}px`;
    if (toast.offsetHeight > hud.offsetHeight) {
      hudRoom.width = hud.offsetWidth;
      hudRoom.height = toast.offsetHeight;
      hud.style.minHeight = `${hudRoom.height}px`;
      toast.style.minHeight = `${hud.offsetHeight}px`;
    }
  }

  // The room the storage notice takes at the foot of the window while it shows.
  function noticeRoom() {
    return el.notice && !el.notice.hidden ? el.notice.offsetHeight : 0;
  }

  // The canvas fills the window as far as the screen's shape allows, or, in the column, gives
  // way to the page's own blocks.
  function layout() {
    const notice = noticeRoom();
    root.style.setProperty("--notice-room", `${notice}px`);
    const place = boardPlacement({
      viewportWidth: root.clientWidth || win.innerWidth,
      viewportHeight: Math.max(1, (win.innerHeight || root.clientHeight) - notice),
      logicalWidth: logical.width,
      logicalHeight: logical.height,
      rootFontPx: rootFontPx(),
      hudPx: ctx.sizes.hudPx,
    });
    root.classList.toggle("column", place.column);
    frame.style.width = `${place.width}px`;
    frame.style.height = `${place.height}px`;
    frame.style.left = `${place.left}px`;
    frame.style.top = `${place.top}px`;
    frame.style.setProperty("--s", String(place.scale));
    frame.classList.remove("unplaced");
    if (place.column !== ctx.column) {
      ctx.column = place.column;
      if (ctx.lastState) onColumnChange(ctx.lastState);
    }
    // The room a feedback line needed holds at the width it was needed at.
    if (!place.column || hud.offsetWidth !== hudRoom.width) {
      hudRoom.width = hudRoom.height = 0;
      hud.style.minHeight = "";
    }
    updateMetrics();
    if (!toast.hidden) placeToast();
    // The program leaves an undisplayed canvas unpainted; shown again, it needs the picture.
    const present = bridge.Module.dualTaskPresent;
    if (!place.column && present && present.stale) bridge.call("redraw");
  }

  // The program's logical screen, once it says.
  function setLogical(width, height) {
    logical.width = width;
    logical.height = height;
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
  function listen(passiveCapture) {
    for (const type of ["pointerdown", "pointermove", "mousedown", "mousemove"]) {
      win.addEventListener(type, onPointer, passiveCapture);
    }
    win.addEventListener("touchstart", onTouch, passiveCapture);
    win.addEventListener("touchmove", onTouch, passiveCapture);
    win.addEventListener("resize", layout);
    win.addEventListener("orientationchange", layout);
    win.addEventListener("scroll", updateMetrics, true);
    if (win.visualViewport) win.visualViewport.addEventListener("resize", layout);
  }

  return { layout, placeToast, setLogical, listen };
}
