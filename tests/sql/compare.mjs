// What the two SQL comparisons share: the C++ figures read from a program's CSV output, the SQL's
// figures of a set of record files, and the two compared as texts row for row.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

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
