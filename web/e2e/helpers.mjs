// Shared by the browser tests, the load test and the screenshots: a server of our own on
// loopback, Debian's chromium through playwright-core, and `kestgagv run` for the reference.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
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
  const url = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/[^\s]+\//);
      if (m) resolve(m[0]);
    });
    proc.on('exit', (code) => reject(new Error(`serve ended with ${code}: ${err}`)));
  });
  return {
    url,
    port: Number(new URL(url).port),
    stop: () => new Promise((resolve) => { proc.once('exit', resolve); proc.kill('SIGTERM'); }),
  };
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
