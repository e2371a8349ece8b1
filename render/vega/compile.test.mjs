// Every golden chart compiles with vega-lite's compiler with no warning, and Vega draws
// it as SVG. Further files or folders of Vega-Lite charts may be named on the command line
// (KESTGAGV_SPECS, colon-separated), as the random-action tester's corpus is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { spawnSync } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as vl from 'vega-lite';
import * as vega from 'vega';

const here = dirname(fileURLToPath(import.meta.url));
const places = [join(here, '..', '..', 'tests', 'render'), join(here, '..', '..', 'tests', 'render', 'maps'),
  join(here, '..', '..', 'tests', 'render', 'dates'),
  ...(process.env.KESTGAGV_SPECS ? process.env.KESTGAGV_SPECS.split(':') : [])];

function specs() {
  const files = [];
  for (const place of places) {
    if (statSync(place).isDirectory()) {
      for (const f of readdirSync(place)) if (f.endsWith('.vl.json')) files.push(join(place, f));
    } else {
      files.push(place);
    }
  }
  return files;
}

// A logger that keeps what the compiler would warn of.
function keeper() {
  const said = [];
  const logger = {
    level() { return logger; },
    error(...m) { said.push(['error', ...m].join(' ')); return logger; },
    warn(...m) { said.push(['warn', ...m].join(' ')); return logger; },
    info() { return logger; },
    debug() { return logger; },
  };
  return { logger, said };
}

async function compileAll(files) {
  for (const file of files) {
    const spec = JSON.parse(readFileSync(file, 'utf8'));
    const { logger, said } = keeper();
    let svg = '';
    try {
      const compiled = vl.compile(spec, { logger });
      assert.deepEqual(said, [], `${file}: ${said.join('; ')}`);
      // The interpreter, as the browser page uses it: no expression is compiled with eval.
      const view = new vega.View(vega.parse(compiled.spec, null, { ast: true }),
        { renderer: 'none', expr: vega.expressionInterpreter, logger, logLevel: vega.Warn });
      svg = await view.toSVG();
      view.finalize();
      // Nor a warning when Vega draws it.
      assert.deepEqual(said, [], `${file}: ${said.join('; ')}`);
    } catch (e) {
      assert.fail(`${file}: ${e.message}`);
    }
    assert.ok(svg.startsWith('<svg'), file);
  }
}

test('every chart compiles without a warning and draws', async () => {
  const files = specs();
  assert.ok(files.length >= 20, `only ${files.length} charts`);
  await compileAll(files);
});

// The commands the random-action tester wrote: each is drawn over the bundled sample, or
// refused with its reason (exit 2), and every drawing compiles and draws.
test('the random-action tester\'s commands draw, or say why not', async () => {
  const kestgagv = process.env.KESTGAGV;
  assert.ok(kestgagv, 'KESTGAGV names the kestgagv program');
  const corpus = join(here, '..', '..', 'fuzz', 'corpus', 'commands');
  const out = mkdtempSync(join(tmpdir(), 'kestgagv-specs-'));
  try {
    const drawn = [];
    for (const f of readdirSync(corpus).filter((f) => f.endsWith('.sps'))) {
      const spec = join(out, f.replace(/\.sps$/, '.vl.json'));
      const r = spawnSync(kestgagv, ['render', join(corpus, f), '-o', spec], { encoding: 'utf8' });
      if (r.status === 2) {
        assert.match(r.stderr, /^error: .+: .+/m, `${f}: refused without a reason`);
        continue;
      }
      assert.equal(r.status, 0, `${f}: ${r.stderr}`);
      drawn.push(spec);
    }
    assert.ok(drawn.length >= 20, `only ${drawn.length} drawn`);
    await compileAll(drawn);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});

// Read back from what Vega draws: the legend of a scatter with a total and subgroup fit lines
// names the subgroups only (the total line once stood in it as "undefined").
test('a total fit line is no group of the legend', async () => {
  const spec = JSON.parse(readFileSync(join(here, '..', '..', 'tests', 'render', 'scatter-fit.vl.json'), 'utf8'));
  const view = new vega.View(vega.parse(vl.compile(spec).spec), { renderer: 'none' });
  await view.runAsync();
  const labels = [];
  (function walk(node) {
    for (const item of node.items || []) {
      if (node.role === 'legend-label') labels.push(item.text);
      if (item.items) for (const child of item.items) walk(child);
    }
  })(view.scenegraph().root);
  view.finalize();
  assert.deepEqual(labels, ['Female', 'Male']);
});

// Read back from what Vega draws: stacked segments stand in the legend's order, the legend's
// first on top, whatever the category order (descending here, against the values' own).
test('stacked segments stand in the order of their legend', async () => {
  const out = mkdtempSync(join(tmpdir(), 'kestgagv-stack-'));
  try {
    const spec = join(out, 'stack.vl.json');
    const r = spawnSync(process.env.KESTGAGV, ['render', '-', '--data', join(here, '..', '..', 'tests', 'render', 'cases.json'), '-o', spec], {
      input: 'IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(income) TYPE = SCALE /COLOR = VAR(gender) /CATORDER VAR(gender) (DESCENDING VALUES OMITEMPTY) /STACKBAR (SUM) .',
      encoding: 'utf8',
    });
    assert.equal(r.status, 0, r.stderr);
    const view = new vega.View(vega.parse(vl.compile(JSON.parse(readFileSync(spec, 'utf8'))).spec), { renderer: 'none' });
    await view.runAsync();
    const legend = [];
    const tops = new Map();
    (function walk(node) {
      for (const item of node.items || []) {
        if (node.role === 'legend-label') legend.push(item.text);
        if (node.marktype === 'rect' && item.datum && item.datum.color) {
          const bars = tops.get(item.datum.x1) ?? [];
          bars.push([item.y, item.datum.color]);
          tops.set(item.datum.x1, bars);
        }
        if (item.items) for (const child of item.items) walk(child);
      }
    })(view.scenegraph().root);
    view.finalize();
    assert.deepEqual(legend, ['Male', 'Female']);
    for (const [region, bars] of tops) {
      assert.deepEqual(bars.sort((a, b) => a[0] - b[0]).map((b) => b[1]), legend, region);
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});
