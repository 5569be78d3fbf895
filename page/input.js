// What reaches the game from the window: every input wakes its frame loop, one tap is one press,
// and the shield keeps presses away from it while the game says so.

export function listenForGame(win, doc, el, wake, passiveCapture) {
  // Everything the game reacts to wakes it; the events themselves reach it as before.
  for (const type of ["keydown", "keyup", "pointerdown", "pointerup", "mousedown", "mouseup",
    "touchstart", "touchend", "touchcancel", "wheel", "resize", "focus", "blur", "pageshow"]) {
    win.addEventListener(type, wake, passiveCapture);
  }
  doc.addEventListener("visibilitychange", wake);

  // One tap is one press: without this the browser would follow a touch with compatibility
  // mouse events, which the game would take as a second press.
  function swallowTouch(e) {
    if (e.cancelable) e.preventDefault();
  }
  const active = { passive: false };
  el.canvas.addEventListener("touchstart", swallowTouch, active);
  el.canvas.addEventListener("touchend", swallowTouch, active);
  el.canvas.addEventListener("touchmove", swallowTouch, active);
  el.canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // While the game says so, presses stop here and never reach the canvas.
  function swallow(e) {
    if (e.cancelable) e.preventDefault();
    e.stopPropagation();
  }
  for (const type of ["pointerdown", "mousedown", "mouseup", "click", "touchstart", "touchend",
    "wheel", "contextmenu"]) {
    el.shield.addEventListener(type, swallow, active);
  }
}
