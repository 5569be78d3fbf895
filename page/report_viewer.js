// The report: a page made by the game from every stored record, other tabs' included, shown in
// a frame over the start screen.
import { notReady, readyStore } from "./records.js";
import { pageText, settingsTexts } from "./page_texts.js";

// `ctx.settings` holds the program's words once it runs.
export function createReportViewer(win, el, Module, focus, ctx) {
  const { report, reportFrame, reportClose, reportPrint } = el;

  async function open() {
    const store = readyStore(Module);
    el.recordsStatus.textContent = "";
    if (!store) {
      el.recordsStatus.textContent = notReady(el);
      return;
    }
    let html;
    try {
      html = await store.report();
    } catch (err) {
      el.recordsStatus.textContent = pageText(settingsTexts(ctx.settings), "report_unshown");
      return;
    }
    reportFrame.srcdoc = html;
    report.hidden = false;
    focus.updateInert();
    focus.quietly(reportClose);
  }

  function close() {
    if (report.hidden) return;
    report.hidden = true;
    focus.updateInert();
    reportFrame.srcdoc = "";
    if (!el.menu.hidden) focus.quietly(el.reportButton);
    else focus.focusCanvas();
  }

  function frameDocument() {
    try {
      return reportFrame.contentDocument;
    } catch (e) {
      return null;
    }
  }

  // On a short view the report scrolls with its buttons as one page: its frame is as tall as the
  // report it holds.
  function fit() {
    const doc = frameDocument();
    if (report.hidden || !doc || !doc.documentElement) return;
    report.style.removeProperty("--report-height");
    const height = Math.max(doc.documentElement.scrollHeight, doc.body ? doc.body.scrollHeight : 0);
    if (height > 0) report.style.setProperty("--report-height", `${Math.ceil(height)}px`);
  }

  function listen() {
    // Keys pressed on the report's controls are its own: the game, which listens on the whole
    // window, never sees them. Esc closes the report. (Tab is the page's everywhere: focus.onTab
    // keeps it among the report's controls.)
    for (const type of ["keydown", "keyup", "keypress"]) {
      report.addEventListener(type, (e) => {
        e.stopPropagation();
        if (type === "keydown" && e.key === "Escape") close();
      });
    }
    win.addEventListener("resize", fit);
    // Keys pressed inside the report's own page: Esc closes it there too, and Tab leaves it only
    // for the report's buttons.
    reportFrame.addEventListener("load", () => {
      const doc = frameDocument();
      if (!doc) return;
      fit();
      doc.addEventListener("keydown", (e) => {
        if (e.key === "Escape") {
          e.preventDefault();
          close();
        } else if (e.key === "Tab") {
          e.preventDefault();
          focus.quietly(e.shiftKey ? reportPrint : reportClose);
        }
      });
    });
    el.reportButton.addEventListener("click", (e) => {
      e.preventDefault();
      open();
    });
    reportClose.addEventListener("click", (e) => {
      e.preventDefault();
      close();
    });
    reportPrint.addEventListener("click", (e) => {
      e.preventDefault();
      try {
        reportFrame.contentWindow.print();
      } catch (err) {}
    });
  }

  return { close, listen };
}
