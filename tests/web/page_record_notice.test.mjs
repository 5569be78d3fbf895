// Unit tests of what the page says while the browser does not keep the records
// (page/record_notice.js) and of where Tab takes the focus (page/tab_order.js).
// node --test tests/web/*.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { noticeKey, storageNotice } from '../../page/record_notice.js';
import { tabTarget } from '../../page/tab_order.js';
import { readFileSync } from 'node:fs';

// The words the program hands the page (the C++ test Texts.PageSettingsCarryThePagesWords holds
// this file to them).
const TEXTS = JSON.parse(readFileSync(new URL('./page_texts.json', import.meta.url), 'utf8'));

test('the notice names the true reason and where the rows are, and alarms no more than is true', () => {
  const cases = [
    // trouble, the reason said, where the rows are said to be, download advice (null: none)
    [{ reason: 'blocked', kept: 'stash' }, '브라우저 설정이 기록 저장을 막고', '임시로 보관합니다', '받아 둘 수도'],
    [{ reason: 'blocked', kept: 'memory' }, '브라우저 설정이 기록 저장을 막고', '탭을 닫으면 사라집니다', '닫기 전에'],
    [{ reason: 'full', kept: 'stash' }, '저장 공간이 가득 차서', '임시로 보관합니다', '받아 둘 수도'],
    [{ reason: 'full', kept: 'memory' }, '저장 공간이 가득 차서', '탭을 닫으면 사라집니다', '닫기 전에'],
    [{ reason: 'passing', kept: 'stash' }, '잠시 저장하지 못했습니다. 곧 다시 저장합니다.', '임시로 보관합니다', null],
    [{ reason: 'passing', kept: 'memory' }, '잠시 저장하지 못했습니다. 곧 다시 저장합니다.', '이 탭에 남아 있습니다', null],
  ];
  const reasons = ['설정이 기록 저장을 막고', '가득 차서', '잠시 저장하지 못했습니다'];
  for (const [trouble, reason, kept, advice] of cases) {
    const words = storageNotice(trouble, TEXTS);
    const what = `${trouble.reason}/${trouble.kept}: "${words}"`;
    assert.ok(words.includes(reason), `${what} does not give its reason`);
    assert.equal(reasons.filter((r) => words.includes(r)).length, 1, `${what} gives more than one reason`);
    assert.ok(words.includes(kept), `${what} does not say where the rows are`);
    // Rows that are kept are never said to vanish.
    assert.equal(words.includes('사라집니다'), kept.includes('사라집니다'), `${what} alarms more than is true`);
    if (advice) assert.ok(words.includes(advice) && words.includes('"기록 내려받기"'), `${what} lacks the download`);
    else assert.ok(!words.includes('기록 내려받기'), `${what} sends the player to a download for a passing failure`);
    // Polite and plain: every sentence ends as 합니다체 does.
    for (const sentence of words.split(/(?<=[.])\s+/)) {
      assert.match(sentence, /(니다|세요)\.$/, `${what}: "${sentence}"`);
    }
  }
});

test('no trouble, or one the page does not know, says nothing', () => {
  for (const trouble of [null, undefined, true, 'blocked', {}, { reason: 'odd', kept: 'stash' },
    { reason: 'toString', kept: 'stash' }]) {
    assert.equal(storageNotice(trouble, TEXTS), '', JSON.stringify(trouble));
  }
});

test('the notice is made of the words it is given, each whole, in the order of its sentences', () => {
  const words = { storage_blocked: 'B.', storage_full: 'F.', storage_passing: 'P.', storage_in_stash: 'S.',
    storage_in_tab: 'T.', storage_only_in_tab: 'O.', storage_can_download: 'C.', storage_download_first: 'D.' };
  const cases = [
    [{ reason: 'blocked', kept: 'stash' }, 'B. S. C.'],
    [{ reason: 'blocked', kept: 'memory' }, 'B. O. D.'],
    [{ reason: 'full', kept: 'stash' }, 'F. S. C.'],
    [{ reason: 'full', kept: 'memory' }, 'F. O. D.'],
    [{ reason: 'passing', kept: 'stash' }, 'P. S.'],
    [{ reason: 'passing', kept: 'memory' }, 'P. T.'],
  ];
  for (const [trouble, want] of cases) assert.equal(storageNotice(trouble, words), want, JSON.stringify(trouble));
  // Before the program gives its words, each shows as its key rather than vanishing.
  assert.equal(storageNotice({ reason: 'passing', kept: 'memory' }, null), 'storage_passing storage_in_tab');
});

test('a closed notice is known by its reason and place, so another trouble shows again', () => {
  assert.equal(noticeKey(null), '');
  assert.equal(noticeKey({ reason: 'full', kept: 'stash' }), noticeKey({ reason: 'full', kept: 'stash' }));
  assert.notEqual(noticeKey({ reason: 'full', kept: 'stash' }), noticeKey({ reason: 'full', kept: 'memory' }));
  assert.notEqual(noticeKey({ reason: 'passing', kept: 'stash' }), noticeKey({ reason: 'full', kept: 'stash' }));
});

test('Tab goes round a screen\'s controls both ways and never off them', () => {
  const cases = [
    // count, at, Shift, index
    [4, 0, false, 1],
    [4, 2, false, 3],
    [4, 3, false, 0],
    [4, 3, true, 2],
    [4, 0, true, 3],
    [4, -1, false, 0],
    [4, -1, true, 3],
    [4, 9, false, 0],
    [1, 0, false, 0],
    [1, 0, true, 0],
    [0, -1, false, -1],
    [0, -1, true, -1],
  ];
  for (const [count, at, back, to] of cases) {
    assert.equal(tabTarget(count, at, back), to, `${count} controls, at ${at}, ${back ? 'Shift+' : ''}Tab`);
  }
});
