// sql/session_figures.sql in DuckDB over one folder of record files, on one thread: the time of
// the query and the number of rows; the peak memory is the process's, from /usr/bin/time -v:
//   /usr/bin/time -v node bench/sql_figures.mjs FOLDER [SQL_FILE] [--profile]
// (the packages of tests/sql: `npm ci` there, or `bash scripts/test.sh sql` once). With
// --profile DuckDB's EXPLAIN ANALYZE of the query is printed instead.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(ROOT, 'tests/sql/package.json'));
const { DuckDBInstance } = require('@duckdb/node-api');

const args = process.argv.slice(2);
const profile = args.includes('--profile');
const [folder, sqlFile = join(ROOT, 'sql/session_figures.sql')] = args.filter((a) => a !== '--profile');
if (!folder) {
  console.error('usage: node bench/sql_figures.mjs FOLDER [SQL_FILE] [--profile]');
  process.exit(2);
}
const sql = readFileSync(sqlFile, 'utf8');
const options = { threads: '1' };
if (process.env.MEMORY_LIMIT) options.memory_limit = process.env.MEMORY_LIMIT;
const db = await DuckDBInstance.create(':memory:', options);
const connection = await db.connect();
await connection.run(`SET VARIABLE record_files = '${resolve(folder).replaceAll("'", "''")}/**/*.csv'`);
const start = process.hrtime.bigint();
if (profile) {
  const reader = await connection.runAndReadAll(`EXPLAIN ANALYZE ${sql.replace(/;\s*$/, '')}`);
  for (const row of reader.getRows()) console.log(row[1]);
} else {
  const reader = await connection.runAndReadAll(sql);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(`${reader.getRows().length} rows in ${seconds.toFixed(2)} s (one thread)`);
}
connection.closeSync();
