// Charts over real dates (npm's vega-datasets), read back from what Vega draws: a point for
// each date on a time axis, labels that stand apart, date bins on the calendar.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as vl from 'vega-lite';
import * as vega from 'vega';

const here = dirname(fileURLToPath(import.meta.url));
const datasets = join(here, 'node_modules', 'vega-datasets', 'data');

// The chart of a command over a file, drawn by Vega: its view, every mark item by type, the
// visible axis labels, and what Vega-Lite warned of.
async function draw(file, command) {
  const r = spawnSync(process.env.KESTGAGV, ['render', '-', '--data', join(datasets, file)], {
    input: command,
    encoding: 'utf8',
    maxBuffer: 1 << 28,
  });
  assert.equal(r.status, 0, r.stderr);
  const warnings = [];
  const logger = {
    level() { return logger; },
    warn(...m) { warnings.push(m.join(' ')); return logger; },
    error(...m) { warnings.push(m.join(' ')); return logger; },
    info() { return logger; },
    debug() { return logger; },
  };
  const view = new vega.View(vega.parse(vl.compile(JSON.parse(r.stdout), { logger }).spec), { renderer: 'none' });
  await view.runAsync();
  const items = {};
  const labels = [];
  (function walk(node) {
    for (const item of node.items || []) {
      if (node.role === 'mark' && node.marktype) (items[node.marktype] ??= []).push(item);
      if (node.role === 'axis-label' && item.opacity !== 0) labels.push(item);
      if (item.items) for (const child of item.items) walk(child);
    }
  })(view.scenegraph().root);
  return { view, items, labels, warnings, notes: JSON.parse(r.stdout).usermeta.notes };
}

const iso = (ms) => new Date(ms).toISOString().slice(0, 10);

// The x axis's visible labels (those left of the plot are the y axis's), none over another.
function xLabels(labels) {
  const shown = labels.filter((l) => l.bounds.x2 > 0).sort((a, b) => a.bounds.x1 - b.bounds.x1);
  for (let i = 1; i < shown.length; ++i) {
    assert.ok(shown[i].bounds.x1 >= shown[i - 1].bounds.x2, `${shown[i - 1].text} overlaps ${shown[i].text}`);
  }
  return shown.map((l) => l.text);
}

test('a daily series draws every day on a time axis', async () => {
  const { view, items, labels } = await draw('seattle-weather.csv',
    'IGRAPH /X1 = VAR(date) TYPE = CATEGORICAL /Y = VAR(temp_max) TYPE = SCALE /LINE(MEAN) KEY = ON.');
  assert.equal(view.scale('x').type, 'utc');
  assert.deepEqual(view.scale('x').domain().map(iso), ['2012-01-01', '2015-12-31']);
  assert.equal(items.line.length, 1461);
  // Each point at its own day, with its own value: 2012-01-01 was 12.8, 2015-12-31 5.6.
  const byDay = new Map(items.line.map((p) => [iso(p.datum.x1), p.datum.value]));
  assert.equal(byDay.size, 1461);
  assert.equal(byDay.get('2012-01-01'), 12.8);
  assert.equal(byDay.get('2015-12-31'), 5.6);
  assert.deepEqual(xLabels(labels), ['2012', '2013', '2014', '2015']);
  view.finalize();
});

test('120 months draw 120 points under year labels that stand apart', async () => {
  const { view, items, labels } = await draw('us-employment.csv',
    'IGRAPH /X1 = VAR(month) TYPE = CATEGORICAL /Y = VAR(nonfarm) TYPE = SCALE /LINE(MEAN) KEY = ON.');
  assert.equal(items.line.length, 120);
  const years = xLabels(labels);
  assert.ok(years.length >= 4, years.join());
  for (const y of years) assert.match(y, /^20(0[6-9]|1[0-5])$/);
  view.finalize();
});

test('prices dated "Jan 1 2000" by symbol draw five series in time order', async () => {
  const { view, items } = await draw('stocks.csv',
    'IGRAPH /X1 = VAR(date) TYPE = CATEGORICAL /Y = VAR(price) TYPE = SCALE /COLOR = VAR(symbol) TYPE = CATEGORICAL /LINE(MEAN) KEY = ON.');
  assert.equal(view.scale('x').type, 'utc');
  const series = new Map();
  for (const p of items.line) (series.get(p.datum.color) ?? series.set(p.datum.color, []).get(p.datum.color)).push(p);
  // Five series, one a symbol of the file, each drawn with its own points.
  assert.equal(series.size, 5);
  for (const points of series.values()) {
    assert.ok(points.every((p) => p.datum.color === points[0].datum.color));
  }
  for (const [symbol, points] of series) {
    // Drawn left to right in time: the path runs through the dates in order.
    const xs = points.map((p) => p.x);
    assert.deepEqual(xs, [...xs].sort((a, b) => a - b), symbol);
  }
  // Four series begin with the file in January 2000; the fifth only in August 2004, and is drawn
  // from there, not stretched back over the years it has no price.
  const starts = [...series.values()].map((points) => iso(points[0].datum.x1)).sort();
  assert.deepEqual(starts, ['2000-01-01', '2000-01-01', '2000-01-01', '2000-01-01', '2004-08-01']);
  view.finalize();
});

test('a histogram of four years of days bins by calendar month', async () => {
  const { view, items } = await draw('seattle-weather.csv', 'IGRAPH /X1 = VAR(date) TYPE = SCALE /HISTOGRAM.');
  const bars = items.rect;
  assert.equal(bars.length, 48);
  const y = view.scale('y');
  for (const b of bars) {
    // Each a bar standing on the axis, as tall as its count.
    assert.ok(Math.abs(b.y + b.height - y(0)) < 0.5 && Math.abs(b.y - y(b.datum.count)) < 0.5,
      `${iso(b.datum.lo)}: from ${b.y} to ${b.y + b.height}`);
    assert.equal(new Date(b.datum.lo).getUTCDate(), 1);
    // Each month's bar holds its days: February 2012 has 29.
    const days = (b.datum.hi - b.datum.lo) / 86400000;
    assert.equal(b.datum.count, days, iso(b.datum.lo));
  }
  assert.deepEqual(view.scale('y').domain()[0], 0);
  view.finalize();
});

test('a date as the statistic: points at their dates, and boxes of dates on one time axis', async () => {
  const mean = await draw('seattle-weather.csv',
    'IGRAPH /X1 = VAR(weather) TYPE = CATEGORICAL /Y = VAR(date) TYPE = SCALE /BAR(MEAN) KEY=ON.');
  assert.deepEqual(mean.warnings, []);
  assert.equal(mean.view.scale('y').type, 'utc');
  const points = mean.items.symbol;
  assert.equal(points.length, 5);
  // Each point where its date is: the mean day of snow is in August 2012.
  const snow = points.find((p) => p.datum.x1 === 'snow');
  assert.equal(iso(snow.datum.value), '2012-08-13');
  assert.ok(Math.abs(snow.y - mean.view.scale('y')(snow.datum.value)) < 0.5);
  assert.ok(mean.notes.some((n) => /drawn as points: dates have no zero/.test(n)), mean.notes.join('\n'));
  const box = await draw('stocks.csv',
    'IGRAPH /X1 = VAR(symbol) TYPE = CATEGORICAL /Y = VAR(date) TYPE = SCALE /BOX.');
  assert.deepEqual(box.warnings, []);
  assert.equal(box.view.scale('y').type, 'utc');
  mean.view.finalize();
  box.view.finalize();
});
