// The page as a workbench: the chart beside the sheet (measured in the page), undo and redo of
// drops, a conversion and a setting, a reload that keeps the sheet, the result with its chart,
// exports and "edit again", and Back that stays in the application.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { startServer, launchBrowser, scratchFolder, dragVariable, barriers, waitUntil } from './helpers.mjs';

let folder, server, browser;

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

async function newPage(viewport, deviceScaleFactor = 1) {
  const context = await browser.newContext({ viewport, deviceScaleFactor, acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(server.url);
  return page;
}

const idle = (page) => waitUntil(page, () => document.body.dataset.busy !== 'yes');
const preview = (page) => page.locator('#preview').textContent();
async function open(page, dialog) {
  await page.click(`button[data-dialog="${dialog}"]`);
  await page.waitForSelector('#tabs [role=tab]');
  await idle(page);
}
// The chart drawn, as the page holds it: its box, and how much of it the window shows.
async function chartInView(page) {
  await waitUntil(page, () => document.querySelector('#chart svg'));
  return page.evaluate(() => {
    const frame = document.querySelector('#sheet .sheet-frame').getBoundingClientRect();
    const chart = document.querySelector('#chart svg').getBoundingClientRect();
    const visible = Math.min(chart.bottom, innerHeight) - Math.max(chart.top, 0);
    return { layout: document.body.dataset.layout, frameRight: frame.right, frameBottom: frame.bottom,
      chartLeft: chart.left, chartTop: chart.top, visible, width: chart.width, scrollY };
  });
}

test('the chart stands beside the sheet, or under it where both cannot fit', async () => {
  for (const [viewport, scale] of [[{ width: 1400, height: 900 }, 1], [{ width: 1024, height: 700 }, 1]]) {
    const page = await newPage(viewport, scale);
    await open(page, 'bar');
    await dragVariable(page, 'region', 'x1');
    await dragVariable(page, 'income', 'y');
    const at = await chartInView(page);
    assert.equal(at.layout, 'side', JSON.stringify(at));
    assert.ok(at.chartLeft >= at.frameRight, `beside: ${JSON.stringify(at)}`);
    assert.ok(at.visible >= 300 && at.scrollY === 0, `300 px of chart without scrolling at ${viewport.width}: ${JSON.stringify(at)}`);
    await page.context().close();
  }
  // 150% zoom of 1024x700: 683x467 CSS pixels, too narrow for both; the chart under the sheet,
  // and the page stays where the person drags (going to the chart took them from the next drag).
  const page = await newPage({ width: 683, height: 467 }, 1.5);
  await open(page, 'bar');
  await dragVariable(page, 'region', 'x1');
  await dragVariable(page, 'income', 'y');
  await waitUntil(page, () => document.querySelector('#chart svg'));
  await page.waitForTimeout(200);
  const at = await chartInView(page);
  assert.equal(at.layout, 'stacked');
  assert.ok(at.chartTop >= at.frameBottom - 1, JSON.stringify(at));
  assert.equal(at.scrollY, 0, `the page stayed: ${JSON.stringify(at)}`);
  await page.context().close();
  // Many bars keep their size and scroll in their place; the result stacks at 1024 px, its
  // exports on the screen.
  // (A dialog the other tests leave alone: OK remembers its assignments.)
  const wide = await newPage({ width: 1024, height: 700 }, 1);
  await open(wide, 'error-bar');
  await dragVariable(wide, 'state', 'x1');
  await dragVariable(wide, 'income', 'y');
  await waitUntil(wide, () => document.querySelector('#chart svg'));
  const chart = await wide.evaluate(() => {
    const svg = document.querySelector('#chart svg');
    return { drawn: svg.getBoundingClientRect().width, own: Number(svg.getAttribute('width')) };
  });
  assert.ok(Math.abs(chart.drawn - chart.own) < 1, `drawn at its own width: ${JSON.stringify(chart)}`);
  await wide.getByRole('button', { name: /^确定/ }).click();
  await wide.waitForSelector('#result:not([hidden])');
  const pageWidth = await wide.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(pageWidth <= 1024, `the page is ${pageWidth} px wide`);
  for (const id of ['export-svg', 'export-png', 'export-pdf']) {
    const box = await wide.locator(`#${id}`).boundingBox();
    assert.ok(box && box.x >= 0 && box.x + box.width <= 1024, `${id} on the screen: ${JSON.stringify(box)}`);
  }
  await wide.context().close();
});

test('at 1920 px help stands beside the sheet, on the screen', async () => {
  const page = await newPage({ width: 1920, height: 1080 });
  await open(page, 'bar');
  await page.click('button[data-key="button:9"]');
  await page.waitForSelector('#help:not([hidden])');
  const [help, frame] = await Promise.all([page.locator('#help').boundingBox(),
    page.locator('#sheet .sheet-frame').boundingBox()]);
  assert.ok(help.x >= frame.x + frame.width && help.y < 1080 && help.x + help.width <= 1920,
    `help ${JSON.stringify(help)}, sheet ${JSON.stringify(frame)}`);
  await page.context().close();
});

test('undo and redo: drops, a conversion and a setting, by key and by button', async () => {
  const page = await newPage({ width: 1400, height: 900 });
  await open(page, 'pie');
  assert.equal(await page.locator('#undo').isDisabled(), true);
  await dragVariable(page, 'region', 'slice');
  await dragVariable(page, 'sales', 'summaryvar');
  const both = await preview(page);
  assert.match(both, /SUMMARYVAR = VAR\(sales\)/);
  await page.keyboard.press('Control+z');
  await idle(page);
  assert.doesNotMatch(await preview(page), /VAR\(sales\)/);
  assert.equal(await page.locator('#redo').isDisabled(), false);
  await page.keyboard.press('Control+y');
  await idle(page);
  assert.equal(await preview(page), both);
  // A conversion: age onto the slices asks; undone, the sheet is as before the drop.
  await dragVariable(page, 'age', 'slice');
  await page.waitForSelector('#modal-backdrop:not([hidden])');
  await page.getByRole('button', { name: '转换', exact: true }).click();
  await idle(page);
  assert.match(await preview(page), /COLOR = VAR\(age\) TYPE = CATEGORICAL/);
  await page.click('#undo');
  await idle(page);
  assert.equal(await preview(page), both);
  // Redone, its answer is replayed: no prompt asks again.
  await page.click('#redo');
  await idle(page);
  assert.match(await preview(page), /COLOR = VAR\(age\) TYPE = CATEGORICAL/);
  assert.equal(await page.locator('#modal-backdrop').isHidden(), true);
  // Across pages: a page change and a setting there, undone one at a time.
  const tabs = page.getByRole('tab');
  await tabs.nth(1).click();
  await idle(page);
  await page.keyboard.press('Control+Shift+z');  // nothing to redo: the page says so
  await idle(page);
  await page.locator('#undo').click();
  await idle(page);
  assert.equal(await page.locator('#tabs [aria-selected="true"]').textContent(), await tabs.nth(0).textContent());
  await page.context().close();
});

test('a reload keeps the sheet; OK keeps its chart with exports; edit again reopens it; Back stays', async () => {
  const page = await newPage({ width: 1400, height: 900 });
  await open(page, 'bar');
  await dragVariable(page, 'region', 'x1');
  await dragVariable(page, 'income', 'y');
  const before = await preview(page);
  await waitUntil(page, () => document.querySelector('#chart svg'));
  assert.deepEqual(await barriers(page, 'sheet with its chart'), []);
  await page.reload();
  await page.waitForSelector('#tabs [role=tab]');
  await idle(page);
  await waitUntil(page, (text) => document.getElementById('preview').textContent === text, before);
  // OK: the command with its chart, which exports.
  await page.getByRole('button', { name: /^确定/ }).click();
  await page.waitForSelector('#result:not([hidden])');
  await waitUntil(page, () => document.querySelector('#result-chart svg'));
  assert.equal((await page.locator('#command').textContent()).trim(), before.trim());
  const marks = await page.locator('#result-chart svg .mark-rect path').count();
  assert.ok(marks >= 3, `bars drawn: ${marks}`);
  assert.deepEqual(await barriers(page, 'result'), []);
  for (const [button, name] of [['#export-svg', 'chart.svg'], ['#export-png', 'chart.png'], ['#export-spec', 'chart.vl.json']]) {
    const download = page.waitForEvent('download');
    await page.click(button);
    assert.equal((await download).suggestedFilename(), name);
  }
  // The PDF is drawn by the server from the command: one page, its texts as text.
  const pdf = page.waitForEvent('download');
  await page.click('#export-pdf');
  assert.equal((await pdf).suggestedFilename(), 'chart.pdf');
  const pdfFile = path.join(folder.dir, 'chart.pdf');
  await (await pdf).saveAs(pdfFile);
  assert.match(execFileSync('pdfinfo', [pdfFile], { encoding: 'utf8' }), /^Pages:\s+1$/m);
  const pdfText = execFileSync('pdftotext', [pdfFile, '-'], { encoding: 'utf8' });
  for (const text of ['Sales region', 'Household income']) assert.ok(pdfText.includes(text), `the PDF says ${text}`);
  assert.match(await page.locator('#copied').textContent(), /chart\.pdf/);
  // Edit again: the same sheet, every setting as it was.
  await page.click('#edit-again');
  await page.waitForSelector('#sheet:not([hidden])');
  await idle(page);
  await waitUntil(page, (text) => document.getElementById('preview').textContent === text, before);
  // Back leaves the sheet for the dialogs, not the page.
  await page.goBack();
  await page.waitForSelector('#gallery:not([hidden])');
  assert.equal(new URL(page.url()).origin, new URL(server.url).origin);
  await page.context().close();
});

test('a reload after thousands of actions keeps the sheet: the history goes back in parts', async () => {
  const page = await newPage({ width: 1400, height: 900 });
  await open(page, 'bar');
  // 6 000 actions, more than 64 KiB as one script, sent as a person's would come: a few at a time.
  for (let i = 0; i < 6; ++i) {
    const script = Array.from({ length: 1000 }, (_, k) => (k % 2 ? 'drag income y' : 'drag age y')).join('\n');
    await page.evaluate((s) => window.kestgagvAct(s), script);
    await idle(page);
  }
  const beforeLast = await preview(page);
  await page.evaluate(() => window.kestgagvAct('drag region x1'));
  await idle(page);
  const before = await preview(page);
  assert.match(before, /X1 = VAR\(region\)/);
  await page.reload();
  await page.waitForSelector('#tabs [role=tab]');
  await waitUntil(page, (text) => document.getElementById('preview').textContent === text, before, { timeout: 120000 });
  assert.equal(await page.locator('#lost').isHidden(), true);
  await page.click('#undo');
  await idle(page);
  assert.equal(await preview(page), beforeLast);
  await page.context().close();
});

test('nine ranges: the preview and the chart area refuse them as OK would, and nothing is drawn', async () => {
  const page = await newPage({ width: 1400, height: 900 });
  await open(page, 'map-range');
  await page.getByLabel('Geoset').selectOption({ label: 'United States' });
  await idle(page);
  await dragVariable(page, 'state', 'geo');
  await dragVariable(page, 'income', '全距');
  const field = page.getByLabel('全距的数量');
  // Refused as it is typed, in the field's own words, before it is left.
  await field.fill('9');
  assert.equal(await field.getAttribute('aria-invalid'), 'true');
  assert.match(await page.locator('#page .refusal').textContent(), /1 到 5/);
  await field.fill('3');
  assert.equal(await field.getAttribute('aria-invalid'), 'false');
  assert.equal(await page.locator('#page .refusal').count(), 0);
  await field.fill('9');
  await field.press('Tab');
  await idle(page);
  // The preview says what OK would say, and the chart area with it: no nine-class map.
  assert.equal(await page.locator('#preview').getAttribute('data-ok'), 'no');
  assert.match(await preview(page), /1 到 5/);
  assert.match(await page.locator('#chart-why').textContent(), /1 到 5/);
  assert.equal(await page.locator('#chart svg').count(), 0);
  await field.fill('4');
  await field.press('Tab');
  await idle(page);
  assert.match(await preview(page), /NUMRANGES = 4/);
  await waitUntil(page, () => document.querySelector('#chart svg'));
  await page.context().close();
});

test('a greyed control says why, and comes back when the cause is mended', async () => {
  const page = await newPage({ width: 1400, height: 900 });
  await open(page, 'bar');
  // The bar sheet remembers an earlier test's OK: drop only what is not there yet.
  for (const [name, target] of [['region', 'x1'], ['income', 'y']]) {
    if (!await page.locator(`[data-drop="${target}"] li[data-name="${name}"]`).count()) await dragVariable(page, name, target);
  }
  const summary = page.locator('select[data-key="c:summary"]');
  await summary.selectOption({ label: '中位数' });
  await idle(page);
  await page.getByRole('tab').nth(2).click();
  await idle(page);
  const errorBars = page.getByRole('checkbox', { name: /显示误差条图/ });
  assert.equal(await errorBars.isDisabled(), true);
  assert.match(await errorBars.getAttribute('title'), /均值 \(Mean\)/);
  // The fields under it say the same, not a reason of their own that would mislead.
  const titles = await page.evaluate(() => [...document.querySelectorAll('#page [data-why]')].map((e) => e.dataset.why));
  assert.ok(titles.length > 3 && titles.every((t) => /均值/.test(t)), titles.join(' | '));
  await page.getByRole('tab').nth(0).click();
  await idle(page);
  await summary.selectOption({ label: '均值' });
  await idle(page);
  await page.getByRole('tab').nth(2).click();
  await idle(page);
  assert.equal(await errorBars.isDisabled(), false);
  assert.equal(await errorBars.getAttribute('title'), null);
  await page.context().close();
});

test('the gallery tells the dialogs apart, shows each drawn and filters them; a slider shows the value it stands for', async () => {
  const page = await newPage({ width: 1400, height: 900 });
  await page.waitForSelector('#gallery-groups button[data-dialog]');
  const titles = await page.locator('#gallery-groups button strong').allTextContents();
  assert.equal(new Set(titles).size, titles.length, `distinct: ${titles.join(', ')}`);
  // A picture on every card, drawn by kestgagv from the dialog's demo; no two alike.
  await waitUntil(page, () => document.body.dataset.pictures, null, { timeout: 60000 });
  // Read back as a person sees them: their pixels, under the page's own policy.
  const pictures = await page.locator('#gallery-groups img.picture').evaluateAll((imgs) => Promise.all(imgs.map(async (img) => {
    await img.decode().catch(() => {});
    const canvas = document.createElement('canvas');
    canvas.width = 160;
    canvas.height = 120;
    const g = canvas.getContext('2d');
    let inked = 0, hash = 0;
    if (img.naturalWidth > 0) {
      g.drawImage(img, 0, 0, canvas.width, canvas.height);
      const data = g.getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i + 3] > 0 && (data[i] < 230 || data[i + 1] < 230 || data[i + 2] < 230)) ++inked;
        hash = (hash * 31 + data[i] + data[i + 1] * 7 + data[i + 2] * 13 + data[i + 3]) | 0;
      }
    }
    return { dialog: img.closest('button').dataset.dialog, width: img.naturalWidth, inked, hash, alt: img.alt };
  })));
  assert.equal(pictures.length, titles.length);
  for (const p of pictures) assert.ok(p.width > 100 && p.inked > 200, `${p.dialog} has a picture: ${JSON.stringify(p)}`);
  assert.equal(new Set(pictures.map((p) => p.hash)).size, pictures.length);
  await page.fill('#gallery-filter', 'pie');
  const shown = await page.locator('#gallery-groups li:not([hidden]) button').evaluateAll((bs) => bs.map((b) => b.dataset.dialog));
  assert.deepEqual(shown.sort(), ['map-pie', 'pie', 'pie-clustered', 'pie-plotted']);
  // A group's name finds all of it; a word that finds nothing says so.
  const all = await page.locator('#gallery-groups button[data-dialog^="map-"]').count();
  for (const word of ['地图', 'maps']) {
    await page.fill('#gallery-filter', word);
    const maps = await page.locator('#gallery-groups li:not([hidden]) button').evaluateAll((bs) => bs.map((b) => b.dataset.dialog));
    assert.ok(maps.length >= all && maps.filter((m) => m.startsWith('map-')).length === all, `${word}: ${maps.join(', ')}`);
  }
  assert.equal(await page.locator('#gallery-none').textContent(), '');
  await page.fill('#gallery-filter', 'zzz');
  assert.match(await page.locator('#gallery-none').textContent(), /No dialog matches "zzz"/);
  await page.fill('#gallery-filter', '');
  await open(page, 'error-bar');
  const readout = page.locator('#page .slider output').first();
  assert.equal(await readout.textContent(), '95.0');
  assert.equal(await page.locator('#page .slider input').first().getAttribute('aria-valuetext'), '95.0');
  await page.context().close();
});

test('controls are named by the words a person reads, not by their scripts\' names', async () => {
  const page = await newPage({ width: 1400, height: 900 });
  for (const dialog of ['bar', 'pie', 'error-bar', 'map-range']) {
    await open(page, dialog);
    // Every page of the sheet, the options' picture buttons and spin boxes among them.
    const tabs = page.getByRole('tab');
    for (let t = 0; t < await tabs.count(); ++t) {
      await tabs.nth(t).click();
      await idle(page);
      const names = await page.evaluate(() => [...document.querySelectorAll('#page [aria-label]')]
        .filter((e) => e.tagName !== 'LI').map((e) => e.getAttribute('aria-label')));
      if (t === 0) assert.ok(names.length > 3, dialog);
      const scripted = names.filter((n) => /^[a-z0-9][a-z0-9-]*( \S+)?$/.test(n));
      assert.deepEqual(scripted, [], `${dialog}, page ${t + 1}: ${names.join(', ')}`);
    }
    await page.click('button[data-verb="cancel"]');
    await page.waitForSelector('#gallery:not([hidden])');
  }
  await page.context().close();
});

test('the point-table prompt reads only regular files under the folders given', async () => {
  const files = scratchFolder();
  writeFileSync(path.join(files.dir, 'points.csv'), 'key,lon,lat\nCalifornia,-119.4,36.8\nTexas,-99.9,31.9\n');
  execFileSync('mkfifo', [path.join(files.dir, 'points.fifo')]);
  const own = await startServer(files, ['--files', files.dir]);
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(own.url);
    await open(page, 'map-symbol');
    await page.getByLabel('Geoset').selectOption({ label: 'United States' });
    await idle(page);
    await page.locator('select[data-key="c:binding"]').selectOption({ label: '使用点参考表' });
    await idle(page);
    await dragVariable(page, 'state', 'lookup');
    await dragVariable(page, 'income', '符号');
    const outside = `is not under the folders this server may read: ${files.dir}`;
    for (const [file, said] of [['/etc/passwd', outside], ['/dev/zero', outside],
      [path.join(files.dir, 'points.fifo'), 'is not a regular file (a pipe or a device)'],
      [path.join(files.dir, 'points.csv'), null]]) {
      await page.locator('[data-control="browse"]').click();
      await page.waitForSelector('#modal-backdrop:not([hidden])');
      await page.locator('#modal-fields input[name="file"]').fill(file);
      await page.locator('#modal-fields select[name="file-type"]').selectOption({ label: 'All Files (*.*)' });
      await page.getByRole('button', { name: '打开' }).click();
      await idle(page);
      assert.match(await preview(page), new RegExp(`/LOOKUP = VAR\\(state\\) '${file}'`));
      const notes = await page.locator('#chart-notes').textContent();
      if (said) {
        assert.ok(notes.includes(`the point table ${file} cannot be read: ${said}`), `${file}: ${notes}`);
      } else {
        assert.doesNotMatch(notes, /cannot be read/);
        assert.match(notes, /48 values of state match no point/, 'California and Texas placed');
      }
    }
  } finally {
    await context.close();
    // A FIFO named did not hold the server: it ends at once.
    const stopping = Date.now();
    await own.stop();
    assert.ok(Date.now() - stopping < 3000);
    files.remove();
  }
});
