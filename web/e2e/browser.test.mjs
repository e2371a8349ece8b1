// The browser front end in a real browser: mouse and keyboard, prompts, tabs apart, and the
// server's refusals. Every command is compared with what `kestgagv run` gives for the same actions.
import { test, before, after, beforeEach } from 'node:test';
import { rmSync } from 'node:fs';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startServer, launchBrowser, scratchFolder, runScript, call, waitUntil } from './helpers.mjs';

let folder, server, browser;

before(async () => {
  folder = scratchFolder();
  server = await startServer(folder);
  browser = await launchBrowser();
});

// Sheets read the settings file when they open: each test starts from none, as the reference
// runs do.
beforeEach(() => rmSync(folder.settings, { force: true }));

after(async () => {
  await browser?.close();
  await server?.stop();
  folder?.remove();
});

// Each test starts from empty settings, as the reference run does.
function reference(dialog, script) {
  const own = scratchFolder();
  try {
    return runScript(dialog, script, own.settings);
  } finally {
    own.remove();
  }
}

async function openSheet(dialog) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.click(`button[data-dialog="${dialog}"]`);
  await page.waitForSelector('#tabs [role=tab]');
  return page;
}

// Waits for the server's answer to whatever the gesture sends.
async function settled(page, gesture) {
  const answered = page.waitForResponse((r) => /\/api\/sheets\/[0-9a-f]+\/(actions|answer)$/.test(r.url()));
  await gesture();
  await answered;
  await waitUntil(page, () => document.body.dataset.busy === 'no');
}

async function drag(page, name, from, to, button = 'left') {
  const item = page.locator(`[data-drop="${from}"] li[data-name="${name}"]`);
  await item.scrollIntoViewIfNeeded();
  const a = await item.boundingBox();
  const b = await page.locator(`[data-drop="${to}"]`).boundingBox();
  await settled(page, async () => {
    await page.mouse.move(a.x + 10, a.y + a.height / 2);
    await page.mouse.down({ button });
    await page.mouse.move(a.x + 30, a.y + 20, { steps: 4 });
    await page.mouse.move(b.x + b.width / 2, b.y + Math.min(b.height / 2, 8), { steps: 6 });
    await page.mouse.up({ button });
  });
}

const preview = (page) => page.locator('#preview').textContent();

test('mouse drags: the preview follows and OK hands over the same command as a script', async () => {
  const page = await openSheet('bar');
  await drag(page, 'region', 'source', 'x1');
  await drag(page, 'income', 'source', 'y');
  const expected = reference('bar', 'drag region x1\ndrag income y\nok\n');
  assert.equal(await preview(page), expected);
  // The target shows the variable with its type mark.
  assert.equal(await page.locator('[data-drop="x1"] li .mark').textContent(), 'C');
  // A right-button drag offers the drop menu; moving there is the same as a left drag.
  await drag(page, 'gender', 'source', 'color', 'right');
  await page.waitForSelector('#modal [role=menuitem]');
  await settled(page, () => page.getByRole('menuitem', { name: '移至此处' }).click());
  await settled(page, () => page.click('button[data-verb="ok"]'));
  await page.waitForSelector('#result:not([hidden])');
  assert.equal(await page.locator('#command').textContent(),
    reference('bar', 'drag region x1\ndrag income y\ndrag gender color\nok\n'));
  await page.context().close();
});

test('a conversion prompt is a modal dialog, and the drop goes on with the answer', async () => {
  const page = await openSheet('map-bar');
  await settled(page, () => page.getByLabel('Geoset').selectOption({ label: 'Europe' }));
  await drag(page, 'state', 'source', 'geo');
  await drag(page, 'party', 'source', 'heights');
  const dialog = page.getByRole('dialog');
  await dialog.waitFor();
  assert.equal(await page.locator('#modal-caption').textContent(), '无法放置变量');
  assert.match(await page.locator('#modal-text').textContent(), /刻度变量/);
  await settled(page, () => dialog.getByRole('button', { name: '转换' }).click());
  assert.equal(await preview(page),
    reference('map-bar', 'set Geoset Europe\ndrag state geo\nanswer 转换\ndrag party heights\nok\n'));
  await page.context().close();
});

test('the combine dialog takes its fields', async () => {
  const page = await openSheet('drop-line');
  await drag(page, 'dept', 'source', 'x1');
  await page.click('[data-drop="source"] li[data-name="salbegin"]');
  await page.click('[data-drop="source"] li[data-name="salary"]', { modifiers: ['Control'] });
  await drag(page, 'salary', 'source', 'y');
  await page.getByRole('dialog').waitFor();
  await page.fill('#modal-fields input[name="值"]', 'Salary');
  await page.fill('#modal-fields input[name="类别"]', 'When');
  // Two columns, the chart's label edited in place; Alt+Down moves the first row below the second.
  const dialog = page.getByRole('dialog');
  assert.deepEqual(await dialog.locator('th').allTextContents(), ['', '图表中的标签', '变量标签']);
  await page.fill('#modal-fields input[name="label2"]', 'Now');
  await page.focus('#modal-fields input[name="label1"]');
  await page.keyboard.press('Alt+ArrowDown');
  assert.deepEqual(await dialog.locator('tbody tr').evaluateAll((rows) => rows.map((r) => r.dataset.row)), ['2', '1']);
  await settled(page, () => dialog.getByRole('button', { name: '确定' }).click());
  const expected = reference('drop-line',
    'drag dept x1\nanswer 确定 值=Salary 类别=When label2=Now order=2,1\ndrag salbegin,salary y\nok\n');
  assert.equal(await preview(page), expected);
  await settled(page, () => page.click('button[data-verb="paste"]'));
  assert.equal(await page.locator('#command').textContent(), expected);
  await page.context().close();
});

// Tabs until the element the predicate picks has the focus.
async function tabTo(page, predicate, arg, shift = false) {
  for (let i = 0; i < 60; ++i) {
    if (await page.evaluate(predicate, arg)) return;
    await page.keyboard.press(shift ? 'Shift+Tab' : 'Tab');
  }
  throw new Error(`focus never reached ${arg}`);
}

const focusedDrop = (name) => document.activeElement?.dataset?.drop === name;

async function arrowTo(page, name) {
  const index = await page.evaluate((n) => [...document.querySelectorAll('[data-drop="source"] li')]
    .findIndex((li) => li.dataset.name === n), name);
  await page.keyboard.press('Home');
  for (let i = 0; i < index; ++i) await page.keyboard.press('ArrowDown');
}

test('the keyboard alone: open, select, send to targets, OK', async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector('button[data-dialog="pie"]');
  await tabTo(page, () => document.activeElement?.dataset?.dialog === 'pie');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#tabs [role=tab]');
  // Controls carry names a screen reader reads.
  assert.equal(await page.getByRole('listbox', { name: '变量 · Variables' }).count(), 1);
  await tabTo(page, focusedDrop, 'source');
  await arrowTo(page, 'region');
  await tabTo(page, focusedDrop, 'slice');
  await settled(page, () => page.keyboard.press('Enter'));
  await tabTo(page, focusedDrop, 'source', true);
  await arrowTo(page, 'sales');
  await tabTo(page, focusedDrop, 'summaryvar');
  await settled(page, () => page.keyboard.press('Enter'));
  await tabTo(page, () => document.activeElement?.dataset?.verb === 'ok');
  await settled(page, () => page.keyboard.press('Enter'));
  await page.waitForSelector('#result:not([hidden])');
  assert.equal(await page.locator('#command').textContent(),
    reference('pie', 'drag region slice\ndrag sales summaryvar\nok\n'));
  await context.close();
});

test('a second tab has a sheet of its own', async () => {
  const first = await openSheet('bar');
  const second = await openSheet('bar');
  await drag(first, 'region', 'source', 'x1');
  assert.equal(await second.locator('[data-drop="source"] li[data-name="region"]').count(), 1);
  assert.equal(await second.locator('[data-drop="x1"] li').count(), 0);
  await settled(second, () => second.click('#tabs [role=tab]:nth-child(4)'));
  assert.equal(await first.locator('#tabs [aria-selected="true"]').textContent(), '变量');
  assert.doesNotMatch(await preview(second), /X1 =/);
  await first.context().close();
  await second.context().close();
});

test('a sheet waiting on a prompt does not hold up another', async () => {
  const a = await call(server.url, 'POST', '/api/sheets', { dialog: 'map-bar' });
  const b = await call(server.url, 'POST', '/api/sheets', { dialog: 'bar' });
  const waiting = await call(server.url, 'POST', `/api/sheets/${a.body.id}/actions`, { script: 'drag party heights' });
  assert.equal(waiting.body.prompt?.caption, '无法放置变量');
  const started = Date.now();
  const other = await call(server.url, 'POST', `/api/sheets/${b.body.id}/actions`, { script: 'drag region x1' });
  assert.equal(other.status, 200);
  assert.ok(Date.now() - started < 2000);
  const blocked = await call(server.url, 'POST', `/api/sheets/${a.body.id}/actions`, { script: 'page 2' });
  assert.equal(blocked.status, 409);
  const answered = await call(server.url, 'POST', `/api/sheets/${a.body.id}/answer`, { button: '取消' });
  assert.equal(answered.status, 200);
  assert.equal(answered.body.prompt, null);
  for (const id of [a.body.id, b.body.id]) await call(server.url, 'DELETE', `/api/sheets/${id}`, {});
});

function rawRequest(options, body) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: server.port, ...options }, (res) => {
      let text = '';
      res.on('data', (d) => { text += d; });
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

test('the server refuses other hosts, other origins, plain posts, bad JSON and big bodies', async () => {
  assert.equal((await rawRequest({ path: '/', headers: { Host: 'evil.example' } })).status, 403);
  assert.equal((await rawRequest({ path: '/api/dialogs', headers: { Host: `attacker.test:${server.port}` } })).status, 403);
  const json = { 'Content-Type': 'application/json' };
  assert.equal((await call(server.url, 'POST', '/api/sheets', { dialog: 'bar' }, { Origin: 'http://evil.example' })).status, 403);
  assert.equal((await rawRequest({ path: '/api/sheets', method: 'POST', headers: { 'Content-Type': 'text/plain' } }, '{"dialog":"bar"}')).status, 415);
  const bad = await rawRequest({ path: '/api/sheets', method: 'POST', headers: json }, '{"dialog":');
  assert.equal(bad.status, 400);
  assert.match(JSON.parse(bad.text).error, /bad JSON/);
  const big = await rawRequest({ path: '/api/sheets', method: 'POST', headers: json }, JSON.stringify({ dialog: 'x'.repeat(100000) }));
  assert.equal(big.status, 413);
  assert.equal((await call(server.url, 'POST', '/api/sheets', { dialog: 'nothing' })).status, 404);
});

test('open sheets are limited, and an idle one is closed', async () => {
  const own = scratchFolder();
  const limited = await startServer(own, ['--max-sheets', '2', '--idle-seconds', '1']);
  try {
    const first = await call(limited.url, 'POST', '/api/sheets', { dialog: 'bar' });
    const second = await call(limited.url, 'POST', '/api/sheets', { dialog: 'pie' });
    assert.equal(second.status, 201);
    // Held by their pages: the limit stands (sheets no page holds would give their places).
    for (const s of [first, second]) await call(limited.url, 'POST', `/api/sheets/${s.body.id}/alive`, {});
    const third = await call(limited.url, 'POST', '/api/sheets', { dialog: 'box' });
    assert.equal(third.status, 503);
    assert.match(third.body.error, /too many open sheets/);
    await new Promise((resolve) => setTimeout(resolve, 2500));
    assert.equal((await call(limited.url, 'GET', `/api/sheets/${first.body.id}`)).status, 404);
    assert.equal((await call(limited.url, 'POST', '/api/sheets', { dialog: 'box' })).status, 201);
  } finally {
    await limited.stop();
    own.remove();
  }
});
