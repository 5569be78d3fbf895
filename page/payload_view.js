// From the game's state (the JSON it hands to the page) and the program's settings to what the
// page shows: which blocks are the question, the other texts and the options, how each is placed
// and styled, the guide's lines and the dialog's texts and buttons. Pure, so that it can be tested
// without a page.
import { pageText } from "./page_texts.js";

export function text(value) {
  if (value === undefined || value === null) return "";
  return typeof value === "string" ? value : String(value);
}

export function texts(value) {
  return Array.isArray(value) ? value.map(text) : [];
}

export function number(value, fallback) {
  return typeof value === "number" && isFinite(value) ? value : fallback;
}

export function colour(value) {
  return typeof value === "string" && /^#[0-9a-fA-F]{3,8}$/.test(value) ? value : "";
}

// The sizes the page takes from the program's settings, each null until the program gives it:
// its heads-up line and its texts' print in logical px, and the padding and line height that
// mark an option's block.
export function pageSizes(settings) {
  const size = (key) => {
    const v = settings && typeof settings === "object" ? settings[key] : undefined;
    return typeof v === "number" && isFinite(v) && v > 0 ? v : null;
  };
  return {
    hudPx: size("hudPx"),
    fontPx: size("fontPx"),
    optionPaddingX: size("optionPaddingX"),
    optionLineHeight: size("optionLineHeight"),
  };
}

// The board makes an option's block with its own padding and line height; every other block
// is a text.
export function isOptionBlock(b, sizes) {
  return sizes.optionPaddingX !== null && sizes.optionLineHeight !== null &&
    number(b.paddingX, 0) === sizes.optionPaddingX && number(b.lineHeight, 0) === sizes.optionLineHeight;
}

// The picture a block shows (drawn by the program, pictures.js), by the name the program knows
// it by; "" for a block of words only.
export function pictureName(b) {
  return b && typeof b.image === "string" ? b.image : "";
}

// A block has words, or a picture (whose words, if any, are its name for a screen reader).
function usableBlock(b) {
  return !!b && typeof b === "object" && (text(b.text) !== "" || pictureName(b) !== "");
}

// The blocks on show while the game is `active`: the first text without a picture is the
// question, the rest (pictures among them) are further blocks, and the options come in option
// order.
export function blocksView(s, active, sizes) {
  const blocks = active && Array.isArray(s.contentBlocks) ? s.contentBlocks.filter(usableBlock) : [];
  const others = blocks.filter((b) => !isOptionBlock(b, sizes));
  const question = others.find((b) => !pictureName(b)) || null;
  return {
    question,
    texts: others.filter((b) => b !== question),
    options: blocks.filter((b) => isOptionBlock(b, sizes)),
  };
}

// A question is new when its heads-up lines or its text change.
export function questionKey(s, question) {
  return `${texts(s.leftLines).join("|")}#${question ? text(question.text) : ""}`;
}

// What a new question says to a screen reader: its heads-up lines, its text, and the names of
// the pictures beside it (`others`, the view's further blocks).
export function questionWords(s, question, others = []) {
  const named = others.filter((b) => pictureName(b) && text(b.text)).map((b) => text(b.text));
  return [...texts(s.leftLines), text(question.text), ...named].join(". ");
}

// Lengths in logical pixels follow the canvas's displayed size through --s.
function scaled(n) {
  return `calc(var(--s) * ${n}px)`;
}

// A block's inline style: on the board at its scaled rectangle; in the column the page's own
// sizes apply and only the block's colours are kept. A block without a print size takes the
// program's, once it has said it.
export function blockStyle(b, column, sizes) {
  const style = {};
  const ink = colour(b.color);
  if (ink) style.color = ink;
  const fill = colour(b.bgColor);
  if (fill) style.backgroundColor = fill;
  if (column) return style;
  style.left = scaled(number(b.x, 0));
  style.top = scaled(number(b.y, 0));
  style.width = scaled(Math.max(0, number(b.w, 0)));
  style.height = scaled(Math.max(0, number(b.h, 0)));
  style.padding = `${scaled(number(b.paddingY, 0))} ${scaled(number(b.paddingX, 0))}`;
  const fontPx = number(b.fontSize, sizes.fontPx);
  if (fontPx !== null) style.fontSize = scaled(fontPx);
  style.fontWeight = String(number(b.fontWeight, 800));
  style.lineHeight = String(number(b.lineHeight, 1.25));
  const border = colour(b.borderColor);
  if (border) style.border = `${scaled(2)} solid ${border}`;
  return style;
}

// Logical pixels of a picture for each rem it takes in the column: a question's object of 300
// comes out about 13.6 rem across (218 px at the browser's usual print, or less on a narrow
// window), a sign beside a word 3.5.
const COLUMN_PICTURE_PX_PER_REM = 22;

// A picture block's inline style (not an option's: those are styled as options): on the board
// at its scaled rectangle, its picture filling it; in the column a square in rem after its size
// on the board, so that zoom and the browser's font size enlarge it, but never wider than
// nearly half the window or taller than a third of it.
export function pictureStyle(b, column, sizes) {
  if (!column) {
    const style = blockStyle(b, false, sizes);
    style.padding = "0";
    return style;
  }
  const style = {};
  const fill = colour(b.bgColor);
  if (fill) style.backgroundColor = fill;
  const rem = Math.max(1, Math.max(number(b.w, 0), number(b.h, 0)) / COLUMN_PICTURE_PX_PER_REM);
  const side = `min(${Number(rem.toFixed(2))}rem, 44vw, 32vh)`;
  style.width = side;
  style.height = side;
  return style;
}

// The middle of an option's block on the game's screen, where a press on its button reaches it.
export function pressPoint(b) {
  return {
    x: Math.round(number(b.x, 0) + number(b.w, 0) / 2),
    y: Math.round(number(b.y, 0) + number(b.h, 0) / 2),
  };
}

const POINT = /^\s*- /;

// The guide's lines as the program gives them: a line with "- " starts a point and an indented
// line goes on with it; a line before points is their heading. Parts in order, each a paragraph
// or heading ({ tag, text }) or a list of points ({ tag: "ul", items }).
export function guideParts(lines) {
  const parts = [];
  let list = null;
  lines.forEach((line, i) => {
    const next = lines[i + 1] || "";
    if (!line.trim()) {
      list = null;
    } else if (POINT.test(line)) {
      if (!list) parts.push(list = { tag: "ul", items: [] });
      list.items.push(line.replace(POINT, ""));
    } else if (/^\s+/.test(line) && list) {
      list.items[list.items.length - 1] += `\n${line.trim()}`;
    } else {
      list = null;
      parts.push({ tag: POINT.test(next) ? "h3" : "p", text: line.trim() });
    }
  });
  return parts;
}

// A level summary: the game goes on after it, so leaving it for the start screen ends a game.
export function asksBeforeLeaving(primaryAction, secondaryAction) {
  return secondaryAction === "menu" && primaryAction === "next";
}

// The dialog as the state gives it. `confirming` is whether the page is asking before leaving a
// game; it holds only while a level summary shows (the result's `confirming`), in the program's
// words (`words`: the settings' `texts`, page_texts.js). The game names its guide dialog "GUIDE"; the payload carries
// none of its text, which comes with the program's settings (`guideLines`).
export function dialogView(s, guideLines, confirming, words) {
  const visible = s.modalVisible === true;
  const view = {
    visible,
    kicker: text(s.modalKicker),
    title: text(s.modalTitle),
    body: text(s.modalBody),
    lines: texts(s.modalLines),
    primaryAction: text(s.primaryAction),
    secondaryAction: text(s.secondaryAction),
    primaryLabel: "",
    secondaryLabel: "",
    isGuide: false,
    guide: [],
    confirming: confirming && visible && asksBeforeLeaving(text(s.primaryAction), text(s.secondaryAction)),
  };
  view.primaryLabel = view.primaryAction ? text(s.primaryLabel) : "";
  view.secondaryLabel = view.secondaryAction ? text(s.secondaryLabel) : "";
  view.isGuide = visible && view.kicker === "GUIDE";
  if (view.isGuide) view.guide = texts(guideLines);
  // The way to the menu on a level summary would end a game still under way: the page asks
  // first, with going on as the first choice. The action sent is still the summary's own.
  if (view.confirming) {
    view.title = pageText(words, "leave_title");
    view.body = pageText(words, "leave_body");
    view.lines = [];
    view.primaryLabel = pageText(words, "leave_stay");
    view.secondaryLabel = pageText(words, "leave_end");
  }
  view.key = visible ? `${view.kicker}|${view.title}` : "";
  return view;
}
