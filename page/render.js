// Draws the game's state: the start screen, the heads-up lines, the question with its texts and
// options, the feedback line, the dialog and the shield.
import { blocksView, blockStyle, pictureName, pictureStyle, questionKey, questionWords, text, texts }
  from "./payload_view.js";
import { applyStyle } from "./options.js";
import { fillLines } from "./elements.js";

// `parts`: { focus, layout, options, dialogs, records, reportViewer }. `ctx.lastState` is kept
// here; `ctx.column` and `ctx.sizes` are read.
export function createRenderer(win, doc, el, ctx, parts) {
  const { focus, layout, options, dialogs, records, reportViewer, pictures } = parts;
  let questionOn = "";
  let lastQuestionShown = false;
  let menuWasVisible = true;
  let ready = false;
  // Which screen showed last ("menu", "dialog" or "play"): a screen change clears what a screen
  // reader would still find of the one before.
  let screenOn = "menu";

  // The polite live region: each new question and each feedback line is said once.
  function announce(words) {
    el.announcer.textContent = words;
  }

  // What the player sees of the page, top and bottom in client pixels: the visual viewport where
  // the browser has one (a pinch-zoomed page sees less than its window).
  function view() {
    const v = win.visualViewport;
    return v && v.height > 0 ? { top: v.offsetTop, bottom: v.offsetTop + v.height, height: v.height }
      : { top: 0, bottom: win.innerHeight, height: win.innerHeight };
  }

  // After an answer the next question shows from its heading, when the player had scrolled the
  // page so that its heading is out of view; otherwise nothing moves. Never a smooth scroll: the
  // page has no motion.
  function bringQuestionIntoView() {
    if (!ctx.column) return;
    const r = el.prompt.getBoundingClientRect();
    const v = view();
    if (r.top >= v.top - 1 && r.top < v.bottom - 40) return;
    try {
      el.prompt.scrollIntoView({ block: "start" });
    } catch (e) {}
  }

  // The feedback line lies over the heads-up box, at the top of the column: a player who scrolled
  // down to an option (a zoomed page, a large font) would never see it, so the view goes to it
  // for as long as it shows, and to the next question after it.
  function bringToastIntoView() {
    if (!ctx.column) return;
    const r = el.toast.getBoundingClientRect();
    const v = view();
    if (r.top >= v.top - 1 && r.bottom <= v.bottom + 1) return;
    try {
      el.toast.scrollIntoView({ block: r.height > v.height ? "start" : "nearest" });
    } catch (e) {}
  }

  function renderBlocks(s, active) {
    const view = blocksView(s, active, ctx.sizes);
    const question = view.question;
    el.prompt.hidden = !question;
    // No question: nothing of the last one stays behind, not even as the options' group name.
    el.prompt.textContent = question ? text(question.text) : "";
    if (question) applyStyle(el.prompt, blockStyle(question, ctx.column, ctx.sizes));
    pictures.forget(el.texts);
    el.texts.textContent = "";
    for (const b of view.texts) {
      const item = doc.createElement("div");
      const picture = pictureName(b);
      item.className = picture ? "block picture" : "block";
      applyStyle(item, picture ? pictureStyle(b, ctx.column, ctx.sizes) : blockStyle(b, ctx.column, ctx.sizes));
      if (picture) {
        // Named for a screen reader where the game names it; a sign beside a word only decorates.
        if (text(b.text)) {
          item.setAttribute("role", "img");
          item.setAttribute("aria-label", text(b.text));
        } else {
          item.setAttribute("aria-hidden", "true");
        }
        el.texts.appendChild(item);
        pictures.place(item, picture);
        continue;
      }
      item.textContent = text(b.text);
      el.texts.appendChild(item);
    }
    const hadFocus = options.show(view.options);
    el.options.hidden = !view.options.length;

    // A new question starts with the game's focus on its first option, and so does the page's
    // keyboard focus when it was on an option, or, in the column, anywhere in the game or nowhere:
    // after every answer, however given, the focus is on a control with a short name (an option,
    // or on the board the canvas), never on the frame or the page. It is said once, and brought
    // into view when the player had scrolled away from it.
    const key = questionKey(s, question);
    if (key === questionOn) return;
    questionOn = key;
    const inGame = focus.focusLost() || el.frame.contains(doc.activeElement);
    options.newQuestion(hadFocus >= 0 || (ctx.column && inGame));
    if (view.options.length) {
      if (question) {
        announce(questionWords(s, question, view.texts));
        if (lastQuestionShown) bringQuestionIntoView();
        lastQuestionShown = true;
      }
    } else {
      lastQuestionShown = false;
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

    const screen = s.menuVisible === true ? "menu" : s.modalVisible === true ? "dialog" : "play";
    if (screen !== screenOn) {
      announce("");
      // A new screen: a ring shown by Tab on the last one says nothing here (page.css).
      doc.documentElement.classList.remove("tabbing");
    }
    screenOn = screen;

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
    const newToast = toastText && toastText !== el.toast.textContent;
    if (newToast) announce(toastText);
    el.toast.textContent = toastText;
    el.toast.hidden = !toastText;
    if (toastText) layout.placeToast();
    if (newToast) bringToastIntoView();

    dialogs.render(s);
    el.shield.hidden = s.blockPointer !== true;
    records.playShown(screen === "play" && active);
    // A control that left with its screen hands the focus to the new screen's first control.
    focus.repair();
  }

  return { render, isReady: () => ready };
}
