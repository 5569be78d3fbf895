// The keyboard focus between the game and the page's controls: which screen's controls Tab goes
// round, where the focus goes when its control leaves with a screen, and what an open dialog or
// the report keeps out of reach.
import { tabTarget } from "./tab_order.js";

// `ctx.column` says which layout is on show.
export function createFocus(doc, el, ctx) {
  // The option the game's keyboard focus is on, as a button, when options show (options.js).
  let gameOption = () => null;

  function quietly(target) {
    if (!target) return;
    try {
      target.focus({ preventScroll: true });
    } catch (e) {
      target.focus();
    }
  }

  // For a step the player took with the keyboard: the control is brought into view.
  function visibly(target) {
    if (!target) return;
    target.focus();
    try {
      target.scrollIntoView({ block: "nearest", inline: "nearest" });
    } catch (e) {}
  }

  function isShown(target) {
    return !!target && target.isConnected && target.getClientRects().length > 0 && !target.closest("[inert]");
  }

  // The controls Tab goes round on the screen on show: the report, a dialog, the start screen, or
  // the game with the notice below it.
  function screenParts() {
    if (!el.report.hidden) return [el.report];
    if (!el.dialog.hidden) return [el.dialogCard];
    if (!el.menu.hidden) return [el.menu];
    return [el.frame, el.notice];
  }

  // The control a screen's keyboard starts on; in the game the canvas on the board (the game's
  // own keyboard place), the option of the game's focus in the column.
  function firstControl() {
    if (!el.report.hidden) return el.reportClose;
    if (!el.dialog.hidden) return isShown(el.primaryButton) ? el.primaryButton : el.dialogCard;
    if (!el.menu.hidden) return el.startButton;
    if (isShown(el.canvas)) return el.canvas;
    const option = gameOption();
    return option && isShown(option) ? option : null;
  }

  // The focus is somewhere that says nothing of the screen: on the page itself, on something
  // hidden, inert or gone, or on a part of the game that is not a control.
  function focusLost() {
    const current = doc.activeElement;
    return !current || current === doc.body || current === doc.documentElement || !isShown(current) ||
      current === el.frame || current === el.prompt;
  }

  // Gives the focus to the screen's first control when it was lost (focusLost).
  function repair() {
    if (focusLost()) quietly(firstControl());
  }

  // The game's keyboard place: the canvas on the board, the option of the game's focus in the
  // column; a control of the page that has the focus keeps it.
  function focusCanvas() {
    if (!ctx.column) {
      quietly(el.canvas);
      return;
    }
    const current = doc.activeElement;
    if (current && current.classList.contains("option") && isShown(current)) return;
    const option = gameOption();
    if (option && isShown(option)) quietly(option);
    else repair();
  }

  // A control pressed with the mouse or a finger hands the keyboard back to the game; one
  // reached with the keyboard keeps the focus where the player is.
  function afterPress(e) {
    if (e.detail > 0) focusCanvas();
  }

  // The controls a keyboard can reach inside `parts`, in the page's order.
  function focusables(parts) {
    const list = [];
    for (const part of parts) {
      for (const target of part.querySelectorAll("button, iframe, [tabindex]:not([tabindex='-1'])")) {
        if (!target.disabled && isShown(target)) list.push(target);
      }
    }
    return list;
  }

  // Tab and Shift+Tab go round the controls of `parts` in the page's order and never leave them
  // (tabTarget), so the focus never falls to the page itself.
  function keepTabInside(e, parts) {
    if (e.key !== "Tab") return;
    const list = focusables(Array.isArray(parts) ? parts : [parts]);
    const to = tabTarget(list.length, list.indexOf(doc.activeElement), e.shiftKey);
    e.preventDefault();
    if (to >= 0) visibly(list[to]);
  }

  // Tab belongs to the page on every screen: the game, which listens on the whole window, never
  // sees it (it would cancel it), and the focus goes round the screen on show.
  function onTab(e) {
    if (e.key !== "Tab" || e.altKey || e.ctrlKey || e.metaKey) return;
    e.stopPropagation();
    doc.documentElement.classList.add("tabbing");
    keepTabInside(e, screenParts());
  }

  // What lies beneath an open dialog or report can be neither focused nor pressed.
  function updateInert() {
    const reportOpen = !el.report.hidden;
    const dialogOpen = !el.dialog.hidden;
    el.main.inert = reportOpen || dialogOpen;
    el.dialog.inert = reportOpen;
  }

  function setGameOption(getter) {
    gameOption = getter;
  }

  return { quietly, visibly, isShown, focusCanvas, afterPress, keepTabInside, onTab, updateInert, repair,
    focusLost, firstControl, setGameOption };
}
