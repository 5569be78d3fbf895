// Unit tests of a picture game's state on the page (page/payload_view.js, page/pictures.js,
// page/bridge.js): which block heads the question when pictures come first, what a screen reader
// hears of a question with pictures, how large a picture is drawn, and which program a page
// loads. node --test tests/web/*.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { blocksView, pageSizes, pictureName, pictureStyle, questionWords } from '../../page/payload_view.js';
import { pictureSide } from '../../page/pictures.js';
import { programNames } from '../../page/bridge.js';

const SIZES = pageSizes({ screenWidth: 1440, screenHeight: 900, hudPx: 34, fontPx: 49, optionPaddingX: 14,
  optionLineHeight: 1.15 });
const text = (t, more = {}) => ({ x: 600, y: 140, w: 200, h: 87, text: t, fontSize: 67, paddingX: 16, paddingY: 10,
  lineHeight: 1.25, ...more });
const picture = (image, t, more = {}) => ({ x: 611, y: 239, w: 219, h: 219, text: t, image, bgColor: '#ffffff',
  ...more });
const option = (image, t, x) => picture(image, t, { x, y: 496, w: 548, h: 250, paddingX: 14, paddingY: 8,
  lineHeight: 1.15 });

// A check-up question as its program hands it over: the cue's sign, the cue's word, the object,
// the two options.
const QUESTION = {
  hudVisible: true,
  leftLines: ['묶음 1', '문항 2 / 4'],
  contentBlocks: [
    picture('checkup_cue_colour', '', { x: 541, y: 144, w: 79, h: 79 }),
    text('색깔'),
    picture('checkup_amber_star', '색깔: 주황 별'),
    option('checkup_blue_star', '파랑 별', 160),
    option('checkup_amber_circle', '주황 동그라미', 732),
  ],
};

test('with pictures first, the question is the first block of words, and every picture stays', () => {
  const view = blocksView(QUESTION, true, SIZES);
  assert.equal(view.question.text, '색깔');
  assert.deepEqual(view.texts.map(pictureName), ['checkup_cue_colour', 'checkup_amber_star']);
  assert.deepEqual(view.options.map((b) => [pictureName(b), b.text]),
    [['checkup_blue_star', '파랑 별'], ['checkup_amber_circle', '주황 동그라미']]);
  // A block with neither words nor a picture is still dropped; a game without pictures is as before.
  const bare = blocksView({ contentBlocks: [{ x: 0, y: 0, w: 9, h: 9, text: '' }, text('무엇의 색?')] }, true, SIZES);
  assert.equal(bare.question.text, '무엇의 색?');
  assert.deepEqual(bare.texts, []);
  assert.deepEqual(blocksView(QUESTION, false, SIZES), { question: null, texts: [], options: [] });
});

test('a question with pictures is said with the names of its pictures, not its signs', () => {
  const view = blocksView(QUESTION, true, SIZES);
  assert.equal(questionWords(QUESTION, view.question, view.texts), '묶음 1. 문항 2 / 4. 색깔. 색깔: 주황 별');
  // Without pictures the words are the first game's as before.
  assert.equal(questionWords({ leftLines: ['레벨 1'] }, text('무엇의 색?')), '레벨 1. 무엇의 색?');
});

test('a picture is drawn in device pixels for the room it has', () => {
  const cases = [
    // what, width, height, ratio, side
    ['a square on a plain screen', 200, 200, 1, 200],
    ['the narrower side counts', 300, 125, 2, 250],
    ['a phone\'s dense screen', 149, 149, 3, 447],
    ['a fractional ratio rounds', 101, 120, 1.5, 152],
    ['no ratio given', 80, 90, undefined, 80],
    ['no room', 0, 90, 2, 0],
    ['a box not laid out', NaN, 90, 2, 0],
  ];
  for (const [what, w, h, ratio, side] of cases) assert.equal(pictureSide(w, h, ratio), side, what);
});

test('in the column a picture is a square in rem after its size on the board', () => {
  const object = pictureStyle(picture('checkup_amber_star', '주황 별', { w: 300, h: 300 }), true, SIZES);
  const sign = pictureStyle(picture('checkup_cue_colour', '', { w: 70, h: 70 }), true, SIZES);
  const rem = (style) => Number(/min\(([\d.]+)rem/.exec(style.width)[1]);
  assert.equal(object.width, object.height);
  assert.ok(rem(object) > 3 * rem(sign), `${object.width} against ${sign.width}`);
  assert.match(object.width, /44vw/);
  assert.equal(object.backgroundColor, '#ffffff');
  // On the board it takes its block's scaled rectangle, without the padding of a text.
  const board = pictureStyle(picture('checkup_amber_star', '주황 별'), false, SIZES);
  assert.equal(board.left, 'calc(var(--s) * 611px)');
  assert.equal(board.width, 'calc(var(--s) * 219px)');
  assert.equal(board.padding, '0');
});

test('each page loads the program its head names', () => {
  const head = (links) => ({
    querySelector: (selector) => {
      const as = /as="(\w+)"/.exec(selector)[1];
      const href = links[as];
      return href === undefined ? null : { getAttribute: () => href };
    },
  });
  assert.deepEqual(programNames(head({ fetch: 'checkup.8daae321.wasm', script: 'checkup.11642b08.js' })),
    { wasm: 'checkup.8daae321.wasm', script: 'checkup.11642b08.js' });
  assert.deepEqual(programNames(head({ script: 'dual_task.js' })), { wasm: '', script: 'dual_task.js' });
});
