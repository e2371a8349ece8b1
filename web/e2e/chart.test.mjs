// The live chart in Chromium: dragging in the chart dialogs draws a chart with as many marks as
// the command's summary table has rows (or a point a case), and a CSV of the person's own draws.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { startServer, launchBrowser, scratchFolder, binary, dragVariable, playChartSteps, chartDrops, waitUntil } from './helpers.mjs';

let server, browser, folder;

before(async () => {
  folder = scratchFolder();
  server = await startServer(folder);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  folder?.remove();
});

async function openSheet(base, dialog) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 1400 } });
  const page = await context.newPage();
  await page.goto(base);
  await page.click(`button[data-dialog="${dialog}"]`);
  await page.waitForSelector('#tabs [role=tab]');
  return page;
}

const drag = dragVariable;

// Waits until the chart of the current preview is drawn; the number of marks of a kind.
async function marks(page, selector) {
  await waitUntil(page, () => {
    const s = window.kestgagvState;
    return s && s.chart && s.chart.spec && window.kestgagvCharts > 0 &&
      document.querySelector('#chart svg') !== null;
  });
  await page.waitForTimeout(100);
  return page.locator(`#chart svg ${selector}`).count();
}

// The rows of the summary table of the command the page previews.
function summaryRows(page, data = []) {
  return page.locator('#preview').textContent().then((command) => {
    const table = execFileSync(binary, ['summary', '-', ...data], { input: command, encoding: 'utf8' });
    return table.trim().split('\n').length - 1;
  });
}

const cases = [
  { dialog: 'bar', drops: [['region', 'x1'], ['income', 'y'], ['gender', 'color']], marks: '.mark-rect path' },
  { dialog: 'pie', drops: [['region', 'slice'], ['sales', 'summaryvar']], marks: '.mark-arc path' },
  { dialog: 'box', drops: [['dept', 'x1'], ['salary', 'y']], marks: '.role-mark.layer_1_marks path, .mark-rect.layer_1_marks path' },
  { dialog: 'error-bar', drops: [['dept', 'x1'], ['salary', 'y']], marks: '.mark-symbol path' },
  { dialog: 'histogram', drops: [['age', 'x1']], marks: '.mark-rect path' },
];

for (const c of cases) {
  test(`${c.dialog}: the chart has a mark a group`, async () => {
    const page = await openSheet(server.url, c.dialog);
    for (const [name, to] of c.drops) await drag(page, name, to);
    const expected = await summaryRows(page);
    assert.ok(expected > 0);
    assert.equal(await marks(page, c.marks), expected);
    assert.equal(await page.locator('#chart-why').textContent(), '');
    await page.context().close();
  });
}

test('under the policy the server sends, without eval, the chart draws through the interpreter', async () => {
  // A server of its own: no remembered variable stands in the sheet before the test's actions.
  const own = await startServer(scratchFolder());
  // The page's own policy applies here (the other tests let playwright's polling bypass it).
  const context = await browser.newContext({ viewport: { width: 1100, height: 1400 } });
  try {
    const page = await context.newPage();
    const first = await page.goto(own.url);
    assert.match(first.headers()['content-security-policy'], /script-src 'self';/);
    const blocked = [];
    page.on('console', (m) => { if (/Content Security Policy/.test(m.text())) blocked.push(m.text()); });
    await page.reload();
    await page.click('button[data-dialog="bar"]');
    await page.waitForSelector('#tabs [role=tab]');
    // Actions through the page's own sender, and polling in the page: waitForFunction needs eval.
    const bars = await page.evaluate(async () => {
      await window.kestgagvAct('drag region x1\ndrag income y');
      let n = 0;
      for (let i = 0; i < 100; i++) {
        n = document.querySelectorAll('#chart svg .mark-rect path').length;
        if (n === 4) break;
        await new Promise((r) => setTimeout(r, 50));
      }
      return n;
    });
    assert.equal(bars, 4);  // a bar a region: the axis labels' formats are expressions too
    assert.deepEqual(blocked, []);
  } finally {
    await context.close();
    await own.stop();
  }
});

// Maps: the live map over the sample's United States geoset: every feature drawn empty below
// (51: the states and DC; the five territories lie beyond Albers USA and are drawn nowhere),
// and above it the theme of each dialog over the 50 states with cases, as many marks as the
// chart has rows.
async function openMap(dialog) {
  const page = await openSheet(server.url, dialog);
  await page.getByLabel('Geoset').selectOption({ label: 'United States' });
  await waitUntil(page, () => document.body.dataset.busy === 'no');
  return page;
}

// The marks of layer N of the drawn map, and the rows the chart gave that layer.
async function layerMarks(page, n) {
  const drawn = await page.locator(`#chart svg .layer_${n}_marks path`).count();
  const rows = await page.evaluate((i) => {
    const layer = window.kestgagvState.chart.spec.layer[i];
    return layer.data.values ? layer.data.values.length
      : layer.transform[0].from.data.values.length;
  }, n);
  return { drawn, rows };
}

for (const c of [
  { dialog: 'map-range', fills: true },
  { dialog: 'map-values', fills: true },
  { dialog: 'map-symbol' },
  { dialog: 'map-bar', per: 2 },
  { dialog: 'map-pie' },
  { dialog: 'map-dot' },
  { dialog: 'bar-map' },
]) {
  test(`${c.dialog}: the live map draws every state and the theme over those with data`, async () => {
    const page = await openMap(c.dialog);
    await playChartSteps(page, chartDrops[c.dialog]);
    assert.equal(await marks(page, '.mark-shape.layer_0_marks path'), 51);
    const { drawn, rows } = await layerMarks(page, 1);
    assert.equal(drawn, rows, 'a mark a row');
    if (c.fills) assert.equal(drawn, 50);
    if (c.per) assert.equal(drawn, 50 * c.per);
    assert.ok(drawn >= 50, `${drawn} marks`);
    assert.equal(await page.locator('#chart-why').textContent(), '');
    await page.context().close();
  });
}

test('map-multi: the themes of several pages layered on one map, fills beneath', async () => {
  const page = await openMap('map-multi');
  await playChartSteps(page, chartDrops['map-multi']);
  assert.match(await page.locator('#preview').textContent(), /BARMAP=.*IVMAP=/);
  assert.equal(await marks(page, '.mark-shape.layer_0_marks path'), 51);
  // The values fill the states (drawn second though named second), the bars stand on them.
  assert.equal(await page.locator('#chart svg .mark-shape.layer_1_marks path').count(), 50);
  const bars = await layerMarks(page, 2);
  assert.equal(bars.drawn, 50);
  assert.equal(await page.locator('#chart svg .mark-symbol.layer_2_marks path').count(), 50);
  // The shapes came once: the chart names them by address.
  assert.match(await page.evaluate(() => window.kestgagvState.chart.geography), /^\/api\/geography\/\d+$/);
  await page.context().close();
});

test('scatter: a point a case', async () => {
  const page = await openSheet(server.url, 'scatter');
  await drag(page, 'age', 'x1');
  await drag(page, 'salary', 'y');
  assert.equal(await marks(page, '.mark-symbol path'), 2000);
  await page.context().close();
});

test('a chart not yet possible says why, and a CSV of ones own draws', async () => {
  const csv = path.join(folder.dir, 'own.csv');
  writeFileSync(csv, 'team,score\nred,3\nblue,5\nred,4\ngreen,\n');
  const own = await startServer(scratchFolder(), ['--data', csv]);
  try {
    // A histogram without its variable has no command, and says so where the chart would be.
    const empty = await openSheet(own.url, 'histogram');
    await waitUntil(empty, () => window.kestgagvState && window.kestgagvState.chart);
    assert.match(await empty.locator('#chart-why').textContent(), /not drawn/);
    await empty.context().close();
    const p = await openSheet(own.url, 'bar');
    // The gallery named the person's data and its cases.
    assert.match(await p.locator('#dataset').textContent(), /own\.csv \(4 个案 · cases, 2 变量/);
    await drag(p, 'team', 'x1');
    await drag(p, 'score', 'y');
    assert.equal(await marks(p, '.mark-rect path'), 2);  // green has no score
    await p.context().close();
  } finally {
    await own.stop();
  }
});
