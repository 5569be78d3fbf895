// What serving the browser build with scripts/serve_web.py and keeping it in the service worker
// gives a player, in headless Chromium: bytes over the network and the time from the start of
// navigation to the first state the game hands the page, for
//   plain    a first visit served as the files are (python3 -m http.server)
//   served   a first visit served by scripts/serve_web.py (brotli copies for Chromium)
//   again    the next visit in the same browser, the service worker in charge
//   offline  the same with the network off
// Each run is a fresh browser profile, given a second to finish starting.
//
//     node bench/web_serve_bench.mjs SITE [RUNS]      (SITE: build-web/site; RUNS default 5)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { SPY } from '../tests/web/page_spy.mjs';

// playwright-core as the browser test installs it (tests/web), driving the system's Chromium.
const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [SITE, RUNS_ARG] = process.argv.slice(2);
if (!SITE || !fs.existsSync(path.join(SITE, 'index.html'))) {
  console.error('usage: node bench/web_serve_bench.mjs SITE [RUNS]');
  process.exit(2);
}
const RUNS = Number(RUNS_ARG || 5);
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const PY = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts a server and gives its base address, read from its first line.
function serve(args) {
  const child = spawn(PY, ['-u', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const seen = (chunk) => {
      out += chunk;
      const m = /port (\d+)|127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ child, base: `http://127.0.0.1:${m[1] || m[2]}/` });
    };
    child.stdout.on('data', seen);
    child.stderr.on('data', seen);
    child.on('exit', () => reject(new Error(`server ended: ${out}`)));
  });
}

// One visit in `context`: network bytes of the page's own requests and ms to the first payload.
async function visit(context, base) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  const fromNetwork = new Set();
  let bytes = 0;
  cdp.on('Network.responseReceived', (e) => {
    const r = e.response;
    if (!r.fromServiceWorker && !r.fromDiskCache && !r.fromPrefetchCache) fromNetwork.add(e.requestId);
  });
  cdp.on('Network.loadingFinished', (e) => {
    if (fromNetwork.has(e.requestId)) bytes += e.encodedDataLength;
  });
  await page.goto(base);
  await page.waitForFunction(() => window.__spy.calls.length > 0, null, { timeout: 60000 });
  const ms = await page.evaluate(() => window.__spy.calls[0].t);
  await cdp.detach();
  return { page, bytes, ms };
}

async function browser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-serve-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, viewport: { width: 1280, height: 800 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  await context.addInitScript(SPY);
  await sleep(1000);
  return { context, done: async () => { await context.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

const plain = await serve(['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', SITE]);
const served = await serve([path.join(ROOT, 'scripts/serve_web.py'), '--port', '0', SITE]);
const results = { plain: [], served: [], again: [], offline: [] };
try {
  for (let i = 0; i < RUNS; i++) {
    {
      const b = await browser();
      results.plain.push(await visit(b.context, plain.base));
      await b.done();
    }
    const b = await browser();
    const first = await visit(b.context, served.base);
    results.served.push(first);
    await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
    await first.page.close();
    const again = await visit(b.context, served.base);
    results.again.push(again);
    await again.page.close();
    await b.context.setOffline(true);
    results.offline.push(await visit(b.context, served.base));
    await b.done();
    process.stderr.write(`run ${i + 1}/${RUNS}\n`);
  }
} finally {
  plain.child.kill();
  served.child.kill();
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
console.log(`${RUNS} runs, ${SITE}`);
for (const [name, rs] of Object.entries(results)) {
  const ms = rs.map((r) => r.ms);
  console.log(`  ${name.padEnd(8)} network ${String(Math.round(median(rs.map((r) => r.bytes)) / 1024)).padStart(5)} KiB` +
    `   first payload ${median(ms).toFixed(0)} ms (${Math.min(...ms).toFixed(0)}-${Math.max(...ms).toFixed(0)})`);
}
process.exit(0);
