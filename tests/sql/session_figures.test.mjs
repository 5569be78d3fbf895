// sql/session_figures.sql run in DuckDB must give the progress report's per-session figures,
// row for row: over folders of record files made here (every exclusion, unusable rows, copies,
// conflicting rows, games started in one second), over a generated history, and over all of
// them at once as the folders of several players.
//
//   BUILD_DIR=build-test node --test tests/sql/session_figures.test.mjs
// needs BUILD_DIR/tests/report_figures and BUILD_DIR/tests/make_report_sample.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { DuckDBInstance } from '@duckdb/node-api';

import {
  assertSameFigures as assertSameFigures_,
  ofPlayer,
  programFigures,
  sqlFigures as sqlFigures_,
} from './compare.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const BUILD = resolve(ROOT, process.env.BUILD_DIR ?? 'build-test');
const SQL = readFileSync(join(ROOT, 'sql/session_figures.sql'), 'utf8');
const SESSIONS = 'velmora_40_dual_task_switching_sessions.csv';
const TRIALS = 'velmora_40_dual_task_switching_trials.csv';
const GAME = 'velmora_40_dual_task_switching';
const SESSION_HEADER =
  'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,' +
  'wrong_actions,hints_used,restarts,score\r\n';
const TRIAL_HEADER =
  'session_started_at,trial_index,level,trial,schedule,rule,previous_rule,transition,' +
  'run_position,size,color,shape,options,correct_option,chosen_option,correct,rt_ms,input,' +
  'focus_lost,platform';
const OLD_TRIAL_HEADER = `${TRIAL_HEADER}\r\n`;
const NEW_TRIAL_HEADER = `${TRIAL_HEADER},session_id\r\n`;

// ---------------------------------------------------------------------------------------------
// Record files

// A small deterministic generator, so that a failure can be run again as it was.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A game of 20 levels of 6 questions: each step is the question's level, its transition
// (F first, R repeat, S switch), whether it was right, its time and whether focus was lost.
// Times near and beyond the bounds, wrong answers and lost focus are all frequent.
function game(seed) {
  const next = random(seed);
  const steps = [];
  for (let level = 1; level <= 20; ++level) {
    for (let trial = 1; trial <= 6; ++trial) {
      let kind = 'R';
      if (trial === 1) kind = 'F';
      else if (level <= 7) kind = trial === 4 ? 'S' : 'R';
      else if (level <= 14) kind = 'S';
      else kind = next() < 0.6 ? 'S' : 'R';
      const edge = [150, 199, 200, 10000, 10001, 30000];
      const rt = next() < 0.1 ? edge[Math.floor(next() * edge.length)] : 400 + Math.floor(next() * 2600);
      steps.push({ level, kind, correct: next() >= 0.15, rt, focusLost: next() < 0.05 });
    }
  }
  return steps;
}

const RULES = ['color', 'shape', 'size'];

// Trial rows of `steps` in the game's format; a switch moves to the next rule (colour and
// shape only below level 15). With an id the rows carry it as a 21st field.
function trialRows(startedAt, steps, sessionId = '') {
  let rule = 'color';
  let previous = '';
  let run = 0;
  return steps.map((s, i) => {
    const trial = steps.slice(0, i + 1).filter((t) => t.level === s.level).length;
    if (s.kind === 'F') previous = '';
    if (s.kind === 'S') {
      const choices = s.level <= 14 ? 2 : 3;
      rule = RULES[(RULES.indexOf(rule) + 1) % choices];
    }
    run = s.kind === 'R' ? run + 1 : 1;
    const transition = { F: 'first', R: 'repeat', S: 'switch' }[s.kind];
    const schedule = s.level <= 7 ? 'blocks_of_3' : s.level <= 14 ? 'alternating' : 'random_3';
    const answer = { color: '빨강', shape: '세모', size: '큰' }[rule];
    const chosen = s.correct ? answer : '파랑';
    const row = [startedAt, i + 1, s.level, trial, schedule, rule, previous, transition, run,
      '큰', '빨강', '세모', '"파랑|빨강|세모|큰"', answer, chosen, s.correct ? 1 : 0, s.rt,
      s.focusLost ? 'touch' : 'mouse', s.focusLost ? 1 : 0, 'linux'];
    if (sessionId) row.push(sessionId);
    previous = rule;
    return `${row.join(',')}\r\n`;
  });
}

// The row with field `i` replaced (no field of these rows holds a comma).
function setField(row, i, value) {
  const fields = row.trimEnd().split(',');
  fields[i] = value;
  return `${fields.join(',')}\r\n`;
}

function sessionRow(startedAt, right, wrong, { duration = 600, status = 'completed' } = {}) {
  return `${GAME},${status},${startedAt},${startedAt},${duration},ko,0,${right},${wrong},0,0,${right}\r\n`;
}

function counts(steps) {
  const right = steps.filter((s) => s.correct).length;
  return [right, steps.length - right];
}

function write(dir, name, text) {
  mkdirSync(dirname(join(dir, name)), { recursive: true });
  writeFileSync(join(dir, name), text);
}

// Fields that make a row unusable, by position.
const BAD_SESSION_FIELDS = [
  [1, ''], [2, '2026-13-01T15:00:00'], [2, '2026-02-25 15:00:00'], [3, '2026-02-25T24:00:00'],
  [4, '1.5'], [6, '-1'], [7, '-1'], [7, '+3'], [8, '1000001'], [9, 'x'], [10, ''], [11, '-'],
  [11, '1234567890123456789'],
];
const BAD_TRIAL_FIELDS = [
  [0, '2026-03-02T10:00:60'], [1, '0'], [2, '21'], [3, '7'], [4, 'blocks'], [5, 'colour'],
  [6, 'shape'], [7, 'switch'], [8, '0'], [15, 'yes'], [16, 'abc'], [16, '-1'],
  [16, '86400001'], [17, 'pen'], [18, '2'],
];

// Every exclusion of the figures, and every kind of row the report leaves out or counts once.
function writeExclusions(dir) {
  const whole = '2026-03-02T10:00:00';
  const gap = '2026-03-03T10:00:00';
  const withId = '2026-03-04T10:00:00';
  const conflict = '2026-03-05T10:00:00';
  const orphan = '2026-03-06T10:00:00';
  const short = '2026-03-01T09:30:00';
  const games = [game(1), game(2), game(3), game(4), game(5)];
  // Rows lost to failed writes: their neighbours lose a predecessor.
  const gapRows = trialRows(gap, games[1]).filter((_, i) => ![3, 40, 41, 100].includes(i));
  const conflictRows = trialRows(conflict, games[3]);
  const shortSteps = games[4].slice(0, 9);
  write(dir, SESSIONS, SESSION_HEADER +
    sessionRow(whole, ...counts(games[0]), { status: '"stopped"' }) + // quoted, as a spreadsheet may
    sessionRow(gap, ...counts(games[1]), { duration: 700 }) +
    sessionRow(withId, ...counts(games[2])) +
    sessionRow(conflict, ...counts(games[3])) +
    sessionRow(short, ...counts(shortSteps), { status: 'stopped' }) +
    sessionRow('2026-02-20T15:00:00', 90, 30) + // from before trials were recorded
    setField(sessionRow('2026-02-22T15:00:00', 3, 1), 11, '2') + // a score cut short
    `${GAME},completed,2026-02-21T15:00:00,2026-02-21T15:10:00\r\n` + // cut short
    sessionRow('2026-02-23T15:00:00', 1, 1).replace(GAME, 'velmora_12_other_game') +
    `${sessionRow('2026-02-24T15:00:00', 1, 1).trimEnd()},7\r\n` + // a field too many
    BAD_SESSION_FIELDS.map(([field, value], k) =>
      setField(sessionRow(`2026-02-25T15:00:${String(k).padStart(2, '0')}`, 1, 1), field, value)).join(''));
  // The same file gathered a second time, in a folder of its own: nothing counts twice.
  write(dir, `tablet/sessions copy.csv`, readFileSync(join(dir, SESSIONS)));
  const bad = trialRows(whole, games[0].slice(0, 2))[1];
  write(dir, TRIALS, OLD_TRIAL_HEADER +
    trialRows(whole, games[0]).join('') +
    gapRows.join('') +
    trialRows(withId, games[2], '2026-03-04T10:00:00.123-3f9a2c1e-1').join('') +
    conflictRows.join('') +
    // Question 7 again with another answer, question 8 again as it was.
    setField(setField(conflictRows[6], 15, conflictRows[6].split(',')[15] === '1' ? 0 : 1), 14, '별') +
    conflictRows[7] +
    trialRows(orphan, games[4].slice(0, 30)).join('') + // its session row is missing
    trialRows(short, shortSteps).join('') +
    BAD_TRIAL_FIELDS.map(([field, value]) => setField(bad, field, value)).join('') +
    `${bad.trimEnd()},,\r\n` + // a field too many
    `${bad.trimEnd()},${'x'.repeat(101)}\r\n` + // an id too long
    `${bad.trimEnd()},2026-03-02T10:00:00.123+09:00-1-3f9a\r\n` + // an id cut short
    `${bad.trimEnd()},2026-\r\n` + // cut right inside the id
    bad.split(',').slice(0, 18).join(',')); // torn, without its line end
  write(dir, 'tablet/trials.csv', readFileSync(join(dir, TRIALS)));
  write(dir, 'notes.csv', 'name,comment\r\nx,y\r\n');
  write(dir, 'empty.csv', '');
}

// Games started within one second: each session row must get its own trials.
// A group marked 'conflicting' is written twice with every answer turned, so it has no usable row.
const ONE_SECOND = [
  { what: 'two games, each with its id', rows: [[5, 1], [20, 3]], groups: [['a', 5, 1], ['b', 20, 3]] },
  { what: 'the second game written first', rows: [[5, 1], [20, 3]], groups: [['b', 20, 3], ['a', 5, 1]] },
  { what: 'Space, Esc, Space', rows: [[0, 0], [10, 2]], groups: [['b', 10, 2]] },
  { what: 'the same without ids', rows: [[0, 0], [10, 2]], groups: [['', 10, 2]] },
  { what: 'a trial row lost', rows: [[6, 1], [4, 1]], groups: [['b', 4, 1], ['a', 5, 1]] },
  { what: 'more answers than the row', rows: [[2, 0]], groups: [['a', 3, 0]] },
  { what: 'a session row missing', rows: [[3, 0]], groups: [['a', 3, 0], ['b', 2, 2]] },
  { what: 'a session row without trials', rows: [[3, 0], [4, 0]], groups: [['a', 3, 0]] },
  { what: 'a group that fits comes before one with no usable row',
    rows: [[5, 1]], groups: [['a', 2, 2, 'conflicting'], ['b', 4, 1]] },
  { what: 'a group with no usable row', rows: [[5, 1], [2, 0]], groups: [['a', 2, 0], ['b', 3, 1, 'conflicting']] },
];

function oneSecondFiles({ rows, groups }) {
  const second = '2026-12-16T06:41:21';
  const answers = (right, wrong) =>
    Array.from({ length: right + wrong }, (_, i) => ({
      level: Math.floor(i / 6) + 8, kind: i % 6 === 0 ? 'F' : 'S', correct: i < right,
      rt: 700 + 37 * i, focusLost: false,
    }));
  const turned = (row) => setField(row, 15, row.split(',')[15] === '1' ? 0 : 1);
  // The game's key for the session, its process tag made of the label's letters.
  const key = (label) => `${second}.250+09:00-1-${Buffer.from(label).toString('hex').padStart(8, '0')}`;
  const groupRows = ([id, right, wrong, conflicting]) => {
    const lines = trialRows(second, answers(right, wrong), id ? key(id) : '');
    return lines.join('') + (conflicting ? lines.map(turned).join('') : '');
  };
  return {
    sessions: SESSION_HEADER +
      rows.map(([r, w], k) => sessionRow(second, r, w, { duration: 60 * (k + 1) })).join(''),
    // A version that wrote no id began its file with the header of 20 columns.
    trials: (groups.every(([id]) => id) ? NEW_TRIAL_HEADER : OLD_TRIAL_HEADER) +
      groups.map(groupRows).join(''),
  };
}

function writeOneSecond(dir, fixture) {
  const { sessions, trials } = oneSecondFiles(fixture);
  write(dir, SESSIONS, sessions);
  write(dir, TRIALS, trials);
}

// ---------------------------------------------------------------------------------------------
// The two computations

// The report's figures of one folder, as the C++ report computes them.
function reportFigures(dir) {
  return programFigures(join(BUILD, 'tests/report_figures'), dir);
}

let db;
let connection;
const sqlFigures = (files, playerPattern) => sqlFigures_(connection, SQL, files, playerPattern);
const assertSameFigures = (expected, actual) => assertSameFigures_(expected, actual, 'session');

// ---------------------------------------------------------------------------------------------
// Tests

const work = mkdtempSync(join(tmpdir(), 'session-figures-'));
const players = join(work, 'players');

before(async () => {
  writeExclusions(join(players, 'exclusions'));
  ONE_SECOND.forEach((c, k) => writeOneSecond(join(players, `one-second-${k}`), c));
  execFileSync(join(BUILD, 'tests/make_report_sample'), [join(players, 'history'), '60']);
  // One player's files spread over folders of devices, renamed, and one gathered twice.
  const devices = join(players, 'two-devices');
  execFileSync(join(BUILD, 'tests/make_report_sample'), [join(work, 'sample'), '8']);
  // A spreadsheet's byte order mark, and a header whose first write was cut short.
  write(devices, 'phone/sessions.csv', `\uFEFF${readFileSync(join(work, 'sample', SESSIONS))}`);
  write(devices, 'home/pc/answers.csv',
    `session_started_at,trial_ind\r\n${readFileSync(join(work, 'sample', TRIALS))}`);
  write(devices, 'phone/old answers.csv', readFileSync(join(work, 'sample', TRIALS)));
  db = await DuckDBInstance.create(':memory:');
  connection = await db.connect();
});

after(() => {
  connection?.closeSync();
  rmSync(work, { recursive: true, force: true });
});

test('one folder read alone gives the report of that folder', async () => {
  const dir = join(players, 'exclusions');
  const expected = reportFigures(dir);
  // Four whole games, the short one, the one from before trials, and the trials without a row.
  assert.equal(expected.rows.length, 7);
  assertSameFigures(expected, await sqlFigures(`${dir}/**/*.csv`));
});

test('a generated history of 60 sessions', async () => {
  const dir = join(players, 'history');
  const expected = reportFigures(dir);
  assert.equal(expected.rows.length, 60);
  assertSameFigures(expected, await sqlFigures(`${dir}/*.csv`));
});

// Beyond 1,000 sessions the page lets old sessions' question times go; the four weeks up to each
// of them must still be the SQL's, every column of every row.
test('a long history of 1,100 sessions over three and a half years', async () => {
  const dir = join(work, 'long');
  execFileSync(join(BUILD, 'tests/make_report_sample'), [dir, '1100']);
  const expected = reportFigures(dir);
  assert.equal(expected.rows.length, 1100);
  const pooled = expected.columns.indexOf('pooled_cost_ms');
  assert.ok(expected.rows[0][pooled] !== '', 'the oldest session\'s four weeks have a cost');
  assertSameFigures(expected, await sqlFigures(`${dir}/*.csv`));
});

test('every player of a folder of players, each as the report of their own folder', async (t) => {
  const all = await sqlFigures(`${players}/**/*.csv`, `/players/([^/]+)/`);
  const names = ['exclusions', 'history', 'two-devices', ...ONE_SECOND.map((_, k) => `one-second-${k}`)];
  const p = all.columns.indexOf('player');
  assert.deepEqual([...new Set(all.rows.map((r) => r[p]))].sort(), names.sort());
  for (const name of names) {
    const what = ONE_SECOND[Number(name.replace('one-second-', ''))]?.what ?? name;
    await t.test(what, () => assertSameFigures(reportFigures(join(players, name)), ofPlayer(all, name)));
  }
});

// Outside what the SQL pairs: a row that two groups of its second fit equally. The report gives
// it the first of them in file order; the SQL keeps all three apart rather than guess.
test('a session row that two groups fit equally stays unpaired', async () => {
  const dir = join(work, 'alike');
  writeOneSecond(dir, { rows: [[5, 1]], groups: [['a', 5, 1], ['b', 5, 1]] });
  const { columns, rows } = await sqlFigures(`${dir}/*.csv`);
  const has = columns.indexOf('has_session_row');
  const trials = columns.indexOf('trial_rows');
  assert.deepEqual(rows.map((r) => [Number(r[has]), Number(r[trials])]).sort(),
    [[0, 6], [0, 6], [1, 0]]);
});
