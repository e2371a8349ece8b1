// `make bench`, the server over a large file: `kestgagv serve --data` over npm vega-datasets'
// flights-3m.parquet written as CSV by DuckDB (106 MB). One sheet with a chart drawn, then ten:
// the server's memory (resident, from /proc) with ten against with one, and how long the
// eleventh sheet takes to open with its chart.
//   ratio serve-ten-sheets-memory RATIO   (resident with ten sheets / with one)
//   time serve-sheet-open SECONDS          (the eleventh sheet's opening)
//   ratio serve-closed-memory RATIO        (resident once every sheet closed / before the first)
// and, on standard error, the eleventh sheet's two drops and chart.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DuckDBInstance } from '@duckdb/node-api';
import { KESTGAGV } from './common.mjs';

const folder = mkdtempSync(join(tmpdir(), 'kestgagv-serve-bench-'));
const parquet = new URL('../../render/vega/node_modules/vega-datasets/data/flights-3m.parquet', import.meta.url).pathname;
const csv = join(folder, 'flights.csv');
const duck = await (await DuckDBInstance.create(':memory:')).connect();
await duck.run(`COPY (SELECT * FROM read_parquet('${parquet}')) TO '${csv}' (HEADER)`);

const server = spawn(KESTGAGV, ['serve', '--port', '0', '--data', csv, '--settings', '',
  '--scratch', join(folder, 'scratch')], { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, KESTGAGV_CACHE_DIR: join(folder, 'cache') } });
const base = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/(http:\/\/\S+\/)\n/);
    if (m) resolve(m[1]);
  });
  server.on('exit', (code) => reject(new Error(`serve ended with ${code}`)));
});
const post = async (route, body) => {
  const res = await fetch(new URL(route, base), { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  return res.json();
};
const resident = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${server.pid}/status`, 'utf8'))[1]) / 1024;

// A sheet as a person makes one: opened, the carrier on X1 and the delay on Y, its chart drawn.
async function sheet() {
  const opened = await post('/api/sheets', { dialog: 'bar' });
  const state = await post(`/api/sheets/${opened.id}/actions`, { script: 'drag origin x1\ndrag delay y' });
  if (!state.chart || !state.chart.spec) throw new Error(`no chart: ${JSON.stringify(state.chart || state.error)}`);
  await post(`/api/sheets/${opened.id}/alive`, {});
  return opened.id;
}

try {
  const before = resident();
  const ids = [await sheet()];
  const one = resident();
  for (let i = 0; i < 9; i++) ids.push(await sheet());
  const ten = resident();
  // The eleventh sheet: opened, then its chart drawn (the columns are read already).
  const t0 = process.hrtime.bigint();
  const opened = await post('/api/sheets', { dialog: 'bar' });
  const eleventh = Number(process.hrtime.bigint() - t0) / 1e9;
  const t1 = process.hrtime.bigint();
  const drawn = await post(`/api/sheets/${opened.id}/actions`, { script: 'drag origin x1\ndrag delay y' });
  const chart = Number(process.hrtime.bigint() - t1) / 1e9;
  if (!drawn.chart || !drawn.chart.spec) throw new Error('the eleventh sheet drew no chart');
  ids.push(opened.id);
  // Every sheet closed: the cases go with the last, and their memory back to the system.
  for (const id of ids) {
    await fetch(new URL(`/api/sheets/${id}`, base), { method: 'DELETE', headers: { 'Content-Type': 'application/json' } });
  }
  const closed = resident();
  console.error(`memory serve-before-sheets ${before.toFixed(0)} MB\nmemory serve-closed ${closed.toFixed(0)} MB`);
  console.log(`ratio serve-closed-memory ${(closed / before).toFixed(2)}`);
  console.error(`time serve-sheet-chart ${chart.toFixed(3)}`);
  console.error(`memory serve-one-sheet ${one.toFixed(0)} MB\nmemory serve-ten-sheets ${ten.toFixed(0)} MB\nsize flights-csv ${(statSync(csv).size / 1048576).toFixed(0)} MB`);
  console.log(`ratio serve-ten-sheets-memory ${(ten / one).toFixed(2)}`);
  console.log(`time serve-sheet-open ${eleventh.toFixed(3)}`);
} finally {
  server.kill('SIGTERM');
  rmSync(folder, { recursive: true, force: true });
}
