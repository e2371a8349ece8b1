// `kestgagv summary` against DuckDB over the same CSV: every summary function with an SQL
// equivalent, grouped by two keys, with weights, a filter, ties, missing values, one-case and
// empty groups. DuckDB sees the weights as repeated rows (whole weights), so a weighted
// statistic of ours must equal DuckDB's statistic of the repeated cases.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DuckDBInstance } from '@duckdb/node-api';
import { KESTGAGV, generator } from './common.mjs';


// g1: 1..5 (numbers, declared categorical); g2: text keys; y with ties (values on a 0.5 grid)
// and missing cells; w whole weights with 0, negative and missing ones; f a filter.
function makeData(folder) {
  const rnd = generator(7);
  const rows = ['g1,g2,y,w,f'];
  for (let i = 0; i < 3000; i++) {
    let g1 = 1 + Math.floor(rnd() * 5);
    let g2 = ['north', 'south', 'east', 'west, far'][Math.floor(rnd() * 4)];
    let y = Math.round((rnd() * 40 - 10 + g1 * 3) * 2) / 2;
    if (rnd() < 0.05) y = '';
    let w = 1 + Math.floor(rnd() * 3);
    const r = rnd();
    if (r < 0.03) w = 0; else if (r < 0.05) w = -1; else if (r < 0.07) w = '';
    const f = rnd() < 0.1 ? 0 : 1;
    if (g1 === 5 && g2 === 'west, far') y = '';            // a group with no valid case
    rows.push(`${g1},"${g2}",${y},${w},${f}`);
  }
  rows.push('6,north,3.5,1,1');                             // a group of one case
  rows.push('6,south,2,2,1');                               // one case weighted twice
  rows.push('7,north,1,1,1', '7,north,1,1,1', '7,north,1,2,1'); // no spread: no skew
  const csv = join(folder, 'cases.csv');
  writeFileSync(csv, rows.join('\r\n') + '\r\n');
  const dict = {
    variables: [
      { name: 'g1', level: 'categorical', values: { 1: 'One', 2: 'Two' } },
      { name: 'g2', level: 'categorical' },
      { name: 'y', level: 'scale' },
      { name: 'w', level: 'scale' },
      { name: 'f', level: 'scale' },
    ],
    weight: 'w', filter: 'f', cases: 'cases.csv',
  };
  writeFileSync(join(folder, 'data.json'), JSON.stringify(dict));
  return csv;
}

function parseCsv(text) {
  const rows = [];
  for (const line of text.trim().split('\n')) {
    const cells = [];
    let cell = '', quoted = false;
    for (let i = 0; i < line.length; i++) {
      const c = line[i];
      if (quoted) {
        if (c === '"' && line[i + 1] === '"') { cell += '"'; i++; } else if (c === '"') quoted = false; else cell += c;
      } else if (c === '"') quoted = true;
      else if (c === ',') { cells.push(cell); cell = ''; } else cell += c;
    }
    cells.push(cell);
    rows.push(cells);
  }
  return rows;
}

function summary(folder, command) {
  const file = join(folder, 'command.sps');
  writeFileSync(file, command);
  return parseCsv(execFileSync(KESTGAGV, ['summary', file, '--data', join(folder, 'data.json')], { encoding: 'utf8' }));
}

// Functions and the SQL that computes them over the repeated, valid cases.
const FUNCTIONS = [
  ['MEAN', 'avg(y)'],
  ['MEDIAN', 'median(y)'],
  ['MODE', null],
  ['VARIANCE', 'var_samp(y)'],
  ['STDDEV', 'stddev_samp(y)'],
  ['SKEW', 'skewness(y)'],
  ['KURTOSIS', 'kurtosis(y)'],
  ['MAXIMUM', 'max(y)'],
  ['MINIMUM', 'min(y)'],
  ['SUM', 'sum(y)'],
  ['SUMSQ', 'sum(y * y)'],
  ['NLT(10)', 'count_if(y < 10)'],
  ['PLT(10)', '100.0 * count_if(y < 10) / count(*)'],
  ['NLE(10)', 'count_if(y <= 10)'],
  ['PLE(10)', '100.0 * count_if(y <= 10) / count(*)'],
  ['NEQ(10)', 'count_if(y = 10)'],
  ['PEQ(10)', '100.0 * count_if(y = 10) / count(*)'],
  ['NGT(10)', 'count_if(y > 10)'],
  ['PGT(10)', '100.0 * count_if(y > 10) / count(*)'],
  ['NGE(10)', 'count_if(y >= 10)'],
  ['PGE(10)', '100.0 * count_if(y >= 10) / count(*)'],
  ['NIN(5,15)', 'count_if(y between 5 and 15)'],
  ['PIN(5,15)', '100.0 * count_if(y between 5 and 15) / count(*)'],
];

const VALID = `
  create table cases as select * from read_csv('CSV', header = true,
    columns = {'g1': 'INTEGER', 'g2': 'VARCHAR', 'y': 'DOUBLE', 'w': 'DOUBLE', 'f': 'DOUBLE'});
  create table valid as
    select g1, g2, y from cases, range(cast(w as bigint))
    where f is not null and f <> 0 and w > 0 and y is not null and g1 is not null and g2 is not null;
  create table counted as
    select g2 from cases, range(cast(w as bigint))
    where f is not null and f <> 0 and w > 0 and g2 is not null`;

function close(a, b) {
  return Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b));
}

test('every summary with an SQL equivalent equals DuckDB, group by group', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'kestgagv-duckdb-'));
  const csv = makeData(folder);
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(VALID.replace('CSV', csv.replaceAll("'", "''")));
  for (const [fn, sql] of FUNCTIONS) {
    const command = `IGRAPH /VIEWNAME='条形图' /X1 = VAR(g1) TYPE = CATEGORICAL /Y = VAR(y) TYPE = SCALE ` +
      `/COLOR = VAR(g2) TYPE = CATEGORICAL CLUSTER /COORDINATE = VERTICAL /BAR(${fn}) KEY=ON.`;
    const ours = summary(folder, command);
    assert.deepEqual(ours[0], ['g1', 'g2', fn], fn);
    // MODE: the most frequent value, the smallest of tied ones.
    const query = sql !== null
      ? `select g1, g2, ${sql} as v from valid group by g1, g2 order by g1, g2`
      : `select g1, g2, min(y) as v from (
           select g1, g2, y, count(*) as n, max(count(*)) over (partition by g1, g2) as top
           from valid group by g1, g2, y) where n = top group by g1, g2 order by g1, g2`;
    const theirs = (await con.runAndReadAll(query)).getRows()
      .filter((r) => r[2] !== null && Number.isFinite(Number(r[2])))
      .map((r) => [String(r[0]), String(r[1]), Number(r[2])]);
    const rows = ours.slice(1);
    assert.equal(rows.length, theirs.length, `${fn}: ${rows.length} rows, DuckDB ${theirs.length}`);
    rows.forEach((row, i) => {
      assert.deepEqual(row.slice(0, 2), theirs[i].slice(0, 2), `${fn}: row ${i + 1}`);
      assert.ok(close(Number(row[2]), theirs[i][2]), `${fn} ${row[0]},${row[1]}: ${row[2]}, DuckDB ${theirs[i][2]}`);
    });
  }
});

test('built-in counts and percentages, and a key of its own', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'kestgagv-duckdb-'));
  const csv = makeData(folder);
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(VALID.replace('CSV', csv.replaceAll("'", "''")));
  const cases = [
    ['$count', 'count(*)'],
    ['$pct', '100.0 * count(*) / (select count(*) from counted)'],
  ];
  for (const [fn, sql] of cases) {
    // Y is a built-in: y takes no part, and its missing values leave no case out.
    const ours = summary(folder, `IGRAPH /X1 = VAR(g2) TYPE = CATEGORICAL /Y = ${fn} /BAR KEY=ON.`);
    assert.deepEqual(ours[0], ['g2', fn]);
    const theirs = (await con.runAndReadAll(`select g2, ${sql} from counted group by g2 order by g2`)).getRows();
    assert.equal(ours.length - 1, theirs.length, fn);
    theirs.forEach((r, i) => {
      assert.equal(ours[i + 1][0], r[0]);
      assert.ok(close(Number(ours[i + 1][1]), Number(r[1])), `${fn} ${r[0]}: ${ours[i + 1][1]}, DuckDB ${r[1]}`);
    });
  }
});

// Real data as it comes: npm vega-datasets' cars, a JSON list of records. A scale variable on X1
// groups by its values: one bar per cylinder count, each with DuckDB's mean.
test('mean MPG by cylinders over the cars records: a bar per cylinder count', async () => {
  const cars = join(import.meta.dirname, '..', '..', 'render', 'vega', 'node_modules', 'vega-datasets', 'data', 'cars.json');
  const command = 'IGRAPH /X1 = VAR(Cylinders) TYPE = SCALE /Y = VAR(Miles_per_Gallon) TYPE = SCALE /BAR(MEAN) KEY=ON.';
  const ours = execFileSync(KESTGAGV, ['summary', '-', '--data', cars], { input: command, encoding: 'utf8' })
    .trim().split('\n').map((l) => l.split(','));
  assert.deepEqual(ours[0], ['Cylinders', 'MEAN']);
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  const theirs = (await con.runAndReadAll(`select Cylinders, avg(Miles_per_Gallon) from read_json_auto('${cars.replaceAll("'", "''")}')
    where Miles_per_Gallon is not null and Cylinders is not null group by 1 order by 1`)).getRows();
  assert.equal(ours.length - 1, theirs.length);
  assert.ok(theirs.length >= 5);
  theirs.forEach((r, i) => {
    assert.equal(Number(ours[i + 1][0]), Number(r[0]));
    assert.ok(close(Number(ours[i + 1][1]), r[1]), `${r[0]}: ${ours[i + 1][1]}, DuckDB ${r[1]}`);
  });
});

// Dates as people's files hold them (npm vega-datasets' seattle-weather): statistics of a
// date are dates, written in ISO form, and its spreads durations in days; DuckDB computes the
// same from the date's seconds. A date as a key groups by day, in time order.
test('statistics of dates are dates, their spreads days, as DuckDB computes them', async () => {
  const seattle = join(import.meta.dirname, '..', '..', 'render', 'vega', 'node_modules', 'vega-datasets', 'data', 'seattle-weather.csv');
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(`create table w as select * from read_csv('${seattle.replaceAll("'", "''")}', header = true)`);
  const run = (command) => execFileSync(KESTGAGV, ['summary', '-', '--data', seattle], { input: command, encoding: 'utf8' })
    .trim().split('\n').map((l) => l.split(','));
  // ISO text to seconds, to the microsecond (a JavaScript date holds milliseconds only).
  const seconds = (iso) => {
    const [day, time = '00:00:00'] = iso.split(' ');
    const [h, m, s] = time.split(':').map(Number);
    return Date.parse(`${day}T00:00:00Z`) / 1000 + h * 3600 + m * 60 + s;
  };
  const kinds = [
    ['MEAN', 'avg(epoch(date))', seconds],
    ['MEDIAN', 'median(epoch(date))', seconds],
    ['MINIMUM', 'min(epoch(date))', seconds],
    ['MAXIMUM', 'max(epoch(date))', seconds],
    ['STDDEV', 'stddev_samp(epoch(date)) / 86400', Number],
    ['VARIANCE', 'var_samp(epoch(date)) / 86400 / 86400', Number],
  ];
  for (const [fn, sql, read] of kinds) {
    const ours = run(`IGRAPH /X1 = VAR(weather) TYPE = CATEGORICAL /Y = VAR(date) TYPE = SCALE /BAR(${fn}) KEY=ON.`);
    assert.deepEqual(ours[0], ['weather', fn]);
    const theirs = (await con.runAndReadAll(`select weather, ${sql} from w group by 1 order by 1`)).getRows();
    assert.equal(ours.length - 1, theirs.length, fn);
    theirs.forEach((r, i) => {
      assert.equal(ours[i + 1][0], r[0]);
      if (read === seconds) assert.match(ours[i + 1][1], /^\d{4}-\d\d-\d\d( \d\d:\d\d:\d\d(\.\d+)?)?$/, fn);
      // Written to the microsecond: a mean of dates is as exact as that.
      assert.ok(Math.abs(read(ours[i + 1][1]) - Number(r[1])) <= (read === seconds ? 1e-6 : 1e-9 * Math.abs(Number(r[1]))),
        `${fn} ${r[0]}: ${ours[i + 1][1]}, DuckDB ${r[1]}`);
    });
  }
  // Dates do not add up: the sum is refused with the reason.
  assert.throws(() => run('IGRAPH /X1 = VAR(weather) TYPE = CATEGORICAL /Y = VAR(date) TYPE = SCALE /BAR(SUM) KEY=ON.'),
    (e) => e.status === 2 && /SUM of date is not drawn: dates do not add up/.test(e.stderr));
  // By day: 1461 groups in time order, each day in ISO form with its mean.
  const byDay = run('IGRAPH /X1 = VAR(date) TYPE = CATEGORICAL /Y = VAR(temp_max) TYPE = SCALE /LINE(MEAN) KEY=ON.');
  const days = (await con.runAndReadAll(`select strftime(date, '%Y-%m-%d'), avg(temp_max) from w group by date order by date`)).getRows();
  assert.equal(byDay.length - 1, 1461);
  assert.deepEqual(byDay.slice(1).map((r) => r[0]), days.map((r) => r[0]));
  days.forEach((r, i) => assert.ok(close(Number(byDay[i + 1][1]), r[1]), r[0]));
});
