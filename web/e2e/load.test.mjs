// Load on loopback: 20 clients of 100 actions each against one server. Nothing is lost: each
// client's command is its script's command through `kestgagv run`, and the shared settings file
// stays readable. Prints the 99th-percentile latency of an action.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startServer, scratchFolder, runScript, call } from './helpers.mjs';

const CLIENTS = 20;
const ACTIONS = 100;

// A client's script: wandering over the pages and fields, then its drops and OK; 100 actions.
function script(client) {
  const plans = [
    { dialog: 'bar', drops: ['drag region x1', 'drag income y', 'drag gender color'], wander: ['page 2', 'page 1', 'set 显示键 off', 'set 显示键 on'] },
    { dialog: 'pie', drops: ['drag region slice', 'drag sales summaryvar'], wander: ['page 2', 'page 1', 'page 3', 'page 1'] },
    { dialog: 'scatter', drops: ['drag age x1', 'drag salary y'], wander: ['page 2', 'page 1', 'page 3', 'page 1'] },
    { dialog: 'map-bar', drops: ['set Geoset Europe', 'drag state geo', 'drag sales heights'], wander: ['page 2', 'page 1', 'page 3', 'page 1'] },
  ];
  const plan = plans[client % plans.length];
  const actions = [];
  while (actions.length < ACTIONS - plan.drops.length - 2) {
    actions.push(plan.wander[actions.length % plan.wander.length]);
  }
  actions.push('page 1', ...plan.drops, 'ok');
  return { dialog: plan.dialog, actions };
}

test(`${CLIENTS} clients of ${ACTIONS} actions`, { timeout: 300000 }, async () => {
  const folder = scratchFolder();
  const server = await startServer(folder);
  try {
    const clients = Array.from({ length: CLIENTS }, (_, i) => script(i));
    // Every sheet opens before any hands a command over, so each starts from the same settings
    // as its reference run.
    const sheets = await Promise.all(clients.map((c) => call(server.url, 'POST', '/api/sheets', { dialog: c.dialog })));
    sheets.forEach((s) => assert.equal(s.status, 201));
    const latencies = [];
    const finals = await Promise.all(clients.map(async (c, i) => {
      let last;
      for (const action of c.actions) {
        const started = performance.now();
        last = await call(server.url, 'POST', `/api/sheets/${sheets[i].body.id}/actions`, { script: action });
        latencies.push(performance.now() - started);
        assert.equal(last.status, 200, `${c.dialog}: ${action}: ${last.body.error}`);
      }
      return last.body.command;
    }));
    for (const [i, c] of clients.entries()) {
      const own = scratchFolder();
      try {
        assert.equal(finals[i], runScript(c.dialog, c.actions.join('\n') + '\n', own.settings), `client ${i}`);
      } finally {
        own.remove();
      }
    }
    JSON.parse(readFileSync(folder.settings, 'utf8'));
    latencies.sort((a, b) => a - b);
    const p99 = latencies[Math.floor(latencies.length * 0.99)];
    console.log(`load: ${latencies.length} actions, p50 ${latencies[Math.floor(latencies.length / 2)].toFixed(1)} ms, p99 ${p99.toFixed(1)} ms`);
  } finally {
    await server.stop();
    folder.remove();
  }
});
