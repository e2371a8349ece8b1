// `make screenshots`: a picture of each dialog's first page, in docs/screenshots/; the chart
// dialogs with a few variables dropped, and the chart they draw below the sheet; the workbench
// (sheet and chart side by side) at 1400x900 and 1024x700.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { startServer, launchBrowser, scratchFolder, call, playChartSteps, chartDrops, waitUntil } from './helpers.mjs';

const out = path.resolve(process.argv[2] || '../../docs/screenshots');
mkdirSync(out, { recursive: true });
const folder = scratchFolder();
const server = await startServer(folder);
const browser = await launchBrowser();
try {
  const { body: dialogs } = await call(server.url, 'GET', '/api/dialogs');
  const page = await browser.newPage({ viewport: { width: 560, height: 1150 }, deviceScaleFactor: 1 });
  // The gallery with its pictures, as wide as a desktop window.
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(server.url);
  await waitUntil(page, () => document.body.dataset.pictures);
  await page.screenshot({ path: path.join(out, 'gallery.png'), fullPage: true });
  for (const d of dialogs) {
    // A map with its legend is wider than a chart.
    await page.setViewportSize({ width: d.name.includes('map') ? 840 : 560, height: 1150 });
    await page.goto(server.url);
    await page.click(`button[data-dialog="${d.name}"]`);
    await page.waitForSelector('#tabs [role=tab]');
    const drops = chartDrops[d.name];
    if (drops && d.name.includes('map')) {
      await page.getByLabel('Geoset').selectOption({ label: 'United States' });
      await waitUntil(page, () => document.body.dataset.busy === 'no');
    }
    if (drops) {
      await playChartSteps(page, drops);
      await waitUntil(page, () => window.kestgagvCharts > 0);
      await page.waitForTimeout(200);
    }
    await page.locator('#sheet').screenshot({ path: path.join(out, `${d.name}.png`) });
    // The options pages of two dialogs, to see every kind of control drawn.
    const options = { bar: '选项', pie: '饼图' }[d.name];
    if (options) {
      await page.getByRole('tab', { name: options, exact: true }).click();
      await waitUntil(page, (t) => document.body.dataset.busy === 'no' &&
        document.querySelector('#tabs [aria-selected="true"]')?.textContent.trim() === t, options);
      await page.locator('.sheet-frame').screenshot({ path: path.join(out, `${d.name}-options.png`) });
    }
    await page.click('button[data-verb="cancel"]');
    await page.waitForSelector('#gallery:not([hidden])');
  }
  // The workbench as a person sees it: the sheet and its chart side by side, in two windows.
  for (const [width, height] of [[1400, 900], [1024, 700]]) {
    await page.setViewportSize({ width, height });
    await page.goto(server.url);
    await page.click('button[data-dialog="bar"]');
    await page.waitForSelector('#tabs [role=tab]');
    await playChartSteps(page, chartDrops.bar);
    await waitUntil(page, () => document.querySelector('#chart svg'));
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(out, `workbench-${width}x${height}.png`) });
    await page.click('button[data-verb="cancel"]');
    await page.waitForSelector('#gallery:not([hidden])');
  }
  console.log(`screenshots: ${dialogs.length + 3} pictures in ${out}`);
} finally {
  await browser.close();
  await server.stop();
  folder.remove();
}
