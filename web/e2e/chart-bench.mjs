// The browser benchmark (`make bench`, not a timed test): how long from an action to the chart
// drawn, over the bundled sample. The bar dialog with region, income and gender dropped; then
// its summary switched between two functions, each switch timed from the choice to the chart
// on the page. Prints the median and the 95th percentile.
import { startServer, launchBrowser, scratchFolder, dragVariable, chartDrops, waitUntil } from './helpers.mjs';

const ROUNDS = 30;
const folder = scratchFolder();
const server = await startServer(folder);
const browser = await launchBrowser();
try {
  const page = await browser.newPage({ viewport: { width: 1100, height: 1300 } });
  await page.goto(server.url);
  await page.click('button[data-dialog="bar"]');
  await page.waitForSelector('#tabs [role=tab]');
  for (const [name, to] of chartDrops.bar) await dragVariable(page, name, to);
  await waitUntil(page, () => window.kestgagvCharts > 0);
  const summary = page.locator('#page select').filter({ has: page.locator('option', { hasText: '中位数' }) });
  const labels = ['中位数', '均值'];
  const times = [];
  for (let i = 0; i < ROUNDS; i++) {
    const before = await page.evaluate(() => window.kestgagvCharts);
    const start = Date.now();
    await summary.selectOption({ label: labels[i % 2] });
    await waitUntil(page, (n) => window.kestgagvCharts > n, before);
    times.push(Date.now() - start);
  }
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(`latency action-to-chart bar 2000 p50 ${at(0.5)} ms p95 ${at(0.95)} ms`);
} finally {
  await browser.close();
  await server.stop();
  folder.remove();
}
