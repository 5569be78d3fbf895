// Unit tests of the record files' downloads (page/record_files.js): what is saved, under
// which name, and what the page says. node --test tests/web/*.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { downloadPlan } from '../../page/record_files.js';

const bytes = (s) => new TextEncoder().encode(s);
// The words the program hands the page (the C++ test Texts.PageSettingsCarryThePagesWords holds
// this file to them).
const TEXTS = JSON.parse(readFileSync(new URL('./page_texts.json', import.meta.url), 'utf8'));
const SETTINGS = { sessionsFile: 'game_sessions.csv', trialsFile: 'game_trials.csv', texts: TEXTS };
const NO_RECORDS = '아직 저장된 기록이 없습니다. 게임을 하고 나면 볼 수 있습니다.';

test('a download saves the named record file under its Korean name and counts its rows', () => {
  const sessions = bytes('game,status\r\ng,finished\r\ng,stopped\r\n');
  const cases = [
    // what, which, files, saved name (null: nothing saved), status
    ['the sessions', 'sessions', { 'game_sessions.csv': sessions }, '키르담_게임별_기록.csv',
      '키르담_게임별_기록.csv 파일을 내려받았습니다. (게임 2개)'],
    ['the trials', 'trials', { 'game_trials.csv': bytes('a,b\n1,2\n') }, '키르담_문항별_기록.csv',
      '키르담_문항별_기록.csv 파일을 내려받았습니다. (문항 1개)'],
    ['a header alone', 'trials', { 'game_trials.csv': bytes('a,b\n') }, '키르담_문항별_기록.csv',
      '키르담_문항별_기록.csv 파일을 내려받았습니다. (문항 0개)'],
    ['a line with no end counts no row', 'trials', { 'game_trials.csv': bytes('a,b') }, '키르담_문항별_기록.csv',
      '키르담_문항별_기록.csv 파일을 내려받았습니다. (문항 0개)'],
    ['the other file only', 'trials', { 'game_sessions.csv': sessions }, null, NO_RECORDS],
    ['an empty file', 'sessions', { 'game_sessions.csv': new Uint8Array(0) }, null, NO_RECORDS],
  ];
  for (const [what, which, files, name, status] of cases) {
    const plan = downloadPlan(which, SETTINGS, files);
    assert.equal(plan.status, status, what);
    assert.equal(plan.save && plan.save.name, name, what);
    if (name) assert.equal(plan.save.bytes, files[SETTINGS[`${which}File`]], `${what}: the stored bytes`);
  }
});

test('the saved names and the words come from the program\'s settings', () => {
  const sessions = bytes('h\nrow\n');
  const settings = { sessionsFile: 'a.csv', trialsFile: 'b.csv',
    texts: { sessions_download: 'S.csv', sessions_row_word: 'row', records_downloaded: '{}: {} x{}', records_none: 'none' } };
  const plan = downloadPlan('sessions', settings, { 'a.csv': sessions });
  assert.deepEqual(plan, { save: { bytes: sessions, name: 'S.csv' }, status: 'S.csv: row x1' });
  assert.deepEqual(downloadPlan('trials', settings, {}), { save: null, status: 'none' });
  // Without the program's words each shows as its key, and the file is still saved.
  const bare = downloadPlan('trials', { trialsFile: 'b.csv' }, { 'b.csv': bytes('h\n') });
  assert.deepEqual(bare, { save: { bytes: bytes('h\n'), name: 'trials_download' },
    status: 'records_downloaded' });
});
