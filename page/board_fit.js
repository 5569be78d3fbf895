// Where the game goes in the window: the board (the canvas with its texts over it) or the column
// (the texts alone, in the page's own large print). Pure: the caller measures the window.

// The column's heads-up line, in rem (page.css).
export const COLUMN_HUD_REM = 1.25;

// The canvas fills the window as far as the screen's shape allows, centred, with a small margin.
// The board is kept while its print is at least as large as the column's would be: its heads-up
// line (`hudPx` logical px, scaled) against COLUMN_HUD_REM. An upright screen always takes the
// column. Zoom and the browser's font size both move this choice towards the column. Until the
// program has said how large its heads-up line is (`hudPx` null), only the screen's shape decides.
export function boardPlacement({ viewportWidth: vw, viewportHeight: vh, logicalWidth, logicalHeight,
  rootFontPx, hudPx }) {
  const margin = Math.round(Math.min(vw, vh) * 0.015);
  const fit = Math.min(vw - 2 * margin, (vh - 2 * margin) * logicalWidth / logicalHeight);
  const width = Math.floor(Math.max(160, fit));
  const height = Math.floor(width * logicalHeight / logicalWidth);
  const scale = width / logicalWidth;
  const printTooSmall = typeof hudPx === "number" && scale * hudPx < COLUMN_HUD_REM * rootFontPx;
  return {
    width,
    height,
    left: Math.max(0, Math.floor((vw - width) / 2)),
    top: Math.max(0, Math.floor((vh - height) / 2)),
    scale,
    column: vh > vw || printTooSmall,
  };
}
