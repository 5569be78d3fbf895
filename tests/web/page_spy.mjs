// Installed before the page runs (context.addInitScript): records every payload the game hands
// to the page, by wrapping the page's own setState the moment the page installs its page object,
// and counts the canvas paints. Read back as window.__spy.
export const SPY = () => {
  const calls = [];
  window.__spy = { calls, paints: 0 };
  // The game paints its canvas with putImageData; a still screen paints nothing.
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    window.__spy.paints += 1;
    return put.apply(this, arguments);
  };
  let ui;
  Object.defineProperty(window, '__nivraGameUi', {
    configurable: true,
    get() { return ui; },
    set(value) {
      if (value && typeof value.setState === 'function') {
        const own = value.setState;
        value.setState = function (json) {
          calls.push({ t: performance.now(), json: String(json) });
          return own.apply(this, arguments);
        };
      }
      ui = value;
    },
  });
};

// The first payload the spy recorded after the `d.seen` already looked at that `pred` accepts;
// `d.seen` moves past it. Throws after `timeout` ms, naming `what`.
export async function waitPayload(page, d, pred, what, timeout) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const fresh = await page.evaluate((from) => window.__spy.calls.slice(from).map((c) => c.json), d.seen);
    for (let i = 0; i < fresh.length; i++) {
      const p = JSON.parse(fresh[i]);
      if (pred(p)) {
        d.seen += i + 1;
        return p;
      }
    }
    d.seen += fresh.length;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
