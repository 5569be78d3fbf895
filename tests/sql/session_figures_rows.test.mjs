// sql/session_figures.sql against the report on rows whose checks the SQL makes once per session
// or per name rather than on each row, and on days the report counts on past a month's end: each
// case is a generated history with one kind of row edited in, and must give the report's figures.
//
//   BUILD_DIR=build-test node --test tests/sql/session_figures_rows.test.mjs
// needs BUILD_DIR/tests/report_figures and BUILD_DIR/tests/make_report_sample.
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
const SQL = readFileSync(join(ROOT, 'sql/session_figures.sql'), 'utf8');
const SESSIONS = 'velmora_40_dual_task_switching_sessions.csv';
const TRIALS = 'velmora_40_dual_task_switching_trials.csv';

// Trial row fields by position, as the trial file's header names them.
const START = 0;
const INDEX = 1;
const LEVEL = 2;
const TRANSITION = 7;
const CORRECT = 15;
const RT = 16;
const FOCUS_LOST = 18;
const PLATFORM = 19;


// A usable question of levels 1-7 that is right and followed by a right repeat or switch within
// the bounds: the one whose predecessor decides whether the next counts.
function questionBeforeUsable(lines) {
  return lines.findIndex((line, i) => {
    const f = fieldsOf(line);
    const g = i + 1 < lines.length ? fieldsOf(lines[i + 1]) : null;
    return g && f[START] === g[START] && Number(f[LEVEL]) <= 7 && f[CORRECT] === '1' &&
      g[TRANSITION] !== 'first' && g[CORRECT] === '1' && g[FOCUS_LOST] === '0' &&
      Number(g[RT]) >= 200 && Number(g[RT]) <= 10000 && Number(g[INDEX]) === Number(f[INDEX]) + 1;
  });
}

// Each case edits the sample's session and trial lines in place.
const CASES = [
  {
    what: 'platforms that are not lower-case letters, digits and _ leave their rows out',
    edit({ trials }) {
      const second = startsOf(trials.lines)[1];
      let k = 0;
      trials.lines = trials.lines.map((line) => {
        const f = fieldsOf(line);
        if (f[START] !== second || Number(f[LEVEL]) > 7) return line;
        f[PLATFORM] = ['Linux', 'win-32', ''][k++ % 3];
        return lineOf(f);
      });
    },
  },
  {
    what: 'a question given twice with other times keeps none, and the next lacks its predecessor',
    edit({ trials }) {
      const at = questionBeforeUsable(trials.lines);
      assert.ok(at >= 0, 'the sample has no usable question after a right one');
      const f = fieldsOf(trials.lines[at]);
      f[RT] = String(Number(f[RT]) + 100);
      trials.lines.splice(at + 1, 0, lineOf(f));
    },
  },
  {
    what: 'a session whose rows carry a key of another start has no trials and pools nothing',
    edit({ trials }) {
      const third = startsOf(trials.lines)[2];
      // A whole key in the game's form, but of a start a minute later.
      const key = `${third.slice(0, 15)}9:00.250+09:00-1-0000abcd`;
      trials.lines = trials.lines.map((line) =>
        fieldsOf(line)[START] === third ? `${line},${key}` : line);
    },
  },
  {
    // The report reads past such rows as if they were not there: only a SQL that took them, or
    // failed on them, differs.
    what: 'trial rows whose start is no date are left out',
    unchanged: true,
    edit({ trials }) {
      const first = startsOf(trials.lines)[0];
      const rows = trials.lines.filter((l) => fieldsOf(l)[START] === first);
      for (const bad of ['2026-13-01T09:00:00', '2026-01-32T09:00:00', '2026-01-01T09:00']) {
        trials.lines.push(...rows.map((l) => [bad, ...fieldsOf(l).slice(1)].join(',')));
      }
    },
  },
  {
    // 2026 is no leap year: the 29th to the 31st of February are the 1st to the 3rd of March to
    // the report, and the first session, on 3 February, is in the four weeks of the 30th but not
    // of the 31st.
    what: 'days past the end of February count on into March',
    edit({ sessions, trials }) {
      const days = ['03', '26', '27', '28', '29', '30', '31'];
      startsOf(trials.lines).forEach((start, k) => {
        const from = start.slice(0, 10);
        const to = `2026-02-${days[k]}`;
        sessions.lines = sessions.lines.map((l) => l.replaceAll(from, to));
        trials.lines = trials.lines.map((l) => l.replace(from, to));
      });
    },
  },
];

let db;
let connection;
const work = mkdtempSync(join(tmpdir(), 'session-figures-rows-'));

before(async () => {
  execFileSync(join(BUILD, 'tests/make_report_sample'), [join(work, 'sample'), String(7)]);
  db = await DuckDBInstance.create(':memory:');
  connection = await db.connect();
});

after(() => {
  connection?.closeSync();
  rmSync(work, { recursive: true, force: true });
});

test('rows checked once per session or name, and days past a month end, as in the report', async (t) => {
  await assertEditedCases(t, {
    cases: CASES, sample: join(work, 'sample'), work, files: { sessions: SESSIONS, trials: TRIALS },
    program: join(BUILD, 'tests/report_figures'), connection, sql: SQL, what: 'session',
  });
});
