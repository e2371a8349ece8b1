// Shared by the browser tests, the load test and the screenshots: a server of our own on
// loopback, Debian's chromium through playwright-core, and `kestgagv run` for the reference.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const binary = process.env.KESTGAGV || path.resolve('../../build/cli/kestgagv');

// A folder for one test's settings and scratch files.
export function scratchFolder() {
  const dir = mkdtempSync(path.join(tmpdir(), 'kestgagv-e2e-'));
  return { dir, settings: path.join(dir, 'settings.json'), remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// Starts `kestgagv serve` on a free port and waits for its address.
export async function startServer(folder, extra = []) {
  const proc = spawn(binary, ['serve', '--port', '0', '--settings', folder.settings,
    '--scratch', path.join(folder.dir, 'scratch'), ...extra], { stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  proc.stderr.on('data', (d) => { err += d; });
  const [url, address] = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/(http:\/\/[^\s/]+\/)(\S*)\n/);
      if (m) resolve([m[1], m[1] + m[2]]);
    });
    proc.on('exit', (code) => reject(new Error(`serve ended with ${code}: ${err}`)));
  });
  return {
    url,
    address,  // as printed: with its token where the server asks for one
    stderr: () => err,
    port: Number(new URL(url).port),
    stop: () => new Promise((resolve) => { proc.once('exit', resolve); proc.kill('SIGTERM'); }),
  };
}

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
// The serious and critical violations axe finds in the page as it stands, as texts.
export async function barriers(page, where) {
  // Evaluated as the browser's tools run a script, which the page's policy does not govern: no
  // script tag of the page's own is added, and the policy is kept.
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`));
  return violations.map((v) => `${where}: ${v}`);
}

// Waits until `fn(arg)` is true in the page, polled from here: the page's policy lets it turn no
// text into code, which the polling of waitForFunction inside the page would.
export async function waitUntil(page, fn, arg, { timeout = 30000 } = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    // A handle, so that an element found counts as found.
    const value = await page.evaluateHandle(fn, arg);
    if (await value.evaluate((v) => !!v)) return value;
    await value.dispose();
    if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// The command `kestgagv run` gives for the same actions over a settings file of its own.
export function runScript(dialog, script, settings) {
  try {
    return execFileSync(binary, ['run', dialog, '--settings', settings, '--scratch',
      path.join(path.dirname(settings), 'run-scratch'), '--script', '-'],
    { input: script, encoding: 'utf8', stdio: ['pipe', 'pipe', 'pipe'] }).trim();
  } catch (e) {
    throw new Error(`kestgagv run ${dialog} failed: ${e.stderr}`);
  }
}

// A request to the server with JSON in and out.
export async function call(base, method, route, body, headers = {}) {
  const res = await fetch(new URL(route, base), {
    method,
    headers: body === undefined ? headers : { 'Content-Type': 'application/json', ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}

// Drags a variable from the source list onto a target with the mouse, as a person does, and
// waits until the server has answered and the page is idle again.
export async function dragVariable(page, name, to) {
  const item = page.locator(`[data-drop="source"] li[data-name="${name}"]`);
  await item.scrollIntoViewIfNeeded();
  const a = await item.boundingBox();
  const b = await page.locator(`[data-drop="${to}"]`).boundingBox();
  const answered = page.waitForResponse((r) => /\/api\/sheets\/[0-9a-f]+\/actions$/.test(r.url()));
  await page.mouse.move(a.x + 10, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + 30, a.y + 20, { steps: 4 });
  await page.mouse.move(b.x + b.width / 2, b.y + Math.min(b.height / 2, 8), { steps: 6 });
  await page.mouse.up();
  await answered;
  await waitUntil(page, () => document.body.dataset.busy === 'no');
}

// The drops that give each chart dialog a chart worth looking at.
export const chartDrops = {
  bar: [['region', 'x1'], ['income', 'y'], ['gender', 'color']],
  line: [['quarter', 'x1'], ['profit', 'y'], ['product', 'color']],
  scatter: [['age', 'x1'], ['salary', 'y'], ['gender', 'color']],
  pie: [['region', 'slice'], ['sales', 'summaryvar']],
  box: [['dept', 'x1'], ['salary', 'y']],
  'error-bar': [['dept', 'x1'], ['salary', 'y']],
  histogram: [['age', 'x1']],
  // Maps: on the United States geoset (chosen first), the state, then the theme's variable.
  'map-range': [['state', 'geo'], ['income', '全距']],
  'map-values': [['state', 'geo'], ['party', '单值']],
  'map-symbol': [['state', 'geo'], ['income', '符号']],
  'map-dot': [['state', 'geo'], ['units', '点密度图']],
  'map-bar': [['state', 'geo'], ['sales', 'heights'], ['cost', 'heights']],
  'map-pie': [['state', 'geo'], ['sales', 'summaryvar'], ['party', 'slice']],
  'bar-map': [['state', 'geo'], ['sales', 'heights'], ['year', 'category']],
  // Two themes on one map: each page's theme joins the map once its box is ticked.
  'map-multi': [['state', 'geo'], { tab: '条形图', check: '将此主题添加到地图' }, ['sales', 'heights'],
    { tab: '值', check: '将此主题添加到地图' }, ['party', '单值']],
};

// Plays the steps of chartDrops: a drag of [variable, target], or a page to open and a box to tick.
export async function playChartSteps(page, steps) {
  for (const step of steps) {
    if (Array.isArray(step)) {
      await dragVariable(page, step[0], step[1]);
      continue;
    }
    await page.getByRole('tab', { name: step.tab, exact: true }).click();
    await waitUntil(page, () => document.body.dataset.busy === 'no');
    await page.getByLabel(step.check).check();
    await waitUntil(page, () => document.body.dataset.busy === 'no');
  }
}
