// sql/checkup_figures.sql run in DuckDB must give the check-up's per-check-up figures of the
// report, row for row: over a folder of check-ups made faulty here (every exclusion of an answer,
// rows that are no rows, copies, conflicting rows, a check-up without its session row and one
// without trial rows, one stopped early), over a generated history, and over several players'
// folders at once.
//
//   BUILD_DIR=build-test node --test tests/sql/checkup_figures.test.mjs
// needs BUILD_DIR/tests/checkup_figures and BUILD_DIR/tests/make_checkup_sample.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
const SQL = readFileSync(join(ROOT, 'sql/checkup_figures.sql'), 'utf8');
const SESSIONS = 'velmora_41_rule_checkup_sessions.csv';
const TRIALS = 'velmora_41_rule_checkup_trials.csv';
// The trial file's columns by name.
const C = Object.fromEntries([
  'session_started_at', 'trial_index', 'block', 'block_kind', 'rule', 'transition',
  'first_of_block', 'scored', 'object_color', 'object_shape', 'left_option', 'right_option',
  'correct_side', 'chosen_side', 'correct', 'rt_ms', 'input', 'focus_lost', 'platform',
  'session_id'].map((name, i) => [name, i]));

function sample(dir, checkups, seed, step = 0) {
  execFileSync(join(BUILD, 'tests/make_checkup_sample'),
    [dir, String(checkups), String(seed), String(step)]);
}

function lines(text) {
  return text.split('\r\n').filter((l) => l !== '');
}

function write(dir, name, text) {
  mkdirSync(dirname(join(dir, name)), { recursive: true });
  writeFileSync(join(dir, name), text);
}

// Three check-ups with every kind of fault the report must tell.
function writeFaults(dir) {
  sample(dir, 4, 19);
  const sessions = lines(readFileSync(join(dir, SESSIONS), 'utf8'));
  const [header, ...rows] = lines(readFileSync(join(dir, TRIALS), 'utf8'));
  const fields = rows.map((r) => r.split(','));
  const first = fields[0][C.session_id];
  const ofFirst = fields.filter((f) => f[C.session_id] === first);
  const scoredMixed = ofFirst.filter((f) => f[C.scored] === '1' && f[C.block_kind] === 'mixed'
    && f[C.first_of_block] === '0');
  // Times at and beyond the bounds, focus lost, wrong answers (the side chosen other).
  const times = ['199', '200', '10000', '10001', '0', '86400000'];
  times.forEach((t, k) => { scoredMixed[k][C.rt_ms] = t; });
  for (const k of [10, 12, 14, 16]) scoredMixed[k][C.focus_lost] = '1';
  for (const k of [20, 21, 22]) {
    const f = scoredMixed[k];
    f[C.correct] = '0';
    f[C.chosen_side] = f[C.correct_side] === 'left' ? 'right' : 'left';
  }
  scoredMixed[30][C.chosen_side] = '';  // a choice that named no option
  scoredMixed[30][C.correct] = '0';
  // Rows that are no rows.
  scoredMixed[40][C.correct_side] = scoredMixed[40][C.correct_side] === 'left' ? 'right' : 'left';
  scoredMixed[41][C.object_color] = '빨강';
  scoredMixed[42][C.transition] = 'first';
  scoredMixed[43][C.session_id] = scoredMixed[43][C.session_id].slice(0, 25);
  scoredMixed[44][C.rt_ms] = '12x';
  const scoredSingle = ofFirst.filter((f) => f[C.scored] === '1' && f[C.block_kind] === 'single'
    && f[C.first_of_block] === '0');
  scoredSingle[3][C.transition] = 'switch';  // a block of one rule never switches
  let out = fields.map((f) => f.join(','));
  // A question missing (the next one then counts as after an error), a question given twice
  // differently, a row given twice alike, a line cut short.
  const second = fields.findIndex((f) => f[C.session_id] !== first);
  const drop = out.indexOf(scoredMixed[50].join(','));
  const conflicting = scoredMixed[60].slice();
  conflicting[C.input] = 'touch';
  out.push(conflicting.join(','), scoredMixed[61].join(','));
  out[second + 5] = out[second + 5].slice(0, 40);
  out = out.filter((_, i) => i !== drop);
  write(dir, TRIALS, `${[header, ...out].join('\r\n')}\r\n`);
  // Without the second check-up's session row, the last stopped, and a session row whose score
  // is not its right answers.
  const [sessionHeader, ...sessionRows] = sessions;
  const broken = sessionRows[0].split(',');
  broken[11] = '0';
  write(dir, SESSIONS, `${[sessionHeader, sessionRows[0], sessionRows[2],
    sessionRows[3].replace('completed', 'stopped'), broken.join(',')].join('\r\n')}\r\n`);
  // The same files gathered again from another device.
  cpSync(join(dir, SESSIONS), join(dir, 'tablet', SESSIONS));
  cpSync(join(dir, TRIALS), join(dir, 'tablet', 'answers.csv'));
  // A session row of a check-up with no trial rows at all.
  write(dir, 'old/sessions.csv', `${sessionHeader}\r\n`
    + `velmora_41_rule_checkup,stopped,2025-12-01T09:00:00,2025-12-01T09:01:00,60,ko,0,3,1,0,0,3\r\n`);
}

// ---------------------------------------------------------------------------------------------
// The two computations

function reportFigures(dir) {
  return programFigures(join(BUILD, 'tests/checkup_figures'), dir);
}

let db;
let connection;
const sqlFigures = (files, playerPattern) => sqlFigures_(connection, SQL, files, playerPattern);
const assertSameFigures = (expected, actual) => assertSameFigures_(expected, actual, 'check-up');

// ---------------------------------------------------------------------------------------------
// Tests

const work = mkdtempSync(join(tmpdir(), 'checkup-figures-'));
const players = join(work, 'players');

before(async () => {
  writeFaults(join(players, 'faults'));
  sample(join(players, 'history'), 12, 5, -15);
  sample(join(players, 'short'), 2, 8);
  db = await DuckDBInstance.create(':memory:');
  connection = await db.connect();
});

after(() => {
  connection?.closeSync();
  rmSync(work, { recursive: true, force: true });
});

test('a folder of faulty check-ups gives the report of that folder', async () => {
  const dir = join(players, 'faults');
  const expected = reportFigures(dir);
  // Four check-ups with trial rows (one without its session row) and the session row of one
  // with no trial rows; the row with a wrong score is left out, the copies count once.
  assert.equal(expected.rows.length, 5);
  const conflicting = expected.columns.indexOf('conflicting_rows');
  assert.ok(expected.rows.some((r) => r[conflicting] === '4'), 'the conflicting rows are left out');
  assertSameFigures(expected, await sqlFigures(`${dir}/**/*.csv`));
});

test('a generated history of 12 weekly check-ups', async () => {
  const dir = join(players, 'history');
  const expected = reportFigures(dir);
  assert.equal(expected.rows.length, 12);
  assertSameFigures(expected, await sqlFigures(`${dir}/*.csv`));
});

test('every player of a folder of players, each as the report of their own folder', async (t) => {
  const all = await sqlFigures(`${players}/**/*.csv`, 'players/([^/]+)/');
  for (const name of ['faults', 'history', 'short']) {
    await t.test(name, () => assertSameFigures(reportFigures(join(players, name)), ofPlayer(all, name)));
  }
});
