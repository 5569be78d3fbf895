// What the two SQL comparisons share: the C++ figures read from a program's CSV output, the SQL's
// figures of a set of record files, and the two compared as texts row for row.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export function parseCsvLine(line) {
  const fields = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (quoted && c === '"' && line[i + 1] === '"') field += line[i++];
    else if (c === '"') quoted = !quoted;
    else if (c === ',' && !quoted) fields.push(field), (field = '');
    else field += c;
  }
  fields.push(field);
  return fields;
}

// The figures a C++ program prints for one folder, as CSV with a header line.
export function programFigures(program, dir) {
  const out = execFileSync(program, [dir], { encoding: 'utf8' });
  const [header, ...rows] = out.trimEnd().split('\n').map(parseCsvLine);
  return { columns: header, rows };
}

// The SQL's figures of the record files matching `files`; `playerPattern` names each row's player
// by the first group of a match on its file's path.
export async function sqlFigures(connection, sql, files, playerPattern) {
  await connection.run(`SET VARIABLE record_files = '${files.replaceAll("'", "''")}'`);
  if (playerPattern) {
    await connection.run(`SET VARIABLE player_pattern = '${playerPattern.replaceAll("'", "''")}'`);
  } else {
    await connection.run('RESET VARIABLE player_pattern');
  }
  const reader = await connection.runAndReadAll(sql);
  return { columns: reader.columnNames(), rows: reader.getRows() };
}

// One comparable text per value: numbers to 9 decimals, a missing figure empty.
function cell(value) {
  if (value === null || value === '') return '';
  if (typeof value === 'string' && Number.isNaN(Number(value))) return value;
  const n = Number(value);
  return Number.isInteger(n) ? String(n) : n.toFixed(9);
}

// The rows as texts in `columns` order, sorted: rows of one second come in file order in the
// report, which the SQL does not know.
function comparable(columns, { columns: from, rows }) {
  const at = columns.map((c) => from.indexOf(c));
  assert.ok(at.every((i) => i >= 0), `columns missing: ${columns.filter((_, k) => at[k] < 0)}`);
  return rows.map((r) => at.map((i) => cell(r[i])).join(' | ')).sort();
}

// The SQL gives the C++ figures, in the C++'s columns; `what` names a row when there is none.
export function assertSameFigures(expected, actual, what) {
  assert.ok(expected.rows.length > 0, `the report found no ${what}`);
  assert.deepEqual(comparable(expected.columns, actual), comparable(expected.columns, expected));
}

// The SQL's rows of one player, without the columns the report does not have.
export function ofPlayer({ columns, rows }, player) {
  const p = columns.indexOf('player');
  return { columns, rows: rows.filter((r) => r[p] === player) };
}

// Record lines as the edited-row cases change them: a line's fields and the line again, and a
// file's header and lines and the file again.
export const fieldsOf = (line) => line.split(',');
export const lineOf = (fields) => fields.join(',');
function fileLines(text) {
  const [header, ...lines] = text.split('\r\n').filter((l) => l !== '');
  return { header, lines };
}
const fileText = ({ header, lines }) => [header, ...lines].map((l) => `${l}\r\n`).join('');
// The distinct starts (first fields) of the trial lines, in order.
export const startsOf = (lines) => [...new Set(lines.map((l) => fieldsOf(l)[0]))];

// Each case's `edit({ sessions, trials })` changes the lines of a copy of `sample`'s two files
// (`files.sessions`, `files.trials`, their names); the SQL must then give the program's figures,
// and, unless the case is `unchanged`, figures that differ from the unedited sample's, so that a
// SQL that ignored the edit would fail. Each case is a subtest of `t`, in a folder under `work`.
export async function assertEditedCases(t, { cases, sample, work, files, program, connection, sql, what }) {
  const unedited = programFigures(program, sample);
  for (const [k, c] of cases.entries()) {
    await t.test(c.what, async () => {
      const edited = {
        sessions: fileLines(readFileSync(join(sample, files.sessions), 'utf8')),
        trials: fileLines(readFileSync(join(sample, files.trials), 'utf8')),
      };
      c.edit(edited);
      const dir = join(work, `case-${k}`);
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, files.sessions), fileText(edited.sessions));
      writeFileSync(join(dir, files.trials), fileText(edited.trials));
      const expected = programFigures(program, dir);
      if (!c.unchanged) assert.notDeepEqual(expected.rows, unedited.rows);
      assertSameFigures(expected, await sqlFigures(connection, sql, `${dir}/*.csv`), what);
    });
  }
}
