// Every chart held against its own numbers by the picture oracle (oracle.mjs): the faults once
// seen, each a case; every dialog's demo chart; and the commands the random-action tester
// writes over the bundled sample and public data of npm's vega-datasets.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { judge } from './oracle.mjs';
import { commands, datasets, dataArgs, kDialogs } from './corpus.mjs';

const kestgagv = process.env.KESTGAGV;

// The faults seen on public data, each drawn as its numbers say now.
const kFaults = [
  ['a fit line in each panel, none in an "undefined" one', 'movies.json',
    "IGRAPH /VIEWNAME='散点图' /X1 = VAR(IMDB_Rating) TYPE = SCALE /Y = VAR(Running_Time_min) TYPE = SCALE /PANEL = VAR(Source) /COORDINATE = VERTICAL /FITLINE METHOD = REGRESSION LINEAR LINE = TOTAL SPIKE=OFF /SCATTER COINCIDENT = NONE."],
  ['pie labels on their own slices when thin slices carry none', 'gapminder.json',
    "IGRAPH /VIEWNAME='简单饼图' /SUMMARYVAR = VAR(pop) /COLOR = VAR(country) TYPE = CATEGORICAL /CATORDER VAR(country) (ASCENDING VALUES OMITEMPTY) /PIE KEY = ON(SUM) START 90 CW SLICE = OUTSIDE PCT."],
  ['clustered bars a band of 14 px each, 7 ratings by 12 genres', 'movies.json',
    "IGRAPH /VIEWNAME='条形图' /X1 = VAR(MPAA_Rating) TYPE = CATEGORICAL /Y = VAR(IMDB_Rating) TYPE = SCALE /COLOR = VAR(Major_Genre) TYPE = CATEGORICAL CLUSTER /COORDINATE = VERTICAL /BAR(MEAN) KEY=ON SHAPE = RECTANGLE BASELINE = AUTO."],
  ['clustered boxes and error bars side by side', 'movies.json',
    "IGRAPH /VIEWNAME='箱图' /X1 = VAR(MPAA_Rating) TYPE = CATEGORICAL /Y = VAR(IMDB_Rating) TYPE = SCALE /COLOR = VAR(Major_Genre) TYPE = CATEGORICAL /COORDINATE = VERTICAL /BOX OUTLIERS = ON EXTREME = ON MEDIAN = ON WHISKER = T."],
  ['a stacked bar\'s clusters side by side', null,
    "IGRAPH /X = VAR(region) TYPE = CATEGORICAL /Y = VAR(sales) TYPE = SCALE /COORDINATE = VERTICAL /COLOR = VAR(product) /CATORDER VAR(channel) (ASCENDING VALUES OMITEMPTY) /STACKBAR (SUM) /CLUSTER VAR(channel) OUTSIDE LABEL."],
  ['a combined set over dates keeps its time axis and its typed labels', 'co2-concentration.csv',
    "IGRAPH /VIEWNAME='线图' /X1 = VAR(Date) TYPE = SCALE /Y = VAR(value_set1) TYPE = SCALE /COORDINATE = VERTICAL /COMBINE  GROUP=VAR(value_set1) TYPE=SCALE 'ppm' RESPONSE=VAR(category_set1) TYPE=CATEGORICAL 'series' VAR(adjusted_CO2) 'adjusted CO2' VAR(CO2) 'CO2' /LINE(MEAN) KEY=ON STYLE = LINE DROPLINE = OFF INTERPOLATE = STRAIGHT BREAK = MISSING."],
  ['a line group of one point draws that point', 'movies.json',
    "IGRAPH /VIEWNAME='面积图' /X1 = VAR(MPAA_Rating) TYPE = CATEGORICAL /Y = VAR(Production_Budget) TYPE = SCALE /COLOR = VAR(Source) TYPE = CATEGORICAL CLUSTER /COORDINATE = VERTICAL /AREA(MEAN) KEY=ON."],
  ['value labels and error bars inside the axes', 'movies.json',
    "IGRAPH /VIEWNAME='条形图' /X1 = VAR(MPAA_Rating) TYPE = CATEGORICAL /Y = VAR(IMDB_Rating) TYPE = SCALE /COORDINATE = VERTICAL /BAR(MEAN) KEY=ON LABEL INSIDE VAL SHAPE = RECTANGLE BASELINE = AUTO /ERRORBAR CI(95.0) DIRECTION = BOTH CAPWIDTH (45) CAPSTYLE = T."],
  ['twelve series in twelve colours', 'movies.json',
    "IGRAPH /VIEWNAME='线图' /X1 = VAR(MPAA_Rating) TYPE = CATEGORICAL /Y = VAR(IMDB_Rating) TYPE = SCALE /COLOR = VAR(Major_Genre) TYPE = CATEGORICAL /LINE(MEAN) KEY=ON STYLE = LINE INTERPOLATE = STRAIGHT BREAK = MISSING."],
  ['a plotted pie at each X1 and Y: 6 sites by 2 years', 'barley.json',
    "IGRAPH /VIEWNAME='绘制饼图' /SUMMARYVAR = VAR(yield) /COLOR = VAR(variety) TYPE = CATEGORICAL /X1 = VAR(site) TYPE = CATEGORICAL /Y = VAR(year) TYPE = SCALE /COORDINATE = VERTICAL /PIE KEY = ON(SUM) START 90 CW."],
  ['a pie of negative and positive values draws the positive as shares', 'weather.csv',
    "IGRAPH /VIEWNAME='简单饼图' /SUMMARYVAR = VAR(temp_max) /COLOR = VAR(weather) TYPE = CATEGORICAL /PIE KEY = ON(MINIMUM) START 90 CW SLICE = OUTSIDE PCT."],
  ['a numeric colour on bars', 'gapminder.json',
    "IGRAPH /VIEWNAME='条形图' /X1 = VAR(cluster) TYPE = SCALE /Y = VAR(life_expect) TYPE = SCALE /COLOR = VAR(year) TYPE = SCALE /COORDINATE = VERTICAL /BAR(MEAN) KEY=ON SHAPE = RECTANGLE BASELINE = AUTO."],
  ['144 numeric years on X1', 'global-temp.csv',
    "IGRAPH /VIEWNAME='线图' /X1 = VAR(year) TYPE = SCALE /Y = VAR(temp) TYPE = SCALE /COORDINATE = VERTICAL /LINE(MEAN) KEY=ON STYLE = LINE DROPLINE = OFF INTERPOLATE = STRAIGHT BREAK = MISSING."],
  ['captions and notes in the language of the page', null,
    "IGRAPH /VIEWNAME='误差条形图' /X1 = VAR(dept) TYPE = CATEGORICAL /Y = VAR(salary) TYPE = SCALE /ERRORBAR CI(95.0) DIRECTION = BOTH CAPSTYLE = T."],
  ['a cumulative histogram titled in one language', null,
    "IGRAPH /VIEWNAME='直方图' /X1 = VAR(age) TYPE = SCALE /Y = $count /COORDINATE = VERTICAL /Histogram CUM SHAPE = HISTOGRAM CURVE = OFF X1INTERVAL AUTO X1START = 0."],
  ['a line\'s value axis fitted to its values', 'co2-concentration.csv',
    "IGRAPH /VIEWNAME='线图' /X1 = VAR(Date) TYPE = SCALE /Y = VAR(CO2) TYPE = SCALE /COORDINATE = VERTICAL /LINE(MEAN) KEY=ON STYLE = LINE DROPLINE = OFF LINELABEL CAT INTERPOLATE = STRAIGHT BREAK = MISSING."],
];

function report(verdict) {
  return verdict.judged ? verdict.faults.join('\n') : `not judged: ${verdict.why}`;
}

test('each fault once seen is drawn as its numbers say', async () => {
  const failed = [];
  for (const [what, file, command] of kFaults) {
    const verdict = await judge(kestgagv, command, file ? ['--data', join(datasets, file)] : []);
    if (!verdict.judged || verdict.faults.length) failed.push(`${what}:\n  ${report(verdict).replaceAll('\n', '\n  ')}`);
  }
  assert.deepEqual(failed, []);
});

test('every dialog\'s demo chart is drawn as its numbers say', async (t) => {
  const r = spawnSync(kestgagv, ['demo', '--settings', ''], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const charts = r.stdout.split('\n').filter((l) => /^[a-z0-9-]+: IGRAPH /.test(l));
  assert.equal(charts.length, 17);
  const failed = [];
  for (const line of charts) {
    const verdict = await judge(kestgagv, line.slice(line.indexOf(': ') + 2));
    if (!verdict.judged || verdict.faults.length) failed.push(`${line.slice(0, line.indexOf(':'))}: ${report(verdict)}`);
  }
  assert.deepEqual(failed, []);
  t.diagnostic(`${charts.length} demo charts judged`);
});

// The random-action tester's commands: at least 500, over every chart dialog and five data
// sets. A chart the oracle cannot judge (one refused with its reason) is counted and named.
test('the random-action tester\'s charts are drawn as their numbers say', async (t) => {
  const list = await commands(kestgagv, { seed: 47, count: 520 });
  assert.ok(list.length >= 500, `only ${list.length} commands`);
  assert.deepEqual(new Set(list.map((c) => c.dialog)), new Set(kDialogs));
  assert.ok(new Set(list.map((c) => c.data.name)).size >= 5);
  const failed = [];
  const unjudged = [];
  for (const c of list) {
    const verdict = await judge(kestgagv, c.command, dataArgs(c.data));
    if (!verdict.judged) unjudged.push(`${c.dialog} over ${c.data.name}: ${verdict.why}`);
    else if (verdict.faults.length) failed.push(`${c.dialog} over ${c.data.name} (${c.script}):\n  ${c.command}\n  ${verdict.faults.join('\n  ')}`);
  }
  for (const u of unjudged) t.diagnostic(`not judged: ${u}`);
  t.diagnostic(`${list.length - failed.length - unjudged.length} of ${list.length} judged sound, ${unjudged.length} not judged`);
  // Most are drawn: a refusal is for a chart no person could read (500 categories, 100 panels).
  assert.ok(unjudged.length <= list.length / 10, `${unjudged.length} not judged`);
  assert.deepEqual(failed, []);
});

