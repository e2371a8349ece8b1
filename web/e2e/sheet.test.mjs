// The sheet as a person meets it over ten minutes: no dead ends when the server or the sheet is
// gone, no sheets left behind by reloads, the keyboard (Escape, menus, focus, type-ahead,
// Alt+letter), lists that keep their place, help and saving, and the server's own guards.
import { test, before, after, beforeEach } from 'node:test';
import { rmSync, readFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import net from 'node:net';
import { startServer, launchBrowser, scratchFolder, call, waitUntil } from './helpers.mjs';

let folder, server, browser;

before(async () => {
  folder = scratchFolder();
  server = await startServer(folder);
  browser = await launchBrowser();
});
beforeEach(() => rmSync(folder.settings, { force: true }));
after(async () => {
  await browser?.close();
  await server?.stop();
  folder?.remove();
});

async function openSheet(dialog, base = server.url) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(base);
  await page.click(`button[data-dialog="${dialog}"]`);
  await page.waitForSelector('#tabs [role=tab]');
  return page;
}

const idle = (page) => waitUntil(page, () => document.body.dataset.busy === 'no');
const openSheets = async (base = server.url) => (await call(base, 'GET', '/api/sheets')).body.open;
const focusedKey = (page) => page.evaluate(() => document.activeElement?.dataset?.key ||
  document.activeElement?.closest('[data-key]')?.dataset.key || null);

test('forty reloads in a row leave at most a few sheets open', async () => {
  const own = scratchFolder();
  const srv = await startServer(own);
  try {
    const page = await openSheet('bar', srv.url);
    // Each reload reopens the sheet the tab kept; the one before it is closed.
    for (let i = 0; i < 40; ++i) {
      await page.reload();
      await page.waitForSelector('#sheet:not([hidden]) #tabs [role=tab]');
    }
    await page.waitForTimeout(300);
    assert.ok(await openSheets(srv.url) <= 3, `${await openSheets(srv.url)} sheets open`);
    await page.context().close();
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await openSheets(srv.url), 0, 'closing the tab closes its sheet');
  } finally {
    await srv.stop();
    own.remove();
  }
});

test('a sheet whose page fell silent is closed after the heartbeat time; one never held stays', async () => {
  const own = scratchFolder();
  const srv = await startServer(own, ['--heartbeat-seconds', '1']);
  try {
    const held = await call(srv.url, 'POST', '/api/sheets', { dialog: 'bar' });
    const scripted = await call(srv.url, 'POST', '/api/sheets', { dialog: 'pie' });
    assert.equal((await call(srv.url, 'POST', `/api/sheets/${held.body.id}/alive`, {})).status, 200);
    await new Promise((r) => setTimeout(r, 2500));
    assert.equal((await call(srv.url, 'GET', `/api/sheets/${held.body.id}`)).status, 404);
    assert.equal((await call(srv.url, 'GET', `/api/sheets/${scripted.body.id}`)).status, 200);
  } finally {
    await srv.stop();
    own.remove();
  }
});

test('beyond loopback every request needs the token the server printed', async () => {
  const own = scratchFolder();
  const srv = await startServer(own, ['--bind', '127.0.0.2']);
  try {
    // The token after "#": a browser never sends it on, nor keeps it in a Referer.
    const token = new URLSearchParams(new URL(srv.address).hash.slice(1)).get('token');
    assert.match(token ?? '', /^[0-9a-f]{64}$/);
    for (let i = 0; i < 50 && !srv.stderr().includes('warning'); ++i) await new Promise((r) => setTimeout(r, 40));
    assert.match(srv.stderr(), /warning: listening on 127\.0\.0\.2, not this machine's loopback address/);
    assert.equal((await fetch(new URL('/api/sheets', srv.url))).status, 403);
    assert.equal((await fetch(new URL('/api/dataset', srv.url), { headers: { 'X-Kestgagv-Token': 'f'.repeat(64) } })).status, 403);
    assert.equal((await fetch(new URL('/api/sheets?token=' + 'f'.repeat(64), srv.url))).status, 403);
    // A cookie would not do: the browser sends it to every server of the host.
    assert.equal((await fetch(new URL('/api/sheets', srv.url), { headers: { Cookie: `kestgagv_token=${token}` } })).status, 403);
    const page = await fetch(srv.url);
    assert.equal(page.status, 200);
    assert.deepEqual(page.headers.getSetCookie(), []);
    assert.equal(page.headers.get('referrer-policy'), 'no-referrer');
    assert.equal((await fetch(new URL('/api/sheets', srv.url), { headers: { 'X-Kestgagv-Token': token } })).status, 200);
    assert.equal((await fetch(new URL('/api/sheets?token=' + token, srv.url))).status, 200);
    // The page opened from the printed address works on, its requests carrying the token, and
    // the address bar no longer shows it.
    const context = await browser.newContext();
    const tab = await context.newPage();
    await tab.goto(srv.address);
    await tab.click('button[data-dialog="bar"]');
    await tab.waitForSelector('#tabs [role=tab]');
    assert.ok(!tab.url().includes(token), tab.url());
    assert.deepEqual(await context.cookies(), []);
    await context.close();
  } finally {
    await srv.stop();
    own.remove();
  }
});

test('sheets scripts open and never hold cannot lock a person out', async () => {
  const own = scratchFolder();
  const srv = await startServer(own, ['--max-sheets', '3']);
  try {
    const open = (dialog) => call(srv.url, 'POST', '/api/sheets', { dialog });
    const held = await open('bar');
    assert.equal((await call(srv.url, 'POST', `/api/sheets/${held.body.id}/alive`, {})).status, 200);
    const first = await open('pie');
    const second = await open('pie');
    // Every place taken: a new sheet takes the place of the least recently used scripted one,
    // never of the one a page holds.
    const next = await open('line');
    assert.ok(next.status >= 200 && next.status < 300 && next.body.id, String(next.status));
    assert.equal((await call(srv.url, 'GET', `/api/sheets/${first.body.id}`)).status, 404);
    assert.equal((await call(srv.url, 'GET', `/api/sheets/${second.body.id}`)).status, 200);
    assert.equal((await call(srv.url, 'GET', `/api/sheets/${held.body.id}`)).status, 200);
    // Places all held and in use: the limit stands.
    for (const s of [second, next]) await call(srv.url, 'POST', `/api/sheets/${s.body.id}/alive`, {});
    assert.equal((await open('area')).status, 503);
  } finally {
    await srv.stop();
    own.remove();
  }
  // Held by heartbeats alone, with no action for the unheld time, a sheet gives its place:
  // a script that only says it holds its sheets cannot lock a person out either.
  const other = scratchFolder();
  const held = await startServer(other, ['--max-sheets', '2', '--unheld-seconds', '1']);
  try {
    const open = (dialog) => call(held.url, 'POST', '/api/sheets', { dialog });
    const a = await open('bar');
    await new Promise((r) => setTimeout(r, 600));
    const b = await open('pie');
    for (const s of [a, b]) assert.equal((await call(held.url, 'POST', `/api/sheets/${s.body.id}/alive`, {})).status, 200);
    assert.equal((await open('line')).status, 503, 'in use a moment ago');
    await new Promise((r) => setTimeout(r, 1300));
    for (const s of [a, b]) await call(held.url, 'POST', `/api/sheets/${s.body.id}/alive`, {});
    const person = await open('line');
    assert.equal(person.status, 201);
    assert.equal((await call(held.url, 'GET', `/api/sheets/${a.body.id}`)).status, 404, 'the longest unused gave its place');
  } finally {
    await held.stop();
    other.remove();
  }
});

test('a sheet closed on the server, and a server gone, are said in words with a way back', async () => {
  const own = scratchFolder();
  const srv = await startServer(own);
  try {
    const page = await openSheet('bar', srv.url);
    const id = await page.evaluate(() => window.kestgagvState.id);
    assert.equal((await call(srv.url, 'DELETE', `/api/sheets/${id}`, {})).status, 200);
    await page.getByRole('tab', { name: '标题' }).click();
    await page.waitForSelector('#lost:not([hidden])');
    assert.match(await page.locator('#lost-text').textContent(), /closed/);
    // Reopening gives a new sheet of the same dialog, and it works.
    await page.click('#reopen');
    await page.waitForSelector('#tabs [role=tab]');
    await waitUntil(page, (old) => window.kestgagvState.id && window.kestgagvState.id !== old, id);
    assert.equal(await page.locator('#lost').isHidden(), true);
    await page.evaluate(() => window.kestgagvAct('drag region x1\ndrag income y'));
    await idle(page);
    assert.match(await page.locator('#preview').textContent(), /VAR\(region\)/);
    // Then the server stops: the next click says so instead of doing nothing.
    await srv.stop();
    await page.getByRole('tab', { name: '标题' }).click();
    await page.waitForSelector('#lost:not([hidden])');
    assert.match(await page.locator('#lost-text').textContent(), /cannot be reached/);
    assert.equal(await page.locator('#reopen').isVisible(), true);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  } finally {
    own.remove();
  }
});

test('menus: arrows move through the items, Escape closes, and the focus comes back', async () => {
  const page = await openSheet('bar');
  await page.focus('[data-drop="source"]');
  await page.keyboard.press('Shift+F10');
  await page.waitForSelector('#modal [role=menuitem]');
  assert.equal(await page.locator('#modal-caption').isVisible(), false, 'no internal menu name shown');
  const items = await page.locator('#modal [role=menuitem]:not(:disabled)').allTextContents();
  const first = await page.evaluate(() => document.activeElement.textContent);
  await page.keyboard.press('ArrowDown');
  const second = await page.evaluate(() => document.activeElement.textContent);
  assert.notEqual(first, second);
  assert.equal(second, items[(items.indexOf(first) + 1) % items.length]);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#modal-backdrop[hidden]', { state: 'attached' });
  await idle(page);
  assert.equal(await page.evaluate(() => window.kestgagvState.prompt), null);
  assert.equal(await focusedKey(page), 'c:source');
  // Closed, it stays closed: the sheet's history holds it answered, so neither a reload (which
  // replays the history) nor an undo opens it again.
  await page.evaluate(() => window.kestgagvAct('drag region x1'));
  await idle(page);
  await page.reload();
  await page.waitForSelector('#tabs [role=tab]');
  await idle(page);
  assert.equal(await page.evaluate(() => window.kestgagvState.prompt), null, 'after a reload');
  assert.match(await page.locator('#preview').textContent(), /VAR\(region\)/);
  await page.click('#undo');
  await idle(page);
  assert.equal(await page.evaluate(() => window.kestgagvState.prompt), null, 'after an undo');
  assert.doesNotMatch(await page.locator('#preview').textContent(), /VAR\(region\)/);
  await page.context().close();
});

test('Escape cancels a prompt as its Cancel would, and Enter on a target sends the selection', async () => {
  const page = await openSheet('map-bar');
  await page.getByLabel('Geoset').selectOption({ label: 'Europe' });
  await idle(page);
  await page.evaluate(() => window.kestgagvAct('drag state geo'));
  await idle(page);
  // Keyboard only: select party in the source list, then Enter on the heights target.
  await page.focus('[data-drop="source"]');
  await page.keyboard.type('party');
  assert.deepEqual(await page.evaluate(() => window.kestgagvState && [...document.querySelectorAll('[data-drop="source"] li[aria-selected="true"]')].map((li) => li.dataset.name)), ['party']);
  await page.focus('[data-drop="heights"]');
  await page.keyboard.press('Enter');
  await page.getByRole('dialog').waitFor();
  assert.equal(await page.locator('#modal-caption').textContent(), '无法放置变量');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#modal-backdrop[hidden]', { state: 'attached' });
  await idle(page);
  assert.doesNotMatch(await page.locator('#preview').textContent(), /party/);
  assert.equal(await focusedKey(page), 'c:heights');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('type-ahead, tooltips, and a list that keeps its scroll and selection over an action', async () => {
  const page = await openSheet('bar');
  const list = page.locator('[data-drop="source"]');
  await list.focus();
  await page.keyboard.type('hei');
  const chosen = await page.evaluate(() => [...document.querySelectorAll('[data-drop="source"] li[aria-selected="true"]')].map((li) => li.dataset.name));
  const expected = await page.evaluate(() => [...document.querySelectorAll('[data-drop="source"] li')]
    .find((li) => li.dataset.name.toLowerCase().startsWith('hei') || li.dataset.text.toLowerCase().startsWith('hei')).dataset.name);
  assert.deepEqual(chosen, [expected]);
  assert.equal(await list.locator('li').first().getAttribute('title'), await list.locator('li').first().getAttribute('data-text'));
  await list.evaluate((el) => { el.scrollTop = 150; el.dispatchEvent(new Event('scroll')); });
  await page.evaluate(() => window.kestgagvAct('drag income y'));
  await idle(page);
  const after = page.locator('[data-drop="source"]');
  assert.ok(Math.abs(await after.evaluate((el) => el.scrollTop) - 150) <= 2, 'the list keeps its place');
  assert.equal(await after.locator(`li[data-name="${expected}"]`).getAttribute('aria-selected'), 'true');
  await page.context().close();
});

test('Alt and a letter reach the control: mnemonics drawn underlined, not as markers', async () => {
  const page = await openSheet('pie');
  assert.doesNotMatch(await page.locator('#buttons').textContent(), /&/);
  assert.equal(await page.locator('#buttons button[data-verb="paste"] u').textContent(), 'P');
  await page.getByRole('tab', { name: '饼图' }).click();
  await idle(page);
  const box = page.locator('[data-control="分区标签/类别"] input');
  assert.equal(await box.isChecked(), false);
  await page.keyboard.press('Alt+c');
  await idle(page);
  assert.equal(await page.locator('[data-control="分区标签/类别"] input').isChecked(), true);
  await page.context().close();
});

test('a refusal is shown in words by its control; help shows its file and topic; the command is saved', async () => {
  const page = await openSheet('bar');
  await page.getByRole('tab', { name: '标题' }).click();
  await idle(page);
  await page.evaluate(() => window.kestgagvAct(`set 图表标题 "${'x'.repeat(300)}"`));
  await idle(page);
  const bubble = page.locator('#page .refusal');
  assert.match(await bubble.textContent(), /255/);
  assert.doesNotMatch(await page.locator('#status').textContent(), /browser:|set 图表标题/);
  await page.click('button[data-key="button:9"]');
  await idle(page);
  await page.waitForSelector('#help:not([hidden])');
  // Our own words: what the dialog makes and the page's controls, no file name or topic number.
  const help = await page.locator('#help-text').textContent();
  assert.match(help, /Bars of one statistic/);
  assert.match(help, /X1: the categories along the axis/, 'the dialog\'s help page, docs/help/bar.md');
  assert.match(help, /图表标题/);
  assert.doesNotMatch(help, /\.hlp|\b\d{4}\b/);
  await page.evaluate(() => window.kestgagvAct('page 1\ndrag region x1\ndrag income y'));
  await idle(page);
  await page.click('button[data-verb="paste"]');
  await page.waitForSelector('#result:not([hidden])');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  assert.equal(download.suggestedFilename(), 'command.sps');
  const saved = readFileSync(await download.path(), 'utf8');
  assert.equal(saved, `${await page.locator('#command').textContent()}\n`);
  await page.context().close();
});

// A raw request on its own connection: what the server answers, and how long it took.
function raw(text, { wait = 15000 } = {}) {
  return new Promise((resolve) => {
    const started = Date.now();
    const { hostname, port } = new URL(server.url);
    const socket = net.connect(Number(port), hostname, () => socket.write(text));
    let got = '';
    let answered = null;
    socket.on('data', (d) => { got += d; answered ??= Date.now() - started; });
    // The server may answer and close while the body is still being written.
    socket.on('error', () => {});
    socket.on('close', () => resolve({ text: got, ms: answered ?? Date.now() - started }));
    socket.setTimeout(wait, () => socket.destroy());
  });
}

test('the server: bodies of unstated length, exact media types, slow bodies, frames and scripts', async () => {
  const host = new URL(server.url).host;
  // A chunked body is refused before a byte of it is read: the answer comes on the headers
  // alone. (Sent with the body, the answer could be lost to the reset a close with unread
  // bytes makes, whatever the server does.)
  const chunked = await raw(`POST /api/sheets HTTP/1.1\r\nHost: ${host}\r\nContent-Type: application/json\r\n` +
    'Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n');
  assert.match(chunked.text, /^HTTP\/1\.1 411/);
  assert.ok(chunked.ms < 2000, `answered after ${chunked.ms} ms`);
  // One length, in digits; the Host read in any case, as names are.
  const body = JSON.stringify({ dialog: 'bar' });
  for (const [lengths, status] of [[[`${body.length}`, '3'], 400], [['1e3'], 400], [[` ${body.length}`], 201]]) {
    const r = await raw(`POST /api/sheets HTTP/1.1\r\nHost: ${host.toUpperCase().replace('LOCALHOST', 'LocalHost')}\r\n` +
      `Content-Type: application/json\r\n${lengths.map((l) => `Content-Length: ${l}\r\n`).join('')}Connection: close\r\n\r\n${body}`);
    assert.match(r.text, new RegExp(`^HTTP/1\\.1 ${status}`), `${lengths.join(' and ')}: ${r.text.slice(0, 200)}`);
    const id = r.text.match(/"id":"([0-9a-f]+)"/)?.[1];
    if (id) await call(server.url, 'DELETE', `/api/sheets/${id}`, {});
  }
  // The media type is application/json, with parameters or none, and nothing that merely starts so.
  for (const [type, status] of [['application/json', 201], ['application/json; charset=utf-8', 201],
    ['application/jsonp', 415], ['application/json-patch+json', 415], ['text/plain', 415]]) {
    const res = await fetch(new URL('/api/sheets', server.url), {
      method: 'POST', headers: { 'Content-Type': type }, body: JSON.stringify({ dialog: 'bar' }) });
    assert.equal(res.status, status, type);
    if (res.status === 201) await call(server.url, 'DELETE', `/api/sheets/${(await res.json()).id}`, {});
  }
  // A body that never comes is given up after about five seconds.
  const slow = await raw(`POST /api/sheets HTTP/1.1\r\nHost: ${host}\r\nContent-Type: application/json\r\n` +
    'Content-Length: 40\r\n\r\n{"dialog":');
  assert.ok(slow.ms >= 4000 && slow.ms < 9000, `answered after ${slow.ms} ms`);
  assert.match(slow.text, /^HTTP\/1\.1 4\d\d/);
  // A body dripped a byte every three seconds, each read in time, is dropped once ten seconds
  // have passed, not held for the two minutes it would take.
  const dripped = await new Promise((resolve) => {
    const started = Date.now();
    const { hostname, port } = new URL(server.url);
    const socket = net.connect(Number(port), hostname, () => socket.write(
      `POST /api/sheets HTTP/1.1\r\nHost: ${host}\r\nContent-Type: application/json\r\nContent-Length: 40\r\n\r\n{`));
    const drip = setInterval(() => socket.write(' '), 3000);
    let got = '';
    socket.on('data', (d) => { got += d; });
    socket.on('error', () => {});
    socket.on('close', () => { clearInterval(drip); resolve({ text: got, ms: Date.now() - started }); });
    socket.setTimeout(30000, () => socket.destroy());
  });
  assert.ok(dripped.ms >= 9000 && dripped.ms < 17000, `dropped after ${dripped.ms} ms`);
  assert.match(dripped.text, /^HTTP\/1\.1 408/);
  // Never inside another site's frame; only the page's own scripts.
  for (const route of ['/', '/api/dialogs', '/app.js']) {
    const res = await fetch(new URL(route, server.url));
    assert.equal(res.headers.get('x-frame-options'), 'DENY', route);
    assert.match(res.headers.get('content-security-policy'), /script-src 'self';.*frame-ancestors 'none'/, route);
    assert.equal(res.headers.get('cross-origin-resource-policy'), 'same-origin', route);
    assert.equal(res.headers.get('cache-control'), 'no-store', route);
    assert.equal(res.headers.get('referrer-policy'), 'no-referrer', route);
  }
});
