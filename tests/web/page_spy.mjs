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
