// The page's elements that its modules work on, looked up once.
export function pageElements(doc) {
  const byId = (id) => doc.getElementById(id);
  return {
    root: doc.documentElement,
    main: byId("main"),
    frame: byId("frame"),
    canvas: byId("canvas"),
    hud: byId("hud"),
    hudLeft: byId("hud-left"),
    hudCenter: byId("hud-center"),
    hudRight: byId("hud-right"),
    prompt: byId("prompt"),
    texts: byId("texts"),
    options: byId("options"),
    toast: byId("toast"),
    announcer: byId("announce"),
    shield: byId("shield"),
    menu: byId("menu"),
    menuStatus: byId("menu-status"),
    startButton: byId("start-button"),
    guideButton: byId("guide-button"),
    reportButton: byId("report-button"),
    downloadButton: byId("download-button"),
    familyLink: byId("family-link"),
    downloadChoices: byId("download-choices"),
    downloadSessions: byId("download-sessions"),
    downloadTrials: byId("download-trials"),
    recordsStatus: byId("records-status"),
    recordsAlert: byId("records-alert"),
    notice: byId("storage-notice"),
    noticeText: byId("storage-notice-text"),
    noticeClose: byId("storage-notice-close"),
    report: byId("report"),
    reportAlert: byId("report-alert"),
    reportFrame: byId("report-frame"),
    reportClose: byId("report-close"),
    reportPrint: byId("report-print"),
    dialog: byId("dialog"),
    dialogCard: byId("dialog-card"),
    dialogKicker: byId("dialog-kicker"),
    dialogTitle: byId("dialog-title"),
    dialogBody: byId("dialog-body"),
    dialogAlert: byId("dialog-alert"),
    dialogGuide: byId("dialog-guide"),
    dialogLines: byId("dialog-lines"),
    primaryButton: byId("dialog-primary"),
    secondaryButton: byId("dialog-secondary"),
  };
}

// Replaces the children of `container` with one `tag` element per line.
export function fillLines(container, lines, tag) {
  container.textContent = "";
  for (const line of lines) {
    const item = container.ownerDocument.createElement(tag);
    item.textContent = line;
    container.appendChild(item);
  }
}
