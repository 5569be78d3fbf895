// The records on the start screen: their downloads, and what the page says while the browser
// does not keep them.
import { downloadPlan } from "./record_files.js";
import { noticeKey, storageNotice } from "./record_notice.js";
import { pageText, settingsTexts } from "./page_texts.js";

// What the page says when the records are asked for before the program has them; it may say it
// before the program runs, so the page's markup holds it.
export function notReady(el) {
  return el.menuStatus.dataset.notReady;
}

// The program's record store once it is ready; null before.
export function readyStore(Module) {
  const store = Module.recordStore;
  return store && store.ready ? store : null;
}

// `ctx.settings` names the record files once the program runs. `onNotice` hears the play
// screen's notice come and go (the game's room gives way to it).
export function createRecords(win, doc, el, Module, focus, ctx, onNotice) {
  // The notice on show and the one the player closed (noticeKey); whether the play screen shows.
  let trouble = null;
  let closedKey = "";
  let playing = false;

  // The start screen, the report and a dialog each say it in their own place; the play screen in
  // a notice below the game, which the player may close.
  function showTrouble(next) {
    trouble = next && typeof next === "object" ? next : null;
    const words = storageNotice(trouble, settingsTexts(ctx.settings));
    for (const target of [el.recordsAlert, el.reportAlert, el.dialogAlert]) {
      target.textContent = words;
      target.hidden = !words;
    }
    placeNotice();
  }

  // Shown while the play screen shows, the notice's text is put in only once it is displayed,
  // so that a screen reader hears it as news.
  function placeNotice() {
    const words = storageNotice(trouble, settingsTexts(ctx.settings));
    const show = playing && !!words && noticeKey(trouble) !== closedKey;
    const wasShown = !el.notice.hidden;
    if (show && !wasShown) {
      el.noticeText.textContent = "";
      el.notice.hidden = false;
      win.requestAnimationFrame(() => {
        if (el.notice.hidden) return;
        el.noticeText.textContent = storageNotice(trouble, settingsTexts(ctx.settings));
        if (onNotice) onNotice(); // its room, now that it has its words
      });
    } else if (show) {
      el.noticeText.textContent = words;
    } else {
      if (wasShown && doc.activeElement === el.noticeClose) focus.focusCanvas();
      el.notice.hidden = true;
      el.noticeText.textContent = "";
    }
    if (show !== wasShown && onNotice) onNotice();
  }

  // Whether the play screen (the game's question, no start screen or dialog over it) shows.
  function playShown(shown) {
    if (shown === playing) return;
    playing = shown;
    placeNotice();
  }

  // Told by the program's record store whenever the browser stops or starts keeping records.
  function watchStore() {
    const store = Module.recordStore;
    if (store) {
      store.onTrouble = showTrouble;
      showTrouble(store.trouble);
    }
  }

  // The browser may clear a site's storage when space runs short; at the first game the page
  // asks it to keep the records.
  let persistAsked = false;
  function askToKeep() {
    if (persistAsked) return;
    persistAsked = true;
    try {
      const storage = win.navigator.storage;
      if (storage && typeof storage.persist === "function") storage.persist().catch(() => {});
    } catch (e) {}
  }

  function showDownloadChoices(show) {
    el.downloadChoices.hidden = !show;
    el.downloadButton.setAttribute("aria-expanded", show ? "true" : "false");
  }

  function saveFile(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "text/csv;charset=utf-8" }));
    const link = doc.createElement("a");
    link.href = url;
    link.download = name;
    doc.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  async function download(which) {
    const store = readyStore(Module);
    if (!store || !ctx.settings) {
      el.recordsStatus.textContent = notReady(el);
      return;
    }
    let files;
    try {
      files = await store.readAll();
    } catch (e) {
      el.recordsStatus.textContent = pageText(settingsTexts(ctx.settings), "records_unreadable");
      return;
    }
    const plan = downloadPlan(which, ctx.settings, files);
    if (plan.save) saveFile(plan.save.bytes, plan.save.name);
    el.recordsStatus.textContent = plan.status;
  }

  function listen() {
    el.noticeClose.addEventListener("click", (e) => {
      e.preventDefault();
      closedKey = noticeKey(trouble);
      placeNotice();
    });
    el.downloadButton.addEventListener("click", (e) => {
      e.preventDefault();
      el.recordsStatus.textContent = "";
      showDownloadChoices(el.downloadChoices.hidden);
      if (!el.downloadChoices.hidden && e.detail === 0) el.downloadSessions.focus();
      else focus.afterPress(e);
    });
    for (const [button, which] of [[el.downloadSessions, "sessions"], [el.downloadTrials, "trials"]]) {
      button.addEventListener("click", (e) => {
        e.preventDefault();
        download(which);
        focus.afterPress(e);
      });
    }
  }

  // The start screen shown anew: no word left from before, and the choices folded.
  function menuShown() {
    el.recordsStatus.textContent = "";
    showDownloadChoices(false);
  }

  return { watchStore, askToKeep, listen, menuShown, playShown };
}
