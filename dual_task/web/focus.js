// The keyboard focus between the game and the page's controls, and what an open dialog or the
// report keeps out of reach.

// `ctx.column` says which layout is on show.
export function createFocus(doc, el, ctx) {
  function quietly(target) {
    try {
      target.focus({ preventScroll: true });
    } catch (e) {
      target.focus();
    }
  }

  function isShown(target) {
    return !!target && target.isConnected && target.getClientRects().length > 0 && !target.closest("[inert]");
  }

  // The game's keyboard place: the canvas on the board; in the column an option button that has
  // the focus keeps it, else the question takes it, so that a screen reader reads it first.
  function focusCanvas() {
    if (!ctx.column) {
      quietly(el.canvas);
      return;
    }
    const current = doc.activeElement;
    if (current && current.classList.contains("option") && isShown(current)) return;
    quietly(isShown(el.prompt) ? el.prompt : el.frame);
  }

  // A control pressed with the mouse or a finger hands the keyboard back to the game; one
  // reached with the keyboard keeps the focus where the player is.
  function afterPress(e) {
    if (e.detail > 0) focusCanvas();
  }

  // Which controls a keyboard can reach inside an open dialog or the report.
  function focusables(container) {
    return [...container.querySelectorAll("button, iframe, [tabindex]:not([tabindex='-1'])")]
      .filter((target) => !target.disabled && isShown(target));
  }

  // Tab and Shift+Tab go round inside the dialog and never reach what lies beneath it.
  function keepTabInside(e, container) {
    if (e.key !== "Tab") return;
    const list = focusables(container);
    if (!list.length) {
      e.preventDefault();
      return;
    }
    const at = list.indexOf(doc.activeElement);
    if (e.shiftKey && at <= 0) {
      e.preventDefault();
      quietly(list[list.length - 1]);
    } else if (!e.shiftKey && (at === -1 || at === list.length - 1)) {
      e.preventDefault();
      quietly(list[0]);
    }
  }

  // What lies beneath an open dialog or report can be neither focused nor pressed.
  function updateInert() {
    const reportOpen = !el.report.hidden;
    const dialogOpen = !el.dialog.hidden;
    el.main.inert = reportOpen || dialogOpen;
    el.dialog.inert = reportOpen;
  }

  return { quietly, isShown, focusCanvas, afterPress, keepTabInside, updateInert };
}
