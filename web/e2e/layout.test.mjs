// Every page of every dialog as drawn: every control of the page is there, no two visible
// controls overlap, no text runs out of its control (checked with the elements' boxes), and
// axe-core finds no serious or critical barrier.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, launchBrowser, scratchFolder, call, barriers, waitUntil } from './helpers.mjs';

let folder, server, browser, page;

before(async () => {
  folder = scratchFolder();
  server = await startServer(folder);
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
});

after(async () => {
  await browser?.close();
  await server?.stop();
  folder?.remove();
});

// What the page shows of the active page: problems found, as texts.
function problems() {
  const view = window.kestgagvState.view;
  const out = [];
  const page = document.getElementById('page');
  const drawn = [...page.querySelectorAll(':scope > .c')];
  // Every visible control of the template has its element.
  const kinds = new Set(['text', 'group', 'check', 'radio', 'picture-radio', 'button', 'picture-button',
    'picture', 'edit', 'measure', 'combo', 'drop-down', 'image-drop-down', 'slider', 'spin', 'list',
    'check-list', 'target']);
  for (const c of view.controls.filter((x) => !x.sheetLevel && kinds.has(x.kind))) {
    if (!drawn.some((el) => el.dataset.id === String(c.id) && el.dataset.kind === c.kind)) {
      out.push(`missing ${c.kind} ${c.name || c.text || c.id}`);
    }
  }
  // A greyed control says why.
  for (const c of view.controls.filter((x) => !x.sheetLevel && !x.enabled && kinds.has(x.kind) && !x.why)) {
    out.push(`greyed without a reason: ${c.kind} ${c.name || c.text || c.id}`);
  }
  // Frames hold other controls by design: group boxes and the axis picture.
  const solid = drawn.filter((el) => !['group', 'picture'].includes(el.dataset.kind) &&
    !el.classList.contains('axis-caption') && el.offsetWidth > 0);
  const name = (el) => `${el.dataset.kind} ${el.dataset.control || el.textContent.trim().slice(0, 12)}`;
  const box = (el) => el.getBoundingClientRect();
  for (let i = 0; i < solid.length; ++i) {
    for (let j = i + 1; j < solid.length; ++j) {
      const a = box(solid[i]), b = box(solid[j]);
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > 1 && h > 1) out.push(`overlap: ${name(solid[i])} / ${name(solid[j])}`);
    }
  }
  // Texts fit their controls: labels, choices, buttons and the group captions.
  const texts = [...page.querySelectorAll('.c.text:not(.axis-caption), .c .choice-text:not(.sr-only), button.c, fieldset.c legend')];
  for (const el of texts) {
    if (el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 2) {
      out.push(`cut: ${el.textContent.trim().slice(0, 30)} (${el.scrollWidth}x${el.scrollHeight} in ${el.clientWidth}x${el.clientHeight})`);
    }
  }
  // Fields show their whole value at a height the text fits in.
  for (const el of page.querySelectorAll('input:not([type]), input[type="text"], input[inputmode], select')) {
    const b = el.getBoundingClientRect();
    if (b.height < 14) out.push(`too low: ${el.getAttribute('aria-label')} (${b.height}px)`);
    if (el.tagName === 'INPUT' && el.scrollWidth > el.clientWidth + 1) out.push(`value cut: ${el.getAttribute('aria-label')}`);
  }
  // Nothing leaves the page.
  const p = box(page);
  for (const el of solid) {
    const b = box(el);
    if (b.right > p.right + 1 || b.bottom > p.bottom + 1) out.push(`outside: ${name(el)}`);
  }
  return out;
}

test('every page of every dialog: all controls there, none overlapping, no text cut', async () => {
  const { body: dialogs } = await call(server.url, 'GET', '/api/dialogs');
  const found = [];
  const sizes = new Map();
  await page.goto(server.url);
  await page.waitForSelector('#gallery-groups button[data-dialog]');
  found.push(...await barriers(page, 'gallery'));
  for (const d of dialogs.filter((x) => x.name !== 'agv')) {
    await page.goto(server.url);
    await page.click(`button[data-dialog="${d.name}"]`);
    await page.waitForSelector('#tabs [role=tab]');
    const tabs = await page.locator('#tabs [role=tab]').count();
    for (let t = 0; t < tabs; ++t) {
      await page.locator('#tabs [role=tab]').nth(t).click();
      await waitUntil(page, (i) => document.body.dataset.busy === 'no' &&
        window.kestgagvState.view.active === i, t);
      for (const p of await page.evaluate(problems)) found.push(`${d.name} page ${t + 1}: ${p}`);
      found.push(...await barriers(page, `${d.name} page ${t + 1}`));
      const size = await page.locator('#page').boundingBox();
      sizes.set(`${d.name}:${t}`, `${size.width}x${size.height}`);
    }
    // One size across the tabs, as a property sheet has.
    const own = [...sizes].filter(([k]) => k.startsWith(`${d.name}:`)).map(([, v]) => v);
    await page.locator('#tabs [role=tab]').nth(0).click();
    await waitUntil(page, () => document.body.dataset.busy === 'no' && window.kestgagvState.view.active === 0);
    const back = await page.locator('#page').boundingBox();
    if (`${back.width}x${back.height}` !== own[own.length - 1]) found.push(`${d.name}: the sheet changes size between tabs`);
    await page.click('button[data-verb="cancel"]');
    await page.waitForSelector('#gallery:not([hidden])');
  }
  assert.deepEqual(found, []);
});
