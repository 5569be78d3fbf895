// Unit tests of the step from the game's state and the program's settings to what the page shows
// (page/payload_view.js): node --test tests/web/*.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  blockStyle, blocksView, dialogView, guideParts, isOptionBlock, pageSizes, pressPoint, questionKey,
} from '../../page/payload_view.js';
import { pageText } from '../../page/page_texts.js';
import { readFileSync } from 'node:fs';

// The words the program hands the page (the C++ test Texts.PageSettingsCarryThePagesWords holds
// this file to them).
const TEXTS = JSON.parse(readFileSync(new URL('./page_texts.json', import.meta.url), 'utf8'));

const SETTINGS = { screenWidth: 1440, screenHeight: 900, hudPx: 34, fontPx: 49, optionPaddingX: 14, optionLineHeight: 1.15 };
const SIZES = pageSizes(SETTINGS);
const NO_SIZES = pageSizes(null);
const textBlock = (text, more = {}) => ({ x: 100, y: 200, w: 600, h: 120, text, fontSize: 49, fontWeight: 800,
  color: '#342e3a', paddingX: 16, paddingY: 10, lineHeight: 1.25, ...more });
const optionBlock = (text, more = {}) => textBlock(text, { paddingX: 14, paddingY: 8, lineHeight: 1.15, ...more });

test('the sizes the page reads from the program\'s settings', () => {
  const cases = [
    // what, settings, sizes
    ['the program\'s', SETTINGS, { hudPx: 34, fontPx: 49, optionPaddingX: 14, optionLineHeight: 1.15 }],
    ['no settings yet', null, { hudPx: null, fontPx: null, optionPaddingX: null, optionLineHeight: null }],
    ['settings without sizes', { screenWidth: 1440 }, { hudPx: null, fontPx: null, optionPaddingX: null, optionLineHeight: null }],
    ['sizes that are no lengths', { hudPx: '34', fontPx: 0, optionPaddingX: -14, optionLineHeight: NaN },
      { hudPx: null, fontPx: null, optionPaddingX: null, optionLineHeight: null }],
    ['other sizes', { hudPx: 40, fontPx: 52, optionPaddingX: 12, optionLineHeight: 1.2 },
      { hudPx: 40, fontPx: 52, optionPaddingX: 12, optionLineHeight: 1.2 }],
  ];
  for (const [what, settings, sizes] of cases) assert.deepEqual(pageSizes(settings), sizes, what);
});

test('an option is a block with the option padding and line height the program names', () => {
  const cases = [
    // what, block, sizes, option
    ['an option', optionBlock('빨강'), SIZES, true],
    ['a text', textBlock('무엇의 색?'), SIZES, false],
    ['the option padding with a text\'s line height', textBlock('x', { paddingX: 14 }), SIZES, false],
    ['the option line height with a text\'s padding', textBlock('x', { lineHeight: 1.15 }), SIZES, false],
    ['an option before the program names the sizes', optionBlock('빨강'), NO_SIZES, false],
    ['an option by other sizes', optionBlock('빨강', { paddingX: 12, lineHeight: 1.2 }),
      pageSizes({ optionPaddingX: 12, optionLineHeight: 1.2 }), true],
  ];
  for (const [what, block, sizes, option] of cases) assert.equal(isOptionBlock(block, sizes), option, what);
});

test('the question, the other texts and the options of a state', () => {
  const state = { leftLines: ['1단계', '3/10'], contentBlocks: [
    optionBlock('작다'), textBlock('무엇의 크기?'), textBlock(''), null, 'text', optionBlock('크다'), textBlock('힌트'),
  ] };
  const cases = [
    // what, state, active, sizes, question, texts, options
    ['a question with two options', state, true, SIZES, '무엇의 크기?', ['힌트'], ['작다', '크다']],
    ['the game not under way', state, false, SIZES, null, [], []],
    ['no blocks', { contentBlocks: 'none' }, true, SIZES, null, [], []],
    ['before the program names the option sizes', state, true, NO_SIZES, '작다', ['무엇의 크기?', '크다', '힌트'], []],
  ];
  for (const [what, s, active, sizes, question, texts, options] of cases) {
    const view = blocksView(s, active, sizes);
    assert.deepEqual({
      question: view.question && view.question.text,
      texts: view.texts.map((b) => b.text),
      options: view.options.map((b) => b.text),
    }, { question, texts, options }, what);
  }
});

test('a new question is known by its heads-up lines and its text', () => {
  const s = (leftLines) => ({ leftLines });
  const cases = [
    // what, a, b, same
    ['the same question', [s(['1단계']), { text: 'a' }], [s(['1단계']), { text: 'a' }], true],
    ['the next trial with the same text', [s(['1단계', '1/10']), { text: 'a' }], [s(['1단계', '2/10']), { text: 'a' }], false],
    ['another text', [s(['1단계']), { text: 'a' }], [s(['1단계']), { text: 'b' }], false],
    ['a question gone', [s(['1단계']), { text: 'a' }], [s(['1단계']), null], false],
  ];
  for (const [what, a, b, same] of cases) assert.equal(questionKey(...a) === questionKey(...b), same, what);
});

test('a block\'s style on the board and in the column', () => {
  const s = (n) => `calc(var(--s) * ${n}px)`;
  const board = { left: s(100), top: s(200), width: s(600), height: s(120), padding: `${s(8)} ${s(14)}`,
    fontSize: s(49), fontWeight: '800', lineHeight: '1.15' };
  const cases = [
    // what, block, column, sizes, style
    ['an option on the board', optionBlock('a'), false, SIZES, { color: '#342e3a', ...board }],
    ['an option in the column keeps its colours only', optionBlock('a', { bgColor: '#fff' }), true, SIZES,
      { color: '#342e3a', backgroundColor: '#fff' }],
    ['no colour that is not one', optionBlock('a', { color: 'red;x', bgColor: '#12' }), true, SIZES, {}],
    ['a block without its print size takes the program\'s', optionBlock('a', { fontSize: undefined, fontWeight: 600 }),
      false, pageSizes({ ...SETTINGS, fontPx: 52 }), { color: '#342e3a', ...board, fontSize: s(52), fontWeight: '600' }],
    ['a block without a print size before the program says one', optionBlock('a', { fontSize: 'big' }), false, NO_SIZES,
      (({ fontSize, ...rest }) => ({ color: '#342e3a', ...rest }))(board)],
    ['a bordered block with no size given', { text: 'a', borderColor: '#b4a0c6', w: -5 }, false, SIZES,
      { left: s(0), top: s(0), width: s(0), height: s(0), padding: `${s(0)} ${s(0)}`, fontSize: s(49), fontWeight: '800',
        lineHeight: '1.25', border: `${s(2)} solid #b4a0c6` }],
  ];
  for (const [what, block, column, sizes, style] of cases) assert.deepEqual(blockStyle(block, column, sizes), style, what);
});

test('a press on an option reaches the game at its block\'s middle', () => {
  const cases = [
    // block, point
    [{ x: 100, y: 200, w: 600, h: 120 }, { x: 400, y: 260 }],
    [{ x: 10, y: 20, w: 5, h: 3 }, { x: 13, y: 22 }],
    [{ w: 'wide' }, { x: 0, y: 0 }],
  ];
  for (const [block, point] of cases) assert.deepEqual(pressPoint(block), point, JSON.stringify(block));
});

test('the guide\'s lines become headings, paragraphs and lists of points', () => {
  const cases = [
    // what, lines, parts
    ['a heading over its points', ['How to play', '- one', '- two'],
      [{ tag: 'h3', text: 'How to play' }, { tag: 'ul', items: ['one', 'two'] }]],
    ['a paragraph, trimmed', ['  Read this.  ', 'Then this.'], [{ tag: 'p', text: 'Read this.' }, { tag: 'p', text: 'Then this.' }]],
    ['an indented line goes on with its point', ['- one', '  more of one', '- two'], [{ tag: 'ul', items: ['one\nmore of one', 'two'] }]],
    ['a blank line ends a list', ['- one', '', '- two'], [{ tag: 'ul', items: ['one'] }, { tag: 'ul', items: ['two'] }]],
    ['an indented line with no point before it', ['  alone'], [{ tag: 'p', text: 'alone' }]],
    ['a paragraph after points', ['- one', 'After.'], [{ tag: 'ul', items: ['one'] }, { tag: 'p', text: 'After.' }]],
    ['no lines', [], []],
  ];
  for (const [what, lines, parts] of cases) assert.deepEqual(guideParts(lines), parts, what);
});

test('the dialog of a state, and the question before leaving a game', () => {
  const summary = { modalVisible: true, modalKicker: '1단계', modalTitle: '잘했어요', modalBody: '', modalLines: ['정답 8'],
    primaryAction: 'next', primaryLabel: '다음 단계', secondaryAction: 'menu', secondaryLabel: '메인으로' };
  const guide = { modalVisible: true, modalKicker: 'GUIDE', modalTitle: '게임 안내', primaryAction: 'menu', primaryLabel: '닫기' };
  const LINES = ['- one'];
  const cases = [
    // what, state, guide lines, confirming, expected fields
    ['a level summary', summary, LINES, false, { title: '잘했어요', body: '', lines: ['정답 8'], primaryLabel: '다음 단계',
      secondaryLabel: '메인으로', confirming: false, isGuide: false, guide: [], key: '1단계|잘했어요' }],
    ['a level summary, asking before leaving', summary, LINES, true, { title: '게임을 끝낼까요?',
      body: '지금 끝내면 이 게임은 여기까지만 기록되고 처음 화면으로 갑니다.', lines: [], primaryLabel: '계속하기',
      secondaryLabel: '게임 끝내기', confirming: true, isGuide: false, guide: [], key: '1단계|게임을 끝낼까요?' }],
    ['no asking on another dialog', { ...summary, primaryAction: 'retry' }, LINES, true,
      { title: '잘했어요', primaryLabel: '다음 단계', confirming: false }],
    ['no asking once the summary is gone', { ...summary, modalVisible: false }, LINES, true,
      { title: '잘했어요', confirming: false, key: '' }],
    ['the guide with the program\'s lines', guide, LINES, false,
      { isGuide: true, guide: ['- one'], primaryLabel: '닫기', secondaryAction: '', secondaryLabel: '' }],
    ['the guide before the program gives its lines', guide, undefined, false, { isGuide: true, guide: [] }],
    ['a label without its action is not shown', { ...guide, modalKicker: 'x', secondaryLabel: '취소' }, LINES, false,
      { isGuide: false, guide: [], secondaryLabel: '' }],
  ];
  for (const [what, s, lines, confirming, want] of cases) {
    const view = dialogView(s, lines, confirming, TEXTS);
    const got = Object.fromEntries(Object.keys(want).map((k) => [k, view[k]]));
    assert.deepEqual(got, want, what);
  }
});

test('the question before leaving is asked in the words the page is given', () => {
  const summary = { modalVisible: true, modalKicker: 'K', modalTitle: 'T', modalBody: 'B', modalLines: ['L'],
    primaryAction: 'next', primaryLabel: 'N', secondaryAction: 'menu', secondaryLabel: 'M' };
  const words = { leave_title: 'Q?', leave_body: 'Why.', leave_stay: 'Stay', leave_end: 'Leave' };
  const pick = (v) => [v.title, v.body, v.lines, v.primaryLabel, v.secondaryLabel];
  assert.deepEqual(pick(dialogView(summary, [], true, words)), ['Q?', 'Why.', [], 'Stay', 'Leave']);
  // Before the program gives its words, the keys show rather than nothing.
  assert.deepEqual(pick(dialogView(summary, [], true, null)),
    ['leave_title', 'leave_body', [], 'leave_stay', 'leave_end']);
  // The dialog's own words never come from the page's.
  assert.deepEqual(pick(dialogView(summary, [], false, words)), ['T', 'B', ['L'], 'N', 'M']);
});

test('a page text is its key\'s text with each hole filled in order, or the key itself', () => {
  const texts = { two: '{} / {}', plain: 'plain', odd: 7 };
  const cases = [
    // texts, key, values, result
    [texts, 'two', [4, 6], '4 / 6'],
    [texts, 'two', [4], '4 / {}'],
    [texts, 'two', [], '{} / {}'],
    [texts, 'plain', ['x'], 'plain'],
    [texts, 'two', ['{}', 'b'], '{} / b'],
    [texts, 'odd', [], 'odd'],
    [texts, 'missing', [], 'missing'],
    [null, 'two', [1, 2], 'two'],
    [undefined, 'plain', [], 'plain'],
    ['not an object', 'plain', [], 'plain'],
  ];
  for (const [t, key, values, want] of cases) {
    assert.equal(pageText(t, key, ...values), want, `${key} ${JSON.stringify(values)}`);
  }
});
