// The game's dialogs (a level summary, the guide, ...) drawn by the page, with the question the
// page asks before a summary's way to the menu ends a game under way.
import { asksBeforeLeaving, dialogView, guideParts } from "./payload_view.js";
import { fillLines } from "./elements.js";
import { settingsTexts } from "./page_texts.js";

// `queueAction` hands an action to the game; `rerender` draws the last state again;
// `ctx.settings` holds the guide's lines once the program runs.
export function createDialogs(doc, el, focus, ctx, queueAction, rerender) {
  const actions = { primary: "", secondary: "" };
  let confirmingMenu = false;
  let dialogKey = "";
  let dialogOpener = null;
  // The page's control pressed last: a dialog that it opens gives the focus back to it.
  let pressedControl = null;
  let isGuide = false;

  function renderGuide(lines) {
    el.dialogGuide.textContent = "";
    for (const part of guideParts(lines)) {
      const target = el.dialogGuide.appendChild(doc.createElement(part.tag));
      if (part.tag === "ul") fillLines(target, part.items, "li");
      else target.textContent = part.text;
    }
  }

  function setButton(button, action, label) {
    button.hidden = !action;
    button.textContent = label;
  }

  function render(s) {
    const guideLines = ctx.settings ? ctx.settings.guideLines : null;
    const view = dialogView(s, guideLines, confirmingMenu, settingsTexts(ctx.settings));
    const wasVisible = !el.dialog.hidden;
    confirmingMenu = view.confirming;
    el.dialogKicker.textContent = view.kicker;
    el.dialogTitle.textContent = view.title;
    el.dialogBody.textContent = view.body;
    el.dialogKicker.hidden = !view.kicker;
    el.dialogBody.hidden = !view.body;
    fillLines(el.dialogLines, view.lines, "li");
    actions.primary = view.primaryAction;
    actions.secondary = view.secondaryAction;
    setButton(el.primaryButton, view.primaryAction, view.primaryLabel);
    setButton(el.secondaryButton, view.secondaryAction, view.secondaryLabel);
    isGuide = view.isGuide;
    el.dialogGuide.hidden = !view.guide.length;
    if (view.guide.length) renderGuide(view.guide);

    const opened = view.visible && view.key !== dialogKey;
    dialogKey = view.key;
    if (view.visible && !wasVisible) {
      const current = pressedControl || doc.activeElement;
      dialogOpener = current && current !== doc.body ? current : null;
    }
    pressedControl = null;
    el.dialog.hidden = !view.visible;
    focus.updateInert();
    if (opened) {
      // Every dialog opens at its top; the guide's text is read from there, a summary's first
      // button is what the player most likely wants.
      el.dialog.scrollTop = 0;
      el.dialogCard.scrollTop = 0;
      focus.quietly(isGuide || el.primaryButton.hidden ? el.dialogCard : el.primaryButton);
    }
    if (!view.visible && wasVisible) restoreFocus();
  }

  // Focus goes back where it came from when that is still there to see, else to the start
  // screen's first button or the game.
  function restoreFocus() {
    const opener = dialogOpener;
    dialogOpener = null;
    if (!el.menu.hidden) {
      focus.quietly(opener && el.menu.contains(opener) && focus.isShown(opener) ? opener : el.startButton);
    } else if (opener && focus.isShown(opener) && opener !== doc.body) {
      focus.quietly(opener);
    } else {
      focus.focusCanvas();
    }
  }

  // Page buttons queue their action and give the keyboard back to the game at once, so that a
  // following Space or Return goes to the game and not to the button again.
  function onButton(getAction) {
    return (e) => {
      e.preventDefault();
      pressedControl = e.currentTarget;
      queueAction(getAction());
      focus.focusCanvas();
    };
  }

  // The question before leaving a game: its first button goes back to the summary, its second
  // sends the summary's "menu".
  function confirmStep(ask) {
    return (e) => {
      if (!ctx.lastState || !asksBeforeLeaving(actions.primary, actions.secondary) ||
        confirmingMenu === ask) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      confirmingMenu = ask;
      rerender();
    };
  }

  function listen() {
    el.primaryButton.addEventListener("click", confirmStep(false));
    el.secondaryButton.addEventListener("click", confirmStep(true));
    el.primaryButton.addEventListener("click", onButton(() => actions.primary));
    el.secondaryButton.addEventListener("click", onButton(() => actions.secondary));
  }

  // Keys pressed in the dialog are its own: the game, which listens on the whole window, never
  // sees them. Esc leaves the guide from any control inside it. (Tab is the page's everywhere:
  // focus.onTab keeps it inside the dialog.)
  function listenForKeys() {
    for (const type of ["keydown", "keyup", "keypress"]) {
      el.dialog.addEventListener(type, (e) => {
        e.stopPropagation();
        if (type === "keydown" && e.key === "Escape" && isGuide && actions.primary) {
          e.preventDefault();
          queueAction(actions.primary);
        }
      });
    }
  }

  return { render, onButton, listen, listenForKeys };
}
