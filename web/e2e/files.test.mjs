// Picture files in one command: every demo chart and map drawn through `kestgagv render -o` as
// SVG, PNG, PDF and HTML, and each read back as a person's program reads it. The SVG parses and
// holds the marks Vega's own scenegraph holds; the PNG decodes at the size asked and is not
// blank; the PDF is one page holding the chart's texts; the HTML draws the chart in Chromium
// with the network off.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import { launchBrowser, scratchFolder, binary } from './helpers.mjs';

let browser, folder;

before(async () => {
  folder = scratchFolder();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  folder?.remove();
});

function render(sps, out, extra = [], env = process.env) {
  return spawnSync(binary, ['render', sps, '-o', out, ...extra], { encoding: 'utf8', env });
}

// Every chart and map of the demo, each as its command's file.
function demoCommands() {
  const out = execFileSync(binary, ['demo', '--settings', path.join(folder.dir, 'demo-settings.json')],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  return out.split('\n').map((line) => line.match(/^([\w-]+): ((?:IGRAPH|MAPS) .*)$/)).filter(Boolean)
    .map(([, name, command]) => {
      const sps = path.join(folder.dir, `${name}.sps`);
      writeFileSync(sps, `${command}\n`);
      return { name, sps };
    });
}

// Runs `work` over the items, `width` at a time.
async function eachLimited(items, width, work) {
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < items.length) await work(items[next++]);
  }));
}

// Marks by kind: in Vega's scenegraph (`scene`), or as elements of a drawn SVG (`svg`). A line,
// an area and a trail are one element a mark; every other kind one element an item.
const kCounters = `
  window.sceneCounts = (root) => {
    const counts = {};
    (function walk(mark) {
      if (mark.marktype !== 'group') {
        const n = ['line', 'area', 'trail'].includes(mark.marktype) ? Math.min(mark.items.length, 1) : mark.items.length;
        counts[mark.marktype] = (counts[mark.marktype] || 0) + n;
      }
      for (const item of mark.items) for (const child of item.items || []) walk(child);
    })(root);
    return counts;
  };
  window.svgCounts = (svg) => {
    const counts = {};
    for (const g of svg.querySelectorAll('g.role-mark, g[class*="mark-"]')) {
      const type = (g.getAttribute('class') || '').match(/\\bmark-(\\w+)/)?.[1];
      if (!type || type === 'group') continue;
      counts[type] = (counts[type] || 0) + g.children.length;
    }
    return counts;
  };
`;

test('every demo chart and map as SVG, PNG, PDF and HTML through render -o', async () => {
  const charts = demoCommands();
  assert.ok(charts.length >= 25, `the demo draws ${charts.length} charts`);
  assert.ok(charts.some((c) => c.name.startsWith('map-')), 'maps among them');
  const failures = [];
  await eachLimited(charts, 4, async ({ name, sps }) => {
    for (const kind of ['vl.json', 'svg', 'png', 'pdf', 'html']) {
      const r = render(sps, path.join(folder.dir, `${name}.${kind}`));
      if (r.status !== 0) failures.push(`${name}.${kind}: exit ${r.status}: ${r.stderr}`);
    }
  });
  assert.deepEqual(failures, []);

  const context = await browser.newContext();
  // The network is off: only the files themselves may be read.
  await context.setOffline(true);
  const fetched = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith('file:')) return route.continue();
    fetched.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  for (const { name } of charts) {
    const file = (kind) => path.join(folder.dir, `${name}.${kind}`);
    const spec = JSON.parse(readFileSync(file('vl.json'), 'utf8'));

    await page.goto(pathToFileURL(file('html')).href);
    await page.waitForSelector('#chart svg g.role-mark', { timeout: 30000 });
    await page.addScriptTag({ content: kCounters });
    const drawn = await page.evaluate(async ({ spec, svgText }) => {
      const { vega, vegaLite } = window;
      const view = new vega.View(vega.parse(vegaLite.compile(spec).spec), { renderer: 'none' });
      await view.runAsync();
      const scene = window.sceneCounts(view.scenegraph().root);
      view.finalize();
      const doc = new DOMParser().parseFromString(svgText, 'image/svg+xml');
      const root = doc.documentElement;
      return {
        scene,
        html: window.svgCounts(document.querySelector('#chart svg')),
        parseError: doc.querySelector('parsererror')?.textContent ?? '',
        svg: window.svgCounts(root),
        width: Number(root.getAttribute('width')),
        height: Number(root.getAttribute('height')),
      };
    }, { spec, svgText: readFileSync(file('svg'), 'utf8') });
    assert.equal(drawn.parseError, '', `${name}.svg parses`);
    assert.ok(Object.values(drawn.scene).reduce((a, b) => a + b, 0) > 0, `${name}: Vega draws marks`);
    assert.deepEqual(drawn.svg, drawn.scene, `${name}.svg holds the scenegraph's marks`);
    assert.deepEqual(drawn.html, drawn.scene, `${name}.html draws the scenegraph's marks`);

    // The PNG decoded by the browser: twice the SVG's size by default, and not one colour.
    const png = await page.evaluate(async (bytes) => {
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = canvas.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const data = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
      let inked = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 240 || data[i + 1] < 240 || data[i + 2] < 240) ++inked;
      return { width: bitmap.width, height: bitmap.height, inked: inked / (data.length / 4) };
    }, [...readFileSync(file('png'))]);
    assert.equal(png.width, Math.ceil(drawn.width * 2), `${name}.png width`);
    assert.equal(png.height, Math.ceil(drawn.height * 2), `${name}.png height`);
    assert.ok(png.inked > 0.01, `${name}.png is drawn (${(png.inked * 100).toFixed(2)}% inked)`);

    // The PDF: one page, its texts as text.
    const info = execFileSync('pdfinfo', [file('pdf')], { encoding: 'utf8' });
    assert.match(info, /^Pages:\s+1$/m, `${name}.pdf has one page`);
    const pdfText = execFileSync('pdftotext', [file('pdf'), '-'], { encoding: 'utf8' }).replace(/\s+/g, '');
    const titles = await page.evaluate(() => [...document.querySelectorAll(
      '#chart svg g.role-title-text text, #chart svg g.role-axis-title text, #chart svg g.role-legend-title text')]
      .map((t) => t.textContent).filter((t) => t.trim()));
    assert.ok(titles.length > 0, `${name}: the chart has titles`);
    for (const t of titles) assert.ok(pdfText.includes(t.replace(/\s+/g, '')), `${name}.pdf holds "${t}"`);
  }
  assert.deepEqual(fetched, [], 'nothing is fetched from the network');
  assert.deepEqual(pageErrors, []);
  await context.close();
});

test('--format, --scale, --width and --height; refusals in words', async () => {
  const sps = path.join(folder.dir, 'bar-sized.sps');
  // Settings of its own: the bar dialog's defaults, a plain bar chart.
  writeFileSync(sps, execFileSync(binary, ['run', 'bar', '--settings', path.join(folder.dir, 'settings.json'),
    '-e', 'drag region x1; drag income y; ok'], { encoding: 'utf8' }));
  // --format wins over the name; the size is the plot's, the scale the PNG's.
  const named = path.join(folder.dir, 'sized.picture');
  let r = render(sps, named, ['--format', 'png', '--scale', '1', '--width', '300', '--height', '200']);
  assert.equal(r.status, 0, r.stderr);
  r = render(sps, path.join(folder.dir, 'sized.vl.json'), ['--width', '300', '--height', '200']);
  assert.equal(r.status, 0, r.stderr);
  r = render(sps, path.join(folder.dir, 'sized.svg'), ['--width', '300', '--height', '200']);
  assert.equal(r.status, 0, r.stderr);
  const spec = JSON.parse(readFileSync(path.join(folder.dir, 'sized.vl.json'), 'utf8'));

  const page = await browser.newPage();
  await page.setContent(`<script>${readFileSync('../../render/vega/node_modules/vega/build/vega.min.js', 'utf8')}</script>`
    + `<script>${readFileSync('../../render/vega/node_modules/vega-lite/build/vega-lite.min.js', 'utf8')}</script>`);
  const drawn = await page.evaluate(async ({ spec, svgText, bytes }) => {
    const { vega, vegaLite } = window;
    const view = new vega.View(vega.parse(vegaLite.compile(spec).spec), { renderer: 'none' });
    await view.runAsync();
    const plot = { width: view.width(), height: view.height() };
    view.finalize();
    const root = new DOMParser().parseFromString(svgText, 'image/svg+xml').documentElement;
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
    return { plot, svg: [Number(root.getAttribute('width')), Number(root.getAttribute('height'))],
      png: [bitmap.width, bitmap.height] };
  }, { spec, svgText: readFileSync(path.join(folder.dir, 'sized.svg'), 'utf8'), bytes: [...readFileSync(named)] });
  await page.close();
  assert.equal(spec.width, 300);
  assert.deepEqual(drawn.plot, { width: 300, height: 200 });
  assert.deepEqual(drawn.png, drawn.svg.map(Math.ceil), 'at --scale 1 the PNG is the SVG\'s size');

  // Refused in words, and nothing written in place of the file asked for.
  const cases = [
    [['--format', 'gif'], 'out.png', /--format gif: svg, png, pdf, html or vl\.json/],
    [[], 'out.jpg', /pictures are written as svg, png, pdf, html or vl\.json/],
    [['--scale', '0'], 'out.png', /--scale/],
    [['--width', '-3'], 'out.svg', /--width/],
  ];
  for (const [extra, out, message] of cases) {
    const target = path.join(folder.dir, out);
    r = render(sps, target, extra);
    assert.equal(r.status, 2, `${extra.join(' ')} ${out}`);
    assert.match(r.stderr, message);
    assert.ok(!existsSync(target), `${out} is not written`);
  }
  // Without node a picture names what to install; Vega-Lite JSON needs none of it.
  const noNode = { ...process.env, PATH: path.join(folder.dir, 'empty-path') };
  r = render(sps, path.join(folder.dir, 'no-node.png'), [], noNode);
  assert.equal(r.status, 2);
  assert.match(r.stderr, /needs Node\.js 20 \(`node` on the PATH\)/);
  assert.ok(!existsSync(path.join(folder.dir, 'no-node.png')));
  r = render(sps, path.join(folder.dir, 'no-node.vl.json'), [], noNode);
  assert.equal(r.status, 0, r.stderr);
});
