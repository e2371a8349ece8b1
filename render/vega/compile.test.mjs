// Every golden specification compiles with vega-lite's compiler with no warning, and Vega draws
// it as SVG. Further files or folders of specifications may be named on the command line
// (KESTGAGV_SPECS, colon-separated), as the random-action tester's corpus is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as vl from 'vega-lite';
import * as vega from 'vega';

const here = dirname(fileURLToPath(import.meta.url));
const places = [join(here, '..', '..', 'tests', 'render'),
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

test('every specification compiles without a warning and draws', async () => {
  const files = specs();
  assert.ok(files.length >= 20, `only ${files.length} specifications`);
  for (const file of files) {
    const spec = JSON.parse(readFileSync(file, 'utf8'));
    const { logger, said } = keeper();
    const compiled = vl.compile(spec, { logger });
    assert.deepEqual(said, [], `${file}: ${said.join('; ')}`);
    const view = new vega.View(vega.parse(compiled.spec), { renderer: 'none' });
    const svg = await view.toSVG();
    assert.ok(svg.startsWith('<svg'), file);
    view.finalize();
  }
});
