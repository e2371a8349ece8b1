// `make bench`, the engines: a summary computed in PostgreSQL and in a two-shard ClickHouse
// cluster (the whole `kestgagv summary --engine` process) against the local path over the same
// cases as CSV (`--data`), for a mean by group, a box plot and a histogram, and a scatter with
// a regression line drawn (`render`: its density bins and the line's sums); then 10 million
// rows in the cluster: the summary's time and the bytes the engine sent back.
//   ratio engine-summary-vs-local 1000000 ENGINE CHART  RATIO   (engine seconds / local seconds)
//   time engine-summary 10000000 clickhouse CHART       SECONDS
//   bytes engine-summary 10000000 clickhouse CHART      BYTES   (of the answer; the cases: ...)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { DuckDBInstance } from '@duckdb/node-api';
import { KESTGAGV } from './common.mjs';
import { loadTable, startClickhouse, startPostgres } from './servers.mjs';

const folder = mkdtempSync(join(tmpdir(), 'kestgagv-engine-bench-'));
const duck = await (await DuckDBInstance.create(':memory:')).connect();

const CHARTS = {
  mean: 'IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(amount) TYPE = SCALE /BAR(MEAN) KEY=ON.',
  box: 'IGRAPH /X1 = VAR(region) TYPE = CATEGORICAL /Y = VAR(amount) TYPE = SCALE /BOX OUTLIERS = ON EXTREME = ON.',
  histogram: 'IGRAPH /X1 = VAR(amount) TYPE = SCALE /Y = $count /HISTOGRAM CUMULATIVE = OFF.',
  scatter: "IGRAPH /X1 = VAR(size) TYPE = SCALE /Y = VAR(amount) TYPE = SCALE /COLOR = VAR(region) TYPE = CATEGORICAL " +
    '/FITLINE METHOD = REGRESSION LINEAR LINE = TOTAL MEFFECT SPIKE=OFF /SCATTER COINCIDENT = NONE.',
};
// A scatter is drawn: the points' density and the lines, not a table.
const verb = (name) => (name === 'scatter' ? 'render' : 'summary');
for (const [name, text] of Object.entries(CHARTS)) writeFileSync(join(folder, `${name}.sps`), text + '\n');

async function writeCases(path, n) {
  // Five regions, an amount of many distinct values with a tail (so boxes have outliers).
  await duck.run(`COPY (SELECT ['north', 'south', 'east', 'west', 'centre'][1 + (i % 5)::INT] AS region,
                   round(100 * exp(random() * 2) + (i % 7), 2) AS amount, round(random() * 50, 3) AS size
                   FROM range(${n}) t(i)) TO '${path}' (HEADER)`);
}

function timed(args) {
  const times = [];
  let last;
  for (let r = 0; r < 3; r++) {
    const t0 = process.hrtime.bigint();
    last = spawnSync(KESTGAGV, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
    times.push(Number(process.hrtime.bigint() - t0) / 1e9);
    if (last.status !== 0) throw new Error(`${args.join(' ')}: ${last.stderr}`);
  }
  times.sort((a, b) => a - b);
  const bytes = Number((last.stderr.match(/\((\d+) bytes\)/) || [])[1] || NaN);
  return { seconds: times[1], bytes, out: last.stdout };
}

const pg = await startPostgres(folder);
const ch = await startClickhouse(folder);
try {
  const csv = join(folder, 'cases.csv');
  await writeCases(csv, 1_000_000);
  await loadTable(duck, { pg, ch }, 'cases', csv, folder);
  for (const [name] of Object.entries(CHARTS)) {
    const file = join(folder, `${name}.sps`);
    const local = timed([verb(name), file, '--data', csv]);
    for (const [engine, url] of [['postgresql', pg.url], ['clickhouse', ch.url]]) {
      const e = timed([verb(name), file, '--engine', url, '--table', 'cases']);
      console.log(`ratio engine-summary-vs-local 1000000 ${engine} ${name} ${(e.seconds / local.seconds).toFixed(2)}`
        + `  (${e.seconds.toFixed(3)} s against ${local.seconds.toFixed(3)} s; ${e.bytes} bytes back)`);
    }
  }
  const big = join(folder, 'big.csv');
  await writeCases(big, 10_000_000);
  await loadTable(duck, { ch }, 'big', big, folder);
  const caseBytes = statSync(big).size;
  for (const [name] of Object.entries(CHARTS)) {
    const e = timed([verb(name), join(folder, `${name}.sps`), '--engine', ch.url, '--table', 'big']);
    console.log(`time engine-summary 10000000 clickhouse ${name} ${e.seconds.toFixed(3)}`);
    console.log(`bytes engine-summary 10000000 clickhouse ${name} ${e.bytes}  (the cases as CSV: ${caseBytes})`);
  }
} finally {
  pg.stop();
  ch.stop();
  rmSync(folder, { recursive: true, force: true });
}
