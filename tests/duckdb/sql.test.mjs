// The summary as SQL: `kestgagv render --sql` run by DuckDB over the cases, and the chart drawn
// from its result (`--summary`), equal to the chart drawn from the cases in process.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DuckDBInstance } from '@duckdb/node-api';
import { KESTGAGV, generator } from './common.mjs';


function makeData(folder) {
  const rnd = generator(11);
  const rows = ['g1,g2,y,w,f'];
  for (let i = 0; i < 1500; i++) {
    const g1 = 1 + Math.floor(rnd() * 4);
    const g2 = ['north', 'south', 'east'][Math.floor(rnd() * 3)];
    let y = Math.round((rnd() * 50 + g1 * 4) * 4) / 4;
    if (rnd() < 0.04) y = '';
    let w = 1 + Math.floor(rnd() * 3);
    if (rnd() < 0.03) w = 0;
    const f = rnd() < 0.08 ? 0 : 1;
    rows.push(`${g1},${g2},${y},${w},${f}`);
  }
  writeFileSync(join(folder, 'cases.csv'), rows.join('\n') + '\n');
  writeFileSync(join(folder, 'data.json'), JSON.stringify({
    variables: [{ name: 'g1', level: 'categorical' }, { name: 'g2', level: 'categorical' },
      { name: 'y' }, { name: 'w' }, { name: 'f' }],
    weight: 'w', filter: 'f', cases: 'cases.csv',
  }));
}

const kest = (args, input) => execFileSync(KESTGAGV, args, { input, encoding: 'utf8' });

// Equal as JSON, numbers to the last digits a different order of summing may change.
function same(a, b, where) {
  if (typeof a === 'number' && typeof b === 'number') {
    assert.ok(Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a)), `${where}: ${a} and ${b}`);
  } else if (Array.isArray(a) || (a && typeof a === 'object')) {
    assert.equal(typeof b, 'object', where);
    assert.deepEqual(Object.keys(a).sort(), Object.keys(b).sort(), where);
    for (const k of Object.keys(a)) same(a[k], b[k], `${where}.${k}`);
  } else {
    assert.equal(a, b, where);
  }
}

const COMMANDS = [
  "IGRAPH /X1 = VAR(g1) TYPE = CATEGORICAL /Y = VAR(y) TYPE = SCALE /COLOR = VAR(g2) TYPE = CATEGORICAL CLUSTER /BAR(MEAN) KEY=ON.",
  "IGRAPH /X1 = VAR(g2) TYPE = CATEGORICAL /Y = VAR(y) TYPE = SCALE /CATORDER VAR(g2) (DESCENDING VALUES OMITEMPTY) /LINE(VARIANCE) KEY=ON STYLE = DOTLINE.",
  "IGRAPH /X1 = VAR(g1) TYPE = CATEGORICAL /Y = VAR(y) TYPE = SCALE /BAR(SKEW) KEY=ON.",
  "IGRAPH /X1 = VAR(g1) TYPE = CATEGORICAL /Y = VAR(y) TYPE = SCALE /COLOR = VAR(g2) TYPE = CATEGORICAL STACK /BAR(KURTOSIS) KEY=ON.",
  "IGRAPH /X1 = VAR(g1) TYPE = CATEGORICAL /Y = VAR(y) TYPE = SCALE /BAR(PIN(10,30)) KEY=ON.",
  "IGRAPH  /X = VAR(g1) TYPE = CATEGORICAL /Y = VAR(y) TYPE = SCALE /COLOR = VAR(g2) /STACKBAR (SUM) .",
  "IGRAPH /SUMMARYVAR = $pct /COLOR = VAR(g2) TYPE = CATEGORICAL /PIE  KEY = ON START 90 CW.",
  "IGRAPH /X1 = VAR(g2) TYPE = CATEGORICAL /Y = $count /AREA KEY=ON.",
];

// Runs each command's SQL in DuckDB over the CSV and draws from the result, as from the cases.
async function drawsAlike(folder, data, csv, commands) {
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(`create table cases as select * from read_csv('${csv.replaceAll("'", "''")}')`);
  for (const command of commands) {
    const sql = kest(['render', '-', '--sql', '--data', data], command);
    const result = await con.runAndReadAll(sql);
    const cell = (v) => {
      const t = String(v);
      return /[",\n]/.test(t) ? `"${t.replaceAll('"', '""')}"` : t;
    };
    const lines = [result.columnNames().map(cell).join(',')];
    for (const row of result.getRows()) lines.push(row.map(cell).join(','));
    const summary = join(folder, 'summary.csv');
    writeFileSync(summary, lines.join('\n') + '\n');
    const fromCases = JSON.parse(kest(['render', '-', '--data', data], command));
    const fromSql = JSON.parse(kest(['render', '-', '--data', data, '--summary', summary], command));
    assert.ok(fromCases.data.values.length > 0, command);
    // Only the cases can tell how many a missing value left out; the drawing is the same.
    fromCases.usermeta.notes = fromCases.usermeta.notes.filter((n) => !/left out for missing values/.test(n));
    same(fromSql, fromCases, command);
  }
}

test('the SQL of a summary, run by DuckDB, draws the same chart as the cases', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'kestgagv-sql-'));
  makeData(folder);
  await drawsAlike(folder, join(folder, 'data.json'), join(folder, 'cases.csv'), COMMANDS);
});

// Dates reach DuckDB as the DATE its reader makes of them: a date's mean comes back a
// timestamp, days as keys come back dates, and both draw on time axes as from the cases.
test('dates in SQL: statistics from seconds, given back as dates', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'kestgagv-sql-'));
  const seattle = join(import.meta.dirname, '..', '..', 'render', 'vega', 'node_modules', 'vega-datasets', 'data', 'seattle-weather.csv');
  await drawsAlike(folder, seattle, seattle, [
    'IGRAPH /X1 = VAR(weather) TYPE = CATEGORICAL /Y = VAR(date) TYPE = SCALE /BAR(MEAN) KEY=ON.',
    'IGRAPH /X1 = VAR(weather) TYPE = CATEGORICAL /Y = VAR(date) TYPE = SCALE /BAR(STDDEV) KEY=ON.',
    'IGRAPH /X1 = VAR(date) TYPE = CATEGORICAL /Y = VAR(temp_max) TYPE = SCALE /LINE(MEAN) KEY=ON.',
  ]);
});

// The statement reads the file the person has: its columns as the header names them, though the
// variables' names are derived ("Body Mass (g)" is Body_Mass__g_).
test('the SQL names the original columns of a CSV', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'kestgagv-sql-'));
  const csv = join(folder, 'penguins.csv');
  writeFileSync(csv, 'Species,Body Mass (g),"Beak ""Length"""\nAdelie,3750,39.1\nAdelie,3800,\nGentoo,4500,46.1\nGentoo,,47\n');
  const command = 'IGRAPH /X1 = VAR(Species) TYPE = CATEGORICAL /Y = VAR(Body_Mass__g_) TYPE = SCALE /COLOR = VAR(Beak__Length_) TYPE = SCALE /BAR(MEAN) KEY=ON.';
  const sql = kest(['render', '-', '--sql', '--data', csv], command);
  assert.match(sql, /CAST\("Body Mass \(g\)" AS DOUBLE\) AS y/);
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(`create table cases as select * from read_csv('${csv}')`);
  const rows = (await con.runAndReadAll(sql)).getRows();
  assert.deepEqual(rows.map((r) => [r[0], Number(r[1]), Number(r[2])]), [['Adelie', 39.1, 3750], ['Gentoo', 46.1, 4500]]);
});
