// The cases in real engines: npm vega-datasets' penguins and cars loaded into a PostgreSQL
// server (Unix socket) and a ClickHouse cluster of two shards (127.0.0.1, a Distributed table
// over both), and every chart's summary through `--engine` equal to `--data` over the CSV the
// tables were loaded from.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DuckDBInstance } from '@duckdb/node-api';
import { KESTGAGV } from './common.mjs';
import { CH_PASSWORD, loadTable, startClickhouse, startPostgres } from './servers.mjs';

const DATA = new URL('../../render/vega/node_modules/vega-datasets/data/', import.meta.url).pathname;
const folder = mkdtempSync(join(tmpdir(), 'kestgagv-engines-'));
let pg, ch;

before(async () => {
  const duck = await (await DuckDBInstance.create(':memory:')).connect();
  for (const name of ['penguins', 'cars']) {
    await duck.run(`COPY (SELECT * FROM read_json_auto('${DATA}${name}.json')) TO '${join(folder, name + '.csv')}' (HEADER)`);
  }
  // Whole weights on a copy of cars, with a filter that leaves some out.
  await duck.run(`COPY (SELECT *, 1 + (row_number() OVER () % 3) AS wt, CASE WHEN row_number() OVER () % 7 = 0 THEN 0 ELSE 1 END AS keep
                   FROM read_csv_auto('${join(folder, 'cars.csv')}')) TO '${join(folder, 'carsw.csv')}' (HEADER)`);
  // More points than a scatter draws one by one: a cloud in three groups, with dates.
  await duck.run(`COPY (SELECT (i * 7919 % 1000) / 10.0 AS x, sin(i) * 50 + (i % 100) * (1 + i % 3) AS y,
                   ['a', 'b', 'c'][1 + i % 3] AS g, DATE '2000-01-01' + CAST(i % 3650 AS INTEGER) AS day
                   FROM range(30000) AS t(i)) TO '${join(folder, 'cloud.csv')}' (HEADER)`);
  // Counties' unemployment, with their state's number and its two-digit code as text.
  // The bands in order of first appearance as of value ('high' first), as an engine orders them.
  await duck.run(`COPY (SELECT id, rate, CAST(id // 1000 AS INTEGER) AS state, lpad(CAST(id // 1000 AS VARCHAR), 2, '0') AS st,
                   CASE WHEN rate >= 0.09 THEN 'high' ELSE 'low' END AS band
                   FROM read_csv('${DATA}unemployment.tsv', delim = '\t', header = true)) TO '${join(folder, 'counties.csv')}' (HEADER)`);
  // Columns named as a statement's own names could be (w, y, sw, k1, xs ...) and as SQL's words.
  const texts = ['v', 'sw', 'k', 'a', 'n', 'place', 'order', 'c', 'e'];
  const numbers = ['w', 'x', 'y', 'b', 'lo', 'hi', 'mu', 'cum', 'k1', 'q1', 'xs', 'ys', 'ws', 'inside', 'select', 's', 'm'];
  await duck.run(`COPY (SELECT ['p', 'q', 'r'][1 + i % 3] AS g,
                   ${texts.map((t, j) => `['alpha', 'beta', 'gamma', 'delta'][1 + (i // ${j + 1}) % 4] AS "${t}"`).join(', ')},
                   ${numbers.map((t, j) => `round(((i * ${7919 + j * 104729}) % 1000) / 10.0 + ${t === 'w' ? 1 : 0}, 1) AS "${t}"`).join(', ')}
                   FROM range(400) AS t(i)) TO '${join(folder, 'names.csv')}' (HEADER)`);
  // NaN and the infinities in a table; in the file the same cells empty.
  const odd = (i, empty) => `CASE WHEN i % 11 = 0 THEN ${empty ? 'NULL' : "'nan'"} WHEN i % 13 = 0 THEN ${empty ? 'NULL' : "'inf'"}
                   WHEN i % 17 = 0 THEN ${empty ? 'NULL' : "'-inf'"} ELSE CAST((i * 37) % 100 AS VARCHAR) END`;
  for (const [name, empty] of [['odd', false], ['oddfile', true]]) {
    await duck.run(`COPY (SELECT ['a', 'b', 'c'][1 + i % 3] AS g, CAST(${odd(0, empty)} AS DOUBLE) AS y,
                     CAST(CASE WHEN i % 19 = 0 THEN ${empty ? 'NULL' : "'nan'"} ELSE CAST(1 + i % 4 AS VARCHAR) END AS DOUBLE) AS wt
                     FROM range(300) AS t(i)) TO '${join(folder, name + '.csv')}' (HEADER)`);
  }
  // Text keys whose collation is not their order by value.
  writeFileSync(join(folder, 'keys.csv'), 'k,y\n10,1\n2,2\n1,3\nb,4\nB,5\na,6\n10,7\n');
  pg = await startPostgres(folder);
  ch = await startClickhouse(folder);
  for (const name of ['penguins', 'cars', 'carsw', 'cloud', 'counties', 'names', 'odd', 'keys']) {
    await loadTable(duck, { pg, ch }, name, join(folder, name + '.csv'), folder);
  }
});

after(() => {
  pg?.stop();
  ch?.stop();
  rmSync(folder, { recursive: true, force: true });
});

function run(args, input) {
  const r = spawnSync(KESTGAGV, args, { encoding: 'utf8', input, maxBuffer: 1 << 28 });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

// The command a dialog hands over for a script, over the CSV's dictionary.
let runs = 0;
function command(dialog, script, csv) {
  // Fresh settings each time: a dialog remembers its last choices.
  const settings = join(folder, `settings-${runs++}.json`);
  const r = run(['run', dialog, '--data', join(folder, csv), '--settings', settings, '-e', script]);
  assert.equal(r.status, 0, r.err);
  return r.out;
}

// Cells equal, numbers within 1e-9 relative (sums in another order).
function assertSameTable(actual, expected, what) {
  const a = actual.trim().split('\n'), e = expected.trim().split('\n');
  assert.equal(a.length, e.length, `${what}: rows\n${actual}\nvs\n${expected}`);
  a.forEach((line, i) => {
    const x = line.split(','), y = e[i].split(',');
    assert.equal(x.length, y.length, `${what}: row ${i}`);
    x.forEach((cell, j) => {
      const p = Number(cell), q = Number(y[j]);
      if (cell !== '' && Number.isFinite(p) && Number.isFinite(q)) {
        assert.ok(Math.abs(p - q) <= 1e-9 * Math.max(1, Math.abs(q)), `${what}: row ${i} column ${j}: ${cell} vs ${y[j]}`);
      } else {
        assert.equal(cell, y[j], `${what}: row ${i} column ${j}`);
      }
    });
  });
}

const bar = (fn) => ['bar', `drag Species x1; drag Body_Mass__g_ y; drag Sex color; set summary ${fn}; ok`];
// Each chart, and whether the engine computes its summary (else its distinct rows come back).
const CHARTS = [
  ['penguins', 'mean bars', ...bar('MEAN'), true],
  ['penguins', 'median bars', ...bar('MEDIAN'), true],
  ['penguins', 'percentile bars', 'bar', 'drag Island x1; drag Flipper_Length__mm_ y; set summary PTILE; set arg1 10; ok', true],
  ['penguins', 'modes', 'dot', 'drag Island x1; drag Beak_Depth__mm_ y; set summary MODE; ok', true],
  ['penguins', 'spread', 'line', 'drag Species x1; drag Beak_Depth__mm_ y; set summary STDDEV; ok', true],
  ['penguins', 'skew and kurtosis', 'line', 'drag Sex x1; drag Flipper_Length__mm_ y; drag Island color; set summary KURTOSIS; ok', true],
  ['penguins', 'shares within', 'area', 'drag Island x1; drag Body_Mass__g_ y; set summary PGT; set arg1 4000; ok', true],
  ['penguins', 'boxes with outliers', 'box', 'drag Species x1; drag Beak_Length__mm_ y; drag Sex color; ok', true],
  ['penguins', 'error bars', 'error-bar', 'drag Island x1; drag Body_Mass__g_ y; ok', true],
  ['penguins', 'histogram', 'histogram', 'drag Flipper_Length__mm_ x1; page 直方图; set 正态曲线 on; ok', true],
  ['penguins', 'cumulative polygon', 'frequency-polygon', 'drag Body_Mass__g_ x1; set 累积直方图 on; ok', true],
  ['penguins', 'pie of counts', 'pie', 'drag Island slice; ok', true],
  ['cars', 'pie of sums', 'pie', 'drag Origin slice; drag Horsepower summaryvar; ok', true],
  // Numbers as categories, some missing where the measure is not.
  ['cars', 'bars by a number', 'bar', 'drag Miles_per_Gallon x1; drag Horsepower y; ok', true],
  ['cars', 'boxes by cylinders', 'box', 'drag Cylinders x1; drag Miles_per_Gallon y; ok', true],
  ['cars', 'a line of dates', 'line', 'drag Year x1; drag Weight_in_lbs y; drag Origin color; ok', true],
  ['cars', 'the median date', 'bar', 'drag Origin x1; drag Year y; set summary MEDIAN; ok', true],
  ['cars', 'boxes of dates', 'box', 'drag Origin x1; drag Year y; ok', true],
  ['cars', 'a histogram of dates', 'histogram', 'drag Year x1; ok', true],
  ['penguins', 'histograms in panels', 'histogram', 'drag Beak_Length__mm_ x1; drag Species panel; ok', true],
  ['cars', 'scatter points', 'scatter', 'drag Horsepower x1; drag Miles_per_Gallon y; drag Origin color; ok', true],
  // Fit lines from the groups' sums: as commands, the total line and one a colour.
  ['cars', 'regression lines', null, fitted('Horsepower', 'Miles_per_Gallon', 'REGRESSION LINEAR INTERVAL(95.0) = MEAN LINE = TOTAL MEFFECT'), true],
  ['cars', 'lines through the origin', null, fitted('Weight_in_lbs', 'Acceleration', 'ORIGIN LINE = MEFFECT'), true],
  ['cars', 'mean lines over dates', null, fitted('Year', 'Horsepower', 'MEAN INTERVAL(95.0) LINE = TOTAL MEFFECT'), true],
  ['cars', 'a smoother', null, fitted('Horsepower', 'Miles_per_Gallon', 'LLR EPANECHNIKOV BANDWIDTH = FAST X1MULTIPLIER = 1.00 LINE = TOTAL'), false],
];

function fitted(x, y, method) {
  return `IGRAPH /VIEWNAME='散点图' /X1 = VAR(${x}) TYPE = SCALE /Y = VAR(${y}) TYPE = SCALE /COLOR = VAR(Origin) TYPE = CATEGORICAL ` +
    `/COORDINATE = VERTICAL /FITLINE METHOD = ${method} SPIKE=OFF /CATORDER VAR(Origin) (ASCENDING VALUES OMITEMPTY) /SCATTER COINCIDENT = NONE.\n`;
}

test('every chart of penguins and cars: the same table from PostgreSQL, ClickHouse and the CSV', () => {
  for (const [table, what, dialog, script, pushed] of CHARTS) {
    const file = join(folder, 'chart.sps');
    writeFileSync(file, dialog ? command(dialog, script, table + '.csv') : script);
    const local = run(['summary', file, '--data', join(folder, table + '.csv')]);
    assert.equal(local.status, 0, `${what}: ${local.err}`);
    assert.ok(local.out.trim().split('\n').length > 2, `${what}: rows\n${local.out}`);
    for (const [engine, url] of [['PostgreSQL', pg.url], ['ClickHouse', ch.url]]) {
      const r = run(['summary', file, '--engine', url, '--table', table]);
      assert.equal(r.status, 0, `${what} in ${engine}: ${r.err}`);
      assertSameTable(r.out, local.out, `${what} in ${engine}`);
      assert.match(r.err, pushed ? new RegExp(`summarised in ${engine}`) : /distinct rows/, `${what} in ${engine}: ${r.err}`);
    }
  }
});

// The chart of `file` summarised by both engines over `table` is the one summarised over the
// CSV the table holds; the CSV's summary, for checks of its own.
function sameFromEngines(file, csv, table, what) {
  const local = run(['summary', file, '--data', join(folder, csv)]);
  assert.equal(local.status, 0, `${what}: ${local.err}`);
  for (const [engine, url] of [['PostgreSQL', pg.url], ['ClickHouse', ch.url]]) {
    const r = run(['summary', file, '--engine', url, '--table', table]);
    assert.equal(r.status, 0, `${what} in ${engine}: ${r.err}`);
    assertSameTable(r.out, local.out, `${what} in ${engine}`);
  }
  return local;
}

// Every family over columns named as the statements' own names: none is read as another.
const NAMED = [
  ['mean bars', 'bar', 'drag v x1; drag w y; drag sw color; set summary MEAN; ok'],
  ['median bars', 'bar', 'drag k x1; drag x y; drag a color; set summary MEDIAN; ok'],
  ['percentile bars', 'bar', 'drag n x1; drag y y; set summary PTILE; set arg1 10; ok'],
  ['modes', 'dot', 'drag place x1; drag lo y; set summary MODE; ok'],
  ['spread', 'line', 'drag order x1; drag hi y; set summary STDDEV; ok'],
  ['kurtosis', 'line', 'drag c x1; drag mu y; drag e color; set summary KURTOSIS; ok'],
  ['shares within', 'area', 'drag v x1; drag cum y; set summary PGT; set arg1 50; ok'],
  ['boxes', 'box', 'drag sw x1; drag k1 y; drag k color; ok'],
  ['error bars', 'error-bar', 'drag a x1; drag q1 y; ok'],
  ['histogram', 'histogram', 'drag xs x1; page 直方图; set 正态曲线 on; ok'],
  ['cumulative polygon', 'frequency-polygon', 'drag ys x1; set 累积直方图 on; ok'],
  ['pie of counts', 'pie', 'drag n slice; ok'],
  ['pie of sums', 'pie', 'drag place slice; drag ws summaryvar; ok'],
  ['bars by a number', 'bar', 'drag inside x1; drag select y; ok'],
  ['scatter', 'scatter', 'drag s x1; drag m y; drag order color; ok'],
  ['regression', null, named('x', 'y', 'REGRESSION LINEAR INTERVAL(95.0) = MEAN LINE = TOTAL MEFFECT')],
  ['regression of x', null, named('y', 'x', 'REGRESSION LINEAR LINE = MEFFECT')],
  ['through the origin', null, named('w', 'b', 'ORIGIN LINE = MEFFECT')],
  ['mean lines', null, named('lo', 'hi', 'MEAN INTERVAL(95.0) LINE = TOTAL MEFFECT')],
];

function named(x, y, method) {
  return `IGRAPH /VIEWNAME='散点图' /X1 = VAR(${x}) TYPE = SCALE /Y = VAR(${y}) TYPE = SCALE /COLOR = VAR(v) TYPE = CATEGORICAL ` +
    `/COORDINATE = VERTICAL /FITLINE METHOD = ${method} SPIKE=OFF /CATORDER VAR(v) (ASCENDING VALUES OMITEMPTY) /SCATTER COINCIDENT = NONE.\n`;
}

test('columns named as the statements\' own names: the same tables from both engines and the CSV', () => {
  for (const [what, dialog, script] of NAMED) {
    const file = join(folder, 'named.sps');
    writeFileSync(file, dialog ? command(dialog, script, 'names.csv') : script);
    sameFromEngines(file, 'names.csv', 'names', what);
  }
});

test('NaN and the infinities in a table are missing values, as empty cells in a file', () => {
  for (const [dialog, script] of [['bar', 'drag g x1; drag y y; set summary MEAN; ok'],
    ['bar', 'drag g x1; drag y y; set summary MEDIAN; ok'], ['box', 'drag g x1; drag y y; ok'],
    ['pie', 'drag g slice; drag y summaryvar; ok']]) {
    const file = join(folder, 'odd.sps');
    writeFileSync(file, command(dialog, script, 'oddfile.csv'));
    sameFromEngines(file, 'oddfile.csv', 'odd', script);
  }
  // A NaN weight leaves its case out: the weighted mean of the table is the file's over the
  // cases whose weight is a number.
  const file = join(folder, 'odd.sps');
  writeFileSync(file, command('bar', 'drag g x1; drag y y; set summary MEAN; ok', 'oddfile.csv'));
  const pgMean = run(['summary', file, '--engine', pg.url, '--table', 'odd', '--weight', 'wt']);
  const chMean = run(['summary', file, '--engine', ch.url, '--table', 'odd', '--weight', 'wt']);
  assert.equal(pgMean.status, 0, pgMean.err);
  assert.equal(chMean.status, 0, chMean.err);
  assertSameTable(chMean.out, pgMean.out, 'weighted means');
  const rows = readFileSync(join(folder, 'oddfile.csv'), 'utf8').trim().split('\n').slice(1).map((l) => l.split(','));
  for (const line of pgMean.out.trim().split('\n').slice(1)) {
    const [g, mean] = line.split(',');
    const kept = rows.filter(([k, y, w]) => k === g && y !== '' && w !== '');
    const expected = kept.reduce((s, [, y, w]) => s + Number(y) * Number(w), 0) / kept.reduce((s, [, , w]) => s + Number(w), 0);
    assert.ok(Math.abs(Number(mean) - expected) < 1e-9 * Math.abs(expected), `${g}: ${mean} vs ${expected}`);
  }
});

test('text keys come back in the order of their values, as from the file, not the engine\'s collation', () => {
  const file = join(folder, 'keys.sps');
  for (const [dialog, script] of [['bar', 'drag k x1; drag y y; set summary MEDIAN; ok'], ['pie', 'drag k slice; ok']]) {
    writeFileSync(file, command(dialog, script, 'keys.csv'));
    const local = sameFromEngines(file, 'keys.csv', 'keys', script);
    assert.deepEqual(local.out.trim().split('\n').map((l) => l.split(',')[0]), ['k', '1', '2', '10', 'B', 'a', 'b']);
  }
});

test('booleans, char(n), enums and fixed strings are categories, written as the file writes them', async () => {
  pg.psql(`CREATE TABLE typed (flag boolean, code char(5), y double precision);
           INSERT INTO typed VALUES (true, 'ab', 1), (false, 'cd', 2), (true, 'ab', 3), (false, 'ef', 4)`);
  await ch.query(0, "CREATE TABLE typed (flag Enum8('false' = 0, 'true' = 1), code FixedString(5), y Float64) ENGINE = MergeTree() ORDER BY tuple()");
  await ch.query(0, "INSERT INTO typed VALUES ('true', 'ab', 1), ('false', 'cd', 2), ('true', 'ab', 3), ('false', 'ef', 4)");
  writeFileSync(join(folder, 'typed.csv'), 'flag,code,y\ntrue,ab,1\nfalse,cd,2\ntrue,ab,3\nfalse,ef,4\n');
  const file = join(folder, 'typed.sps');
  for (const key of ['flag', 'code']) {
    writeFileSync(file, command('bar', `drag ${key} x1; drag y y; set summary MEDIAN; ok`, 'typed.csv'));
    sameFromEngines(file, 'typed.csv', 'typed', key);
  }
});

test('the statements printed for PostgreSQL and ClickHouse, run there, give the same tables', async () => {
  const unquote = (text) => text.trim().split('\n').map((l) => l.split(',').map((c) => c.replace(/^"(.*)"$/, '$1')).join(',')).join('\n');
  // Of the fit lines, one statement (the total line is a second).
  const printed = CHARTS.filter(([table, , dialog, script, pushed]) => pushed && (table === 'penguins' || (!dialog && !script.includes('TOTAL'))) &&
    !['error-bar', 'histogram', 'frequency-polygon'].includes(dialog));  // printed: mean, SD and N; bins need two statements
  for (const [table, what, dialog, script] of printed) {
    const file = join(folder, 'printed.sps');
    writeFileSync(file, dialog ? command(dialog, script, table + '.csv') : script);
    const local = run(['summary', file, '--data', join(folder, table + '.csv')]).out;
    for (const [dialect, url] of [['postgresql', pg.url], ['clickhouse', ch.url]]) {
      const sql = run(['render', file, '--sql', '--dialect', dialect, '--engine', url, '--table', table]);
      assert.equal(sql.status, 0, sql.err);
      const answer = dialect === 'postgresql'
        ? execFileSync('psql', ['-h', pg.socketDir, '-U', 'kest', '-d', 'postgres', '--csv', '-c', sql.out], { encoding: 'utf8' })
        : await ch.query(0, sql.out.replace(/;\s*$/, '') + '\nFORMAT CSVWithNames');
      assertSameTable(unquote(answer), local, `${what}, printed for ${dialect}`);
    }
  }
});

// Numbers within 1e-9 relative, the rest equal: sums in another order.
function assertNear(actual, expected, path = '') {
  if (typeof expected === 'number' && typeof actual === 'number') {
    assert.ok(Math.abs(actual - expected) <= 1e-9 * Math.max(1, Math.abs(expected)), `${path}: ${actual} vs ${expected}`);
  } else if (expected && typeof expected === 'object') {
    assert.equal(typeof actual, 'object', path);
    assert.deepEqual(Object.keys(actual ?? {}).sort(), Object.keys(expected).sort(), path);
    for (const k of Object.keys(expected)) assertNear(actual[k], expected[k], `${path}.${k}`);
  } else {
    assert.equal(actual, expected, path);
  }
}

test('a scatter of more points than are drawn one by one: density bins and fit lines computed in the engine', () => {
  const scatters = [
    ['regression lines by group', 'x', 'y', '/FITLINE METHOD = REGRESSION LINEAR INTERVAL(95.0) = MEAN INDIVIDUAL LINE = TOTAL MEFFECT SPIKE=OFF '],
    ['dates along x, a mean line', 'day', 'y', '/FITLINE METHOD = MEAN INTERVAL(95.0) LINE = TOTAL SPIKE=OFF '],
    ['no line', 'x', 'y', ''],
    // The smoother's kernel sums at each point of each group's grid.
    ['smoothers by group', 'x', 'y', '/FITLINE METHOD = LLR NORMAL BANDWIDTH = FAST X1MULTIPLIER = 0.50 LINE = TOTAL MEFFECT SPIKE=OFF '],
    ['a smoother over dates', 'day', 'y', '/FITLINE METHOD = LLR EPANECHNIKOV BANDWIDTH = FAST X1MULTIPLIER = 1.00 LINE = TOTAL SPIKE=OFF '],
  ];
  for (const [what, x, y, fit] of scatters) {
    const file = join(folder, 'cloud.sps');
    writeFileSync(file, `IGRAPH /VIEWNAME='散点图' /X1 = VAR(${x}) TYPE = SCALE /Y = VAR(${y}) TYPE = SCALE /COLOR = VAR(g) TYPE = CATEGORICAL ` +
      `/COORDINATE = VERTICAL ${fit}/CATORDER VAR(g) (ASCENDING VALUES OMITEMPTY) /SCATTER COINCIDENT = NONE.\n`);
    const local = run(['render', file, '--data', join(folder, 'cloud.csv')]);
    assert.equal(local.status, 0, local.err);
    assert.match(local.err, /30000 points are drawn as binned density/);
    const expected = JSON.parse(local.out);
    const marks = expected.data.values;
    assert.ok(marks.some((r) => r.part === 'density') && (fit === '' || marks.some((r) => r.part === 'fit')), what);
    for (const [engine, url] of [['PostgreSQL', pg.url], ['ClickHouse', ch.url]]) {
      const drawn = run(['render', file, '--engine', url, '--table', 'cloud']);
      assert.equal(drawn.status, 0, `${what} in ${engine}: ${drawn.err}`);
      assert.match(drawn.err, new RegExp(`summarised in ${engine}, \\d+ rows \\((\\d+) bytes\\) sent back \\(30000 points, drawn as their density\\)`));
      // The bins came back, not the cases (1.1 MB as CSV).
      const bytes = Number(drawn.err.match(/\((\d+) bytes\)/)[1]);
      assert.ok(bytes < 200000, `${what} in ${engine}: ${bytes} bytes`);
      const spec = JSON.parse(drawn.out);
      assertNear(spec.data, expected.data, `${what} in ${engine}`);
      assert.deepEqual(spec.layer, expected.layer);
    }
  }
  // Groups in order of their counts, found from the cases: the rows come back, drawn alike.
  const ordered = join(folder, 'cloud-ordered.sps');
  writeFileSync(ordered, `IGRAPH /VIEWNAME='散点图' /X1 = VAR(x) TYPE = SCALE /Y = VAR(y) TYPE = SCALE /COLOR = VAR(g) TYPE = CATEGORICAL ` +
    `/COORDINATE = VERTICAL /CATORDER VAR(g) (DESCENDING COUNTS OMITEMPTY) /SCATTER COINCIDENT = NONE.\n`);
  const byCount = run(['render', ordered, '--engine', pg.url, '--table', 'cloud']);
  assert.equal(byCount.status, 0, byCount.err);
  assert.match(byCount.err, /distinct rows .* \(an order other than by values/);
  assertNear(JSON.parse(byCount.out).data, JSON.parse(run(['render', ordered, '--data', join(folder, 'cloud.csv')]).out).data, 'ordered by count');

  // Few points come back as rows, drawn one by one as from the file.
  const file = join(folder, 'few.sps');
  writeFileSync(file, command('scatter', 'drag Horsepower x1; drag Miles_per_Gallon y; drag Origin color; ok', 'cars.csv'));
  const local = JSON.parse(run(['render', file, '--data', join(folder, 'cars.csv')]).out);
  const drawn = run(['render', file, '--engine', ch.url, '--table', 'cars']);
  assert.match(drawn.err, /distinct rows .* \(points few enough to draw one by one\)/);
  // The same points (the rows come back in the engine's order).
  const sorted = (values) => values.map((v) => JSON.stringify(v)).sort();
  assert.deepEqual(sorted(JSON.parse(drawn.out).data.values), sorted(local.data.values));
  assert.equal(local.data.values.filter((v) => v.part === 'point').length, 392);
});

// Two maps alike: the same shapes, the values within 1e-9.
function assertSameMap(actual, expected, what) {
  const { geography: shapes, ...values } = actual.datasets ?? {};
  const { geography: shapesExpected, ...valuesExpected } = expected.datasets ?? {};
  assert.ok(JSON.stringify(shapes) === JSON.stringify(shapesExpected), `${what}: the shapes`);
  assertNear({ ...actual, datasets: values }, { ...expected, datasets: valuesExpected }, what);
}

test('maps bound by a key: each place\'s statistic computed in the engine, drawn as from the file', async () => {
  const duck = await (await DuckDBInstance.create(':memory:')).connect();
  const medians = (await duck.runAndReadAll(`SELECT CAST(state AS VARCHAR), median(rate) FROM read_csv_auto('${join(folder, 'counties.csv')}') GROUP BY state`)).getRows();
  const maps = [
    // A value a county, keyed by number.
    ['counties by number', 'id', 'Counties', 'ROVMAP=VAR(rate) SUM=(MEAN) NUMRANGES = 5 DISTRIBUTION = EQCOUNT ALLOWEMPTY = NO'],
    // Many counties a state: the median of each state's, keyed by a text code.
    ['states by code', 'st', 'States', 'ROVMAP=VAR(rate) SUM=(MEDIAN) NUMRANGES = 4 DISTRIBUTION = EQSIZE ALLOWEMPTY = NO'],
    ['states by number', 'state', 'States', 'SYMBOLMAP=VAR(rate) SUM=(PTILE(90))'],
    ['a count of counties', 'state', 'States', 'IVMAP SUM=(N)'],
    // Several variables, a statement each; a pie's slices by a category.
    ['bars of two variables', 'state', 'States', 'BARMAP= VAR(rate) VAR(id) SUM=(MAX) HEIGHT=0.5 INDSCALE=YES'],
    ['pies by band', 'st', 'States', 'PIEMAP= VAR(rate) BY VAR(band) SUM=(SUM) DIAMETER = 1.5 GRADUATED = YES'],
  ];
  for (const [what, key, layer, theme] of maps) {
    const file = join(folder, 'map.sps');
    writeFileSync(file, `MAPS  /GVAR = VAR(${key}) /GSET = 'United States' LAYER='${layer}' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /${theme} LEGENDTITLE = (Default).\n`);
    const local = run(['render', file, '--data', join(folder, 'counties.csv')]);
    assert.equal(local.status, 0, `${what}: ${local.err}`);
    const expected = JSON.parse(local.out);
    for (const [engine, url] of [['PostgreSQL', pg.url], ['ClickHouse', ch.url]]) {
      const drawn = run(['render', file, '--engine', url, '--table', 'counties']);
      assert.equal(drawn.status, 0, `${what} in ${engine}: ${drawn.err}`);
      assert.match(drawn.err, new RegExp(`summarised in ${engine} by place, \\d+ rows \\(\\d+ bytes\\) sent back`), drawn.err);
      assertSameMap(JSON.parse(drawn.out), expected, `${what} in ${engine}`);
      // The same notes: what matched no feature, the ranges drawn.
      const notes = (t) => t.split('\n').filter((l) => l.startsWith('note: ') && !/summarised|no --data/.test(l));
      assert.deepEqual(notes(drawn.err), notes(local.err));
    }
  }
  // Printed for an engine, each place named: the median of each state's counties, against
  // DuckDB's over the CSV, by the states' names in the atlas.
  writeFileSync(join(folder, 'printed-map.sps'), `MAPS  /GVAR = VAR(st) /GSET = 'United States' LAYER='States' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /ROVMAP=VAR(rate) SUM=(MEDIAN) NUMRANGES = 4 DISTRIBUTION = EQSIZE ALLOWEMPTY = NO LEGENDTITLE = (Default).\n`);
  const atlas = JSON.parse(readFileSync(new URL('../../render/vega/node_modules/us-atlas/states-10m.json', import.meta.url), 'utf8'));
  const nameOf = new Map(atlas.objects.states.geometries.map((g) => [g.id, g.properties.name]));
  for (const [dialect, url] of [['postgresql', pg.url], ['clickhouse', ch.url]]) {
    const sql = run(['render', join(folder, 'printed-map.sps'), '--sql', '--dialect', dialect, '--engine', url, '--table', 'counties']);
    assert.equal(sql.status, 0, sql.err);
    const answer = dialect === 'postgresql'
      ? execFileSync('psql', ['-h', pg.socketDir, '-U', 'kest', '-d', 'postgres', '--csv', '-c', sql.out], { encoding: 'utf8' })
      : await ch.query(0, sql.out.replace(/;\s*$/, '') + '\nFORMAT CSVWithNames');
    const got = new Map(answer.trim().split('\n').slice(1).map((l) => { const c = l.split(','); return [c[0].replace(/"/g, ''), Number(c[1])]; }));
    let compared = 0;
    for (const [st, median] of medians) {
      const name = nameOf.get(st.padStart(2, '0'));
      if (!name) continue;
      assert.ok(Math.abs(got.get(name) - median) <= 1e-9, `${dialect}: ${name}: ${got.get(name)} vs ${median}`);
      compared++;
    }
    assert.equal(compared, got.size, `${dialect}: every place printed is a state of the atlas`);
    assert.ok(compared >= 50, answer);
  }

  // A theme without an SQL form here (a categorical variable's individual values): the rows.
  const file = join(folder, 'map.sps');
  writeFileSync(file, `MAPS  /GVAR = VAR(state) /GSET = 'United States' LAYER='States' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /IVMAP=VAR(st) SUM=(MODE) LEGENDTITLE = (Default).\n`);
  const rows = run(['render', file, '--engine', pg.url, '--table', 'counties']);
  assert.equal(rows.status, 0, rows.err);
  assert.doesNotMatch(rows.err, /by place/);
  assert.match(rows.out, /"range":"06"/);
});

test('weight and filter columns count as a dictionary\'s do', () => {
  const dict = { variables: [], weight: 'wt', filter: 'keep', cases: 'carsw.csv' };
  const header = execFileSync('head', ['-1', join(folder, 'carsw.csv')], { encoding: 'utf8' }).trim().split(',');
  dict.variables = header.map((name) => ({ name, level: ['Name', 'Origin', 'Year'].includes(name) ? 'categorical' : 'scale' }));
  dict.variables.find((v) => v.name === 'Year').level = 'scale';
  dict.variables.find((v) => v.name === 'Year').format = 'DATE10';
  writeFileSync(join(folder, 'carsw.json'), JSON.stringify(dict));
  for (const [dialog, script] of [bar('MEDIAN').map((s) => s.replace('Species', 'Origin').replace('Body_Mass__g_', 'Horsepower').replace('drag Sex color; ', '')),
    ['box', 'drag Origin x1; drag Acceleration y; ok'], ['pie', 'drag Cylinders slice; ok']]) {
    const file = join(folder, 'weighted.sps');
    writeFileSync(file, command(dialog, script, 'carsw.csv'));
    const local = run(['summary', file, '--data', join(folder, 'carsw.json')]);
    assert.equal(local.status, 0, `${script}: ${local.err}`);
    for (const url of [pg.url, ch.url]) {
      const r = run(['summary', file, '--engine', url, '--table', 'carsw', '--weight', 'wt', '--filter', 'keep']);
      assert.equal(r.status, 0, r.err);
      assertSameTable(r.out, local.out, `${dialog} weighted`);
    }
    // The weights change the answer: the check above is not of an unweighted table.
    const plain = run(['summary', file, '--engine', pg.url, '--table', 'carsw']);
    assert.notEqual(plain.out, local.out);
  }
});

test('--approximate: ClickHouse\'s own quantile, said so; PostgreSQL and weighted cases exact, said so', () => {
  const file = join(folder, 'approximate.sps');
  // The 10th percentile, where the engine's definition and ours part.
  writeFileSync(file, command('bar', 'drag Island x1; drag Flipper_Length__mm_ y; set summary PTILE; set arg1 10; ok', 'penguins.csv'));
  const local = run(['summary', file, '--data', join(folder, 'penguins.csv')]);
  const approx = run(['summary', file, '--engine', ch.url, '--table', 'penguins', '--approximate']);
  assert.equal(approx.status, 0, approx.err);
  assert.match(approx.err, /PTILE\(10\) approximate, by ClickHouse's quantile/);
  // Near the exact values, and not all of them equal to them: the engine's own definition.
  const rows = (t) => t.trim().split('\n').slice(1).map((l) => l.split(','));
  const exact = rows(local.out), near = rows(approx.out);
  assert.equal(near.length, exact.length);
  near.forEach((row, i) => {
    const a = Number(row.at(-1)), b = Number(exact[i].at(-1));
    assert.ok(Math.abs(a - b) <= 0.05 * b, `${row} against ${exact[i]}`);
  });
  assert.notEqual(approx.out, local.out);
  const pgRun = run(['summary', file, '--engine', pg.url, '--table', 'penguins', '--approximate']);
  assert.equal(pgRun.status, 0, pgRun.err);
  assert.match(pgRun.err, /PTILE\(10\) computed exactly: PostgreSQL has no approximate percentile/);
  assertSameTable(pgRun.out, local.out, 'PostgreSQL asked to approximate');
  const carsFile = join(folder, 'approximate-weighted.sps');
  const [dialog, script] = bar('MEDIAN').map((t) => t.replace('Species', 'Origin').replace('Body_Mass__g_', 'Horsepower').replace('drag Sex color; ', ''));
  writeFileSync(carsFile, command(dialog, script, 'carsw.csv'));
  const weighted = run(['summary', carsFile, '--engine', ch.url, '--table', 'carsw', '--weight', 'wt', '--approximate']);
  assert.equal(weighted.status, 0, weighted.err);
  assert.match(weighted.err, /MEDIAN computed exactly: the approximate percentiles of engines take no weights/);
  assert.equal(run(['summary', file, '--data', join(folder, 'penguins.csv'), '--approximate']).status, 2);
});

test('a dialog opens over a table\'s columns, and render draws from the engine', () => {
  const r = run(['run', 'bar', '--engine', pg.url, '--table', 'penguins', '--settings', join(folder, 'run.json'), '-e', 'drag Species x1; drag Body_Mass__g_ y; ok']);
  assert.equal(r.status, 0, r.err);
  assert.match(r.out, /\/X1 = VAR\(Species\) TYPE = CATEGORICAL \/Y = VAR\(Body_Mass__g_\) TYPE = SCALE/);
  const file = join(folder, 'render.sps');
  writeFileSync(file, r.out);
  const local = JSON.parse(run(['render', file, '--data', join(folder, 'penguins.csv')]).out);
  for (const url of [pg.url, ch.url]) {
    const drawn = run(['render', file, '--engine', url, '--table', 'penguins']);
    assert.equal(drawn.status, 0, drawn.err);
    assert.deepEqual(JSON.parse(drawn.out).datasets, local.datasets);
  }
});

// A `serve` over an engine's table, and its HTTP interface; `stop` ends it.
async function serveEngine(url, table) {
  const srv = spawn(KESTGAGV, ['serve', '--port', '0', '--engine', url, '--table', table,
    '--settings', join(folder, `serve-${table}.json`)], { stdio: ['ignore', 'pipe', 'pipe'] });
  const base = await new Promise((resolve, reject) => {
    let out = '';
    srv.stdout.on('data', (d) => { out += d; const m = out.match(/(http:\/\/127\.0\.0\.1:\d+)/); if (m) resolve(m[1]); });
    srv.on('exit', () => reject(new Error('serve ended')));
  });
  const api = async (method, path, body) => {
    const res = await fetch(base + path, { method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
    return { status: res.status, json: await res.json() };
  };
  return { api, stop: () => srv.kill() };
}

test('serve --engine draws a map live, as render draws it from the file', async () => {
  const { api, stop } = await serveEngine(pg.url, 'counties');
  try {
    const sheet = await api('POST', '/api/sheets', { dialog: 'map-range' });
    assert.equal(sheet.status, 201);
    const acted = await api('POST', `/api/sheets/${sheet.json.id}/actions`,
      { script: 'set Geoset "United States"\ndrag st geo\ndrag rate 全距' });
    assert.equal(acted.status, 200, JSON.stringify(acted.json));
    const state = (await api('GET', `/api/sheets/${sheet.json.id}`)).json;
    assert.ok(state.chart.spec, JSON.stringify(state.chart));
    const file = join(folder, 'live-map.sps');
    writeFileSync(file, state.preview.text);
    const local = JSON.parse(run(['render', file, '--data', join(folder, 'counties.csv')]).out);
    assertNear(state.chart.spec.layer, local.layer, 'the live map');
  } finally {
    stop();
  }
});

test('serve --engine draws live over the table, only the chart\'s columns fetched', async () => {
  const { api, stop } = await serveEngine(ch.url, 'penguins');
  try {
    const dataset = await api('GET', '/api/dataset');
    assert.equal(dataset.json.name, 'penguins');
    assert.equal(dataset.json.variables, 7);
    const sheet = await api('POST', '/api/sheets', { dialog: 'box' });
    assert.equal(sheet.status, 201);
    const acted = await api('POST', `/api/sheets/${sheet.json.id}/actions`, { script: 'drag Species x1\ndrag Body_Mass__g_ y' });
    assert.equal(acted.status, 200, JSON.stringify(acted.json));
    const state = (await api('GET', `/api/sheets/${sheet.json.id}`)).json;
    assert.ok(state.chart.spec, JSON.stringify(state.chart));
    // The same chart as render draws from the CSV.
    const file = join(folder, 'live.sps');
    writeFileSync(file, state.preview.text);
    const local = JSON.parse(run(['render', file, '--data', join(folder, 'penguins.csv')]).out);
    assert.deepEqual(state.chart.spec.datasets, local.datasets);
  } finally {
    stop();
  }
});

test('refusals: exit 2 with the engine\'s reason and the statement, never the password', () => {
  const file = join(folder, 'chart.sps');
  writeFileSync(file, command('bar', 'drag Species x1; drag Body_Mass__g_ y; ok', 'penguins.csv'));
  const cases = [
    [['--engine', pg.url, '--table', 'nosuch'], /nosuch: no such table/],
    [['--engine', ch.url, '--table', 'nosuch'], /nosuch: .*(doesn't exist|does not exist)/],
    [['--engine', ch.url.replace(encodeURIComponent(CH_PASSWORD), 'wrong'), '--table', 'penguins'], /password/i],
    // A password as typed, with "/" and "?" in it: never shown.
    [['--engine', ch.url.replace(encodeURIComponent(CH_PASSWORD), 'wr/ong?pw'), '--table', 'penguins'], /password/i],
    [['--engine', pg.url, '--table', 'penguins', '--weight', 'nope'], /--weight "nope" names no column/],
    [['--engine', 'mysql://x/y', '--table', 't'], /an engine is postgresql/],
    [['--engine', pg.url], /--engine needs --table/],
    [['--table', 'penguins'], /--table, --weight and --filter go with --engine/],
  ];
  for (const [args, reason] of cases) {
    const r = run(['summary', file, ...args]);
    assert.equal(r.status, 2, `${args.join(' ')}: ${r.err}`);
    assert.match(r.err, reason);
    assert.ok(!r.err.includes(CH_PASSWORD) && !r.err.includes(encodeURIComponent(CH_PASSWORD)), r.err);
    assert.ok(!r.err.includes('ong?pw'), r.err);
  }
  // ClickHouse's password from the environment, kept off the command line.
  const bare = ch.url.replace(`:${encodeURIComponent(CH_PASSWORD)}@`, '@');
  assert.notEqual(bare, ch.url);
  const fromEnv = spawnSync(KESTGAGV, ['summary', file, '--engine', bare, '--table', 'penguins'],
    { encoding: 'utf8', env: { ...process.env, KESTGAGV_CLICKHOUSE_PASSWORD: CH_PASSWORD } });
  assert.equal(fromEnv.status, 0, fromEnv.stderr);
  assert.equal(run(['summary', file, '--engine', bare, '--table', 'penguins']).status, 2);
  // The file's order is no order of an engine's rows.
  writeFileSync(join(folder, 'first.sps'), command(...bar('FIRST'), 'penguins.csv'));
  const first = run(['summary', join(folder, 'first.sps'), '--engine', pg.url, '--table', 'penguins']);
  assert.equal(first.status, 2);
  assert.match(first.err, /FIRST needs the cases in an order/);
  // A statement the engine refuses: its reason, and the statement.
  pg.psql(`CREATE VIEW broken AS SELECT "Species", "Body Mass (g)" / (CASE WHEN "Species" = 'Gentoo' THEN 0 ELSE 1 END) AS "Body Mass (g)" FROM penguins`);
  const r = run(['summary', file, '--engine', pg.url, '--table', 'broken']);
  assert.equal(r.status, 2);
  assert.match(r.err, /PostgreSQL refused: ERROR: +division by zero\nthe statement:\nSELECT kq_k1 AS "Species", "MEAN"\nFROM \(SELECT kq_k1, v AS "MEAN"\nFROM \(SELECT kq_k1, sum\(w\) AS sw, sum\(w \* y\) \/ sum\(w\) AS v\n/);
});

test('a server killed mid-query ends the summary with exit 2 and the reason, not a hang', async () => {
  // A view slow enough to be killed under: each row waits 10 ms.
  pg.psql(`CREATE VIEW slow AS SELECT * FROM penguins WHERE pg_sleep(0.01) IS NOT NULL`);
  const file = join(folder, 'chart.sps');
  writeFileSync(file, command('bar', 'drag Species x1; drag Body_Mass__g_ y; ok', 'penguins.csv'));
  const started = Date.now();
  const child = spawn(KESTGAGV, ['summary', file, '--engine', pg.url, '--table', 'slow']);
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const status = new Promise((resolve) => child.on('exit', resolve));
  await new Promise((r) => setTimeout(r, 1000));
  pg.stop();
  assert.equal(await status, 2, err);
  assert.match(err, /PostgreSQL refused: .*(terminat|closed the connection)/s);
  assert.ok(Date.now() - started < 10000);
  // A shard gone: the Distributed table's query fails with the reason.
  ch.procs[1].kill('SIGKILL');
  await new Promise((r) => setTimeout(r, 300));
  const r = run(['summary', file, '--engine', ch.url, '--table', 'penguins']);
  assert.equal(r.status, 2);
  assert.match(r.err, /ClickHouse refused: .*(Connection refused|connect)/is);
});
