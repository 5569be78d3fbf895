// The options: the page's own buttons. A press on one reaches the game as a press at the
// option's place on its screen, timed from when it began, and the keyboard focus among them is
// the game's keyboard focus, so the game keeps its one way to a choice.
import { blockStyle, pictureName, pressPoint, text } from "./payload_view.js";
import { pressAge, pressOutcome } from "./press_rule.js";

const LET_GO_MS = 900;
const ARROWS = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3 };

export function applyStyle(target, style) {
  target.style.cssText = "";
  Object.assign(target.style, style);
}

// `ctx.column`, `ctx.sizes` and `ctx.settings` are read; `pictures` draws a picture option's
// picture (pictures.js).
export function createOptions(win, doc, el, bridge, focus, ctx, pictures) {
  // The option blocks of the question on show, in option order, and which option the game's
  // keyboard focus is on (the one Space or Return answers).
  let optionBlocks = [];
  let gameFocus = 0;
  const buttons = [];
  // The press under way: { index, id, t, touch, question, answerable, scroll, cancelled }.
  let pending = null;
  // Counts the questions shown: a press belongs to the one it began on.
  let questionSerial = 0;
  let letGoTimer = 0;
  let keyPressAt = 0;

  function button(index) {
    while (buttons.length <= index) {
      const i = buttons.length;
      const b = doc.createElement("button");
      b.type = "button";
      b.className = "block option";
      b.addEventListener("pointerdown", (e) => onOptionPointer(e, i));
      // A press leaves the keyboard focus where it was: the ring marks the keyboard's option,
      // never the finger's.
      b.addEventListener("mousedown", (e) => e.preventDefault());
      b.addEventListener("click", (e) => onOptionClick(e, i));
      b.addEventListener("focus", () => setGameFocus(i));
      buttons.push(b);
    }
    return buttons[index];
  }

  function setGameFocus(index) {
    gameFocus = index;
    bridge.call("focusOption", index);
    for (let i = 0; i < buttons.length; i++) buttons[i].classList.toggle("current", i === index);
  }

  function shown() {
    return optionBlocks.length > 0 && !el.hud.hidden && el.toast.hidden && el.dialog.hidden &&
      el.report.hidden && el.menu.hidden;
  }

  // A press at the option's place on the game's screen, which the game takes as it takes a
  // press on the canvas: the same trial record, the same one way to a choice. `since` is when the
  // press began (an event time): the answer's time is counted to then.
  function pressOption(index, touch, since) {
    const b = optionBlocks[index];
    if (!b) return;
    const { x, y } = pressPoint(b);
    bridge.call("press", x, y, touch ? 1 : 0, pressAge(since, win.performance.now()));
  }

  function scrollPlace() {
    const scroller = doc.scrollingElement || doc.documentElement;
    return `${win.scrollX},${win.scrollY},${scroller.scrollTop},${doc.body.scrollTop}`;
  }

  function endPress(index) {
    const b = buttons[index];
    if (b) b.classList.remove("pressing");
  }

  function onOptionPointer(e, index) {
    if (e.pointerType === "mouse" && e.button !== 0) return;
    if (pending) endPress(pending.index);
    // No compatibility mouse events, so no focus moved by a finger.
    if (e.pointerType !== "mouse" && e.cancelable) e.preventDefault();
    pending = { index, id: e.pointerId, t: e.timeStamp, touch: e.pointerType === "touch",
      question: questionSerial, answerable: shown(), scroll: scrollPlace() };
    const b = buttons[index];
    b.classList.remove("let-go");
    if (pending.answerable) b.classList.add("pressing");
  }

  function showLetGo(b) {
    b.classList.add("let-go");
    clearTimeout(letGoTimer);
    letGoTimer = setTimeout(() => b.classList.remove("let-go"), LET_GO_MS);
  }

  // The press ends at (x, y).
  function releasePress(press, x, y) {
    endPress(press.index);
    const b = buttons[press.index];
    const outcome = pressOutcome(press, {
      question: questionSerial,
      shown: shown(),
      scroll: scrollPlace(),
      rect: b && b.isConnected ? b.getBoundingClientRect() : null,
      x,
      y,
    });
    if (outcome === "let-go") showLetGo(b);
    else if (outcome === "answer") pressOption(press.index, press.touch, press.t);
  }

  // Space and Return on a focused option go to the game (see onGameKey), so a click without a
  // pointer is a screen reader's activation: it answers that option too.
  function onOptionClick(e, index) {
    e.preventDefault();
    if (e.detail !== 0 || win.performance.now() - keyPressAt < 600) return;
    setGameFocus(index);
    pressOption(index, false, e.timeStamp);
  }

  // The option an arrow key moves to: the game's own focus rule, run on the buttons where they
  // are shown, so that board and column follow one rule. It never wraps.
  function optionTowards(from, key) {
    const boxes = buttons.slice(0, optionBlocks.length).map((b) => {
      const r = b.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    win.__nivraOptionBoxes = boxes;
    const to = bridge.call("optionTowards", from, ARROWS[key]);
    return typeof to === "number" && to >= 0 && to < boxes.length ? to : from;
  }

  const onOption = () => doc.activeElement && doc.activeElement.classList.contains("option");

  // While options show, the arrows move the focus among the page's option buttons and the
  // game's focus with it, so both always agree; Space and Return go on to the game, which answers
  // the focused option by its keyboard path.
  //
  // A game whose arrows answer by side (← the left option, → the right) takes its keys itself, so
  // that one press answers and no time goes into moving a focus.
  function onGameKey(e) {
    if (!shown() || e.altKey || e.ctrlKey || e.metaKey) return;
    if (ctx.settings && ctx.settings.arrowsAnswerBySide === true) {
      // The answer is by side, not by the focused option: no ring marks one as chosen.
      if (e.key.startsWith("Arrow")) doc.documentElement.classList.remove("tabbing");
      return;
    }
    const focused = onOption();
    if (e.key.startsWith("Arrow")) {
      e.preventDefault();
      e.stopPropagation();
      doc.documentElement.classList.add("keyboard");
      const from = focused ? buttons.indexOf(doc.activeElement) : gameFocus;
      focus.visibly(buttons[optionTowards(from, e.key)]);
    } else if ((e.key === " " || e.key === "Enter") && focused) {
      e.preventDefault(); // the game answers; the button must not click as well
      keyPressAt = win.performance.now();
      doc.documentElement.classList.add("keyboard");
    }
  }

  // The browser takes a finger that moves a little way for a scroll (pointercancel) even where
  // nothing scrolls; such a finger is followed to its lifting by its touch events, and answers if
  // the page did not move.
  function listen(passiveCapture) {
    win.addEventListener("pointercancel", (e) => {
      if (!pending || e.pointerId !== pending.id) return;
      if (pending.touch) {
        pending.cancelled = true;
      } else {
        endPress(pending.index);
        pending = null;
      }
    }, passiveCapture);
    win.addEventListener("pointerup", (e) => {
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
    win.addEventListener("touchend", onTouchLifted, passiveCapture);
    win.addEventListener("touchcancel", onTouchLifted, passiveCapture);

    win.addEventListener("keydown", onGameKey, true);
    win.addEventListener("keyup", (e) => {
      if (e.key === " " && onOption()) e.preventDefault();
    }, true);
    win.addEventListener("pointerdown", () => doc.documentElement.classList.remove("keyboard"),
      passiveCapture);
  }

  // Shows the options of the state; gives the index of the option button that had the keyboard
  // focus before (-1 for none).
  function show(options) {
    optionBlocks = options;
    const hadFocus = buttons.indexOf(doc.activeElement);
    let pictured = false;
    options.forEach((b, i) => {
      const target = button(i);
      const picture = pictureName(b);
      const style = blockStyle(b, ctx.column, ctx.sizes);
      if (picture) {
        // A picture option is named by the game's words for it; its picture fills it.
        pictured = true;
        for (const child of [...target.childNodes]) {
          if (!(child.nodeName === "CANVAS" && child.classList.contains("picture"))) child.remove();
        }
        target.setAttribute("aria-label", text(b.text));
        target.classList.add("picture");
      } else {
        target.removeAttribute("aria-label");
        target.classList.remove("picture");
        target.textContent = text(b.text);
      }
      applyStyle(target, style);
      if (target.parentNode !== el.options) el.options.appendChild(target);
      if (picture) pictures.place(target, picture);
    });
    el.options.classList.toggle("pictures", pictured);
    for (let i = options.length; i < buttons.length; i++) buttons[i].remove();
    return hadFocus;
  }

  // A new question: presses begun before it answer nothing, and the game's focus starts on its
  // first option (the keyboard's too, when `keyboardToo`).
  function newQuestion(keyboardToo) {
    questionSerial += 1;
    if (optionBlocks.length) {
      setGameFocus(0);
      if (keyboardToo) focus.quietly(buttons[0]);
    } else {
      gameFocus = 0;
    }
  }

  // The button of the option the game's keyboard focus is on; null while no options show.
  function gameButton() {
    return gameFocus < optionBlocks.length ? buttons[gameFocus] : null;
  }

  return { listen, show, newQuestion, gameButton };
}
