// The records on the start screen: their downloads, and what the page says while the browser
// keeps none.
import { downloadPlan } from "./record_files.js";

export const NOT_READY = "기록을 아직 불러오고 있습니다. 잠시 뒤에 다시 눌러 주세요.";
// Said on the start screen and over the report while the browser keeps no records.
const NOT_KEPT = "기록이 이 브라우저에 남지 않습니다. 이 브라우저가 기록 저장을 막고 있어서, " +
  "페이지를 닫으면 이번에 한 게임의 기록이 사라집니다. 닫기 전에 \"기록 내려받기\"로 받아 두세요.";

// The program's record store once it is ready; null before.
export function readyStore(Module) {
  const store = Module.recordStore;
  return store && store.ready ? store : null;
}

// `ctx.settings` names the record files once the program runs.
export function createRecords(win, doc, el, Module, focus, ctx) {
  function showTrouble(trouble) {
    for (const target of [el.recordsAlert, el.reportAlert]) {
      target.textContent = trouble ? NOT_KEPT : "";
      target.hidden = !trouble;
    }
  }

  // Told by the program's record store whenever the browser stops or starts keeping records.
  function watchStore() {
    const store = Module.recordStore;
    if (store) {
      store.onTrouble = showTrouble;
      showTrouble(store.trouble === true);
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
      el.recordsStatus.textContent = NOT_READY;
      return;
    }
    let files;
    try {
      files = await store.readAll();
    } catch (e) {
      el.recordsStatus.textContent = "기록을 읽지 못했습니다. 페이지를 새로 고친 뒤 다시 눌러 주세요.";
      return;
    }
    const plan = downloadPlan(which, ctx.settings, files);
    if (plan.save) saveFile(plan.save.bytes, plan.save.name);
    el.recordsStatus.textContent = plan.status;
  }

  function listen() {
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

  return { watchStore, askToKeep, listen, menuShown };
}
