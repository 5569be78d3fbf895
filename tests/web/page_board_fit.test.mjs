// Unit tests of the page's choice between the board and the column (page/board_fit.js):
// node --test tests/web/*.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { boardPlacement } from '../../page/board_fit.js';

const at = (viewportWidth, viewportHeight, more = {}) => ({
  viewportWidth, viewportHeight, logicalWidth: 1440, logicalHeight: 900, rootFontPx: 16, hudPx: 34, ...more,
});

test('board or column from the viewport, the scale, the root font size and the heads-up line', () => {
  const cases = [
    // what, input, column
    ['a laptop', at(1440, 900), false],
    ['a laptop with the browser font at 32 px', at(1280, 800, { rootFontPx: 32 }), true],
    ['a phone held upright', at(412, 823), true],
    ['a phone held upright before the program says its sizes', at(412, 823, { hudPx: null }), true],
    ['a phone on its side', at(844, 390), true],
    ['a phone on its side before the program says its sizes', at(844, 390, { hudPx: null }), false],
    ['a square window, where the board would print small', at(800, 800), true],
    ['a square window with print large enough', at(800, 800, { hudPx: 48 }), false],
    // 738 x 600: the canvas is 720 px wide, half the game's screen.
    ['a heads-up line scaled to exactly 1.25 rem', at(738, 600, { hudPx: 40 }), false],
    ['a heads-up line scaled just below 1.25 rem', at(738, 600, { hudPx: 39 }), true],
    ['a larger heads-up line keeps the board', at(844, 390, { hudPx: 48 }), false],
  ];
  for (const [what, input, column] of cases) {
    assert.equal(boardPlacement(input).column, column, what);
  }
});

test('the canvas fills the window as the screen shape allows, centred with a margin', () => {
  const cases = [
    // what, input, { width, height, left, top, scale }
    ['a laptop: height bound', at(1440, 900), { width: 1395, height: 871, left: 22, top: 14, scale: 1395 / 1440 }],
    ['a tall window: width bound', at(738, 600), { width: 720, height: 450, left: 9, top: 75, scale: 0.5 }],
    ['a window smaller than the least canvas', at(100, 80), { width: 160, height: 100, left: 0, top: 0, scale: 160 / 1440 }],
    ['another logical screen', at(1000, 1000, { logicalWidth: 1000, logicalHeight: 500 }),
      { width: 970, height: 485, left: 15, top: 257, scale: 0.97 }],
  ];
  for (const [what, input, want] of cases) {
    const { width, height, left, top, scale } = boardPlacement(input);
    assert.deepEqual({ width, height, left, top, scale }, want, what);
  }
});
