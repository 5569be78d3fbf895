// sql/checkup_figures.sql against the report on rows whose start and session key the SQL checks
// once per check-up rather than on each row, and on a question given by different rows just
// before a usable answer: each case is a generated history with one kind of row edited in, and
// must give the report's figures.
//
//   BUILD_DIR=build-test node --test tests/sql/checkup_figures_rows.test.mjs
// needs BUILD_DIR/tests/checkup_figures and BUILD_DIR/tests/make_checkup_sample.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { DuckDBInstance } from '@duckdb/node-api';

import { assertEditedCases, fieldsOf, lineOf, startsOf } from './compare.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const BUILD = resolve(ROOT, process.env.BUILD_DIR ?? 'build-test');
const SQL = readFileSync(join(ROOT, 'sql/checkup_figures.sql'), 'utf8');
const SESSIONS = 'velmora_41_rule_checkup_sessions.csv';
const TRIALS = 'velmora_41_rule_checkup_trials.csv';

// Trial row fields by position, as the trial file's header names them.
const START = 0;
const INDEX = 1;
const BLOCK = 2;
const FIRST_OF_BLOCK = 6;
const SCORED = 7;
const CORRECT = 14;
const RT = 15;
const FOCUS_LOST = 17;
const KEY = 19;


// A right, scored answer followed in its block by one that the figures would use.
function answerBeforeUsable(lines) {
  return lines.findIndex((line, i) => {
    const f = fieldsOf(line);
    const g = i + 1 < lines.length ? fieldsOf(lines[i + 1]) : null;
    return g && f[START] === g[START] && f[BLOCK] === g[BLOCK] && f[CORRECT] === '1' &&
      f[SCORED] === '1' && g[SCORED] === '1' && g[FIRST_OF_BLOCK] === '0' && g[CORRECT] === '1' &&
      g[FOCUS_LOST] === '0' && Number(g[RT]) >= 200 && Number(g[RT]) <= 10000 &&
      Number(g[INDEX]) === Number(f[INDEX]) + 1;
  });
}

const CASES = [
  {
    what: 'a question given twice with other times keeps none, and the next lacks its predecessor',
    edit({ trials }) {
      const at = answerBeforeUsable(trials.lines);
      assert.ok(at >= 0, 'the sample has no usable answer after a right one');
      const f = fieldsOf(trials.lines[at]);
      f[RT] = String(Number(f[RT]) + 100);
      trials.lines.splice(at + 1, 0, lineOf(f));
    },
  },
  {
    what: 'a check-up whose rows carry a whole key of another start has no trials',
    edit({ trials }) {
      const second = startsOf(trials.lines)[1];
      const other = `${second.slice(0, 18)}1`;
      trials.lines = trials.lines.map((line) => {
        const f = fieldsOf(line);
        if (f[START] === second) f[KEY] = other + f[KEY].slice(19);
        return lineOf(f);
      });
    },
  },
  {
    // Each copy's key begins with its own start, so that only the start's own check leaves it
    // out. The report reads past such rows as if they were not there.
    what: 'trial rows whose start is no date are left out',
    unchanged: true,
    edit({ trials }) {
      const first = startsOf(trials.lines)[0];
      const rows = trials.lines.filter((l) => fieldsOf(l)[START] === first);
      for (const bad of ['2026-13-28T10:00:00', '2026-10-32T10:00:00', '2026-10-28T24:00:00']) {
        trials.lines.push(...rows.map((l) => {
          const f = fieldsOf(l);
          f[START] = bad;
          f[KEY] = bad + f[KEY].slice(19);
          return lineOf(f);
        }));
      }
    },
  },
];

let db;
let connection;
const work = mkdtempSync(join(tmpdir(), 'checkup-figures-rows-'));

before(async () => {
  execFileSync(join(BUILD, 'tests/make_checkup_sample'), [join(work, 'sample'), '4', '7']);
  db = await DuckDBInstance.create(':memory:');
  connection = await db.connect();
});

after(() => {
  connection?.closeSync();
  rmSync(work, { recursive: true, force: true });
});

test('rows checked once per check-up, and conflicts before usable answers, as in the report', async (t) => {
  await assertEditedCases(t, {
    cases: CASES, sample: join(work, 'sample'), work, files: { sessions: SESSIONS, trials: TRIALS },
    program: join(BUILD, 'tests/checkup_figures'), connection, sql: SQL, what: 'check-up',
  });
});
