// Draws the game's state: the start screen, the heads-up lines, the question with its texts and
// options, the feedback line, the dialog and the shield.
import { blocksView, blockStyle, questionKey, questionWords, text, texts } from "./payload_view.js";
import { applyStyle } from "./options.js";
import { fillLines } from "./elements.js";

// `parts`: { focus, layout, options, dialogs, records, reportViewer }. `ctx.lastState` is kept
// here; `ctx.column` and `ctx.sizes` are read.
export function createRenderer(win, doc, el, ctx, parts) {
  const { focus, layout, options, dialogs, records, reportViewer } = parts;
  let questionOn = "";
  let lastQuestionShown = false;
  // The focused option went with its question: the focus is given a place that is there.
  let focusGone = false;
  let menuWasVisible = true;
  let ready = false;

  // The polite live region: each new question and each feedback line is said once.
  function announce(words) {
    el.announcer.textContent = words;
  }

  // After an answer the next question shows from its heading, when the player had scrolled the
  // page so that its heading is out of view; otherwise nothing moves.
  function bringQuestionIntoView() {
    if (!ctx.column) return;
    const r = el.prompt.getBoundingClientRect();
    if (r.top >= -1 && r.top < win.innerHeight - 40) return;
    try {
      el.prompt.scrollIntoView({ block: "start" });
    } catch (e) {}
  }

  function renderBlocks(s, active) {
    const view = blocksView(s, active, ctx.sizes);
    const question = view.question;
    el.prompt.hidden = !question;
    if (question) {
      el.prompt.textContent = text(question.text);
      applyStyle(el.prompt, blockStyle(question, ctx.column, ctx.sizes));
    }
    el.texts.textContent = "";
    for (const b of view.texts) {
      const item = doc.createElement("div");
      item.className = "block";
      item.textContent = text(b.text);
      applyStyle(item, blockStyle(b, ctx.column, ctx.sizes));
      el.texts.appendChild(item);
    }
    const hadFocus = options.show(view.options);

    // A new question starts with the game's focus on its first option, and so does the page's
    // keyboard focus when it was on an option. It is said once, and brought into view when the
    // player had scrolled away from it.
    const key = questionKey(s, question);
    if (key === questionOn) return;
    questionOn = key;
    options.newQuestion(hadFocus >= 0);
    if (view.options.length) {
      if (question) {
        announce(questionWords(s, question));
        if (lastQuestionShown) bringQuestionIntoView();
        lastQuestionShown = true;
      }
    } else {
      lastQuestionShown = false;
      focusGone = hadFocus >= 0;
    }
  }

  // The first state from the game: the start screen's button works from now on.
  function becomeReady() {
    ready = true;
    el.startButton.removeAttribute("aria-disabled");
    el.menuStatus.textContent = "";
  }

  function render(s) {
    ctx.lastState = s;
    if (!ready) becomeReady();

    const menuVisible = s.menuVisible === true;
    el.menu.hidden = !menuVisible;
    if (menuVisible && !menuWasVisible) records.menuShown();
    if (!menuVisible) reportViewer.close();
    menuWasVisible = menuVisible;

    const active = s.hudVisible === true;
    el.hud.hidden = !active;
    fillLines(el.hudLeft, texts(s.leftLines), "div");
    el.hudCenter.textContent = text(s.centerLine);
    fillLines(el.hudRight, texts(s.rightLines), "div");

    renderBlocks(s, active);

    const toastText = text(s.toastText);
    if (toastText && toastText !== el.toast.textContent) announce(toastText);
    el.toast.textContent = toastText;
    el.toast.hidden = !toastText;
    if (toastText) layout.placeToast();

    dialogs.render(s);
    el.shield.hidden = s.blockPointer !== true;
    if (focusGone) {
      focusGone = false;
      const current = doc.activeElement;
      if (!current || current === doc.body || !focus.isShown(current)) {
        if (!el.menu.hidden) focus.quietly(el.startButton);
        else focus.focusCanvas();
      }
    }
  }

  return { render, isReady: () => ready };
}
