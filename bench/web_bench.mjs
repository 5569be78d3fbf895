// Browser build figures, measured in headless Chromium on each site directory given:
//
//   load   cold (fresh profile, empty cache, a browser that has finished starting): the bytes the page downloads, raw and as gzip -9
//          would send them, and the time from the start of navigation to the first state the
//          game hands the page (median and range over RUNS loads);
//   still  the renderer's main-thread busy time (CDP Performance.getMetrics TaskDuration) over
//          5 s while a question waits for an answer, as a share of one core, and how often the
//          canvas was painted meanwhile.
//
// Usage: node bench/web_bench.mjs NAME=SITE_DIR [NAME=SITE_DIR ...]
// Environment: RUNS (default 5), STILL_SECONDS (default 5), SETTLE_MS (how long the fresh
// browser may finish starting before the page is opened, default 1000; 0 opens it at once).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { CHROMIUM, CHROMIUM_ARGS } from '../tests/web/browser.mjs';
import { SPY } from '../tests/web/page_spy.mjs';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const RUNS = Number(process.env.RUNS || 5);
const STILL_SECONDS = Number(process.env.STILL_SECONDS || 5);
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 1000);
const sites = process.argv.slice(2).map((arg) => {
  const eq = arg.indexOf('=');
  return eq > 0 ? { name: arg.slice(0, eq), dir: arg.slice(eq + 1) } : { name: arg, dir: arg };
});
if (!sites.length) {
  console.error('usage: node bench/web_bench.mjs NAME=SITE_DIR [NAME=SITE_DIR ...]');
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function serve(dir) {
  return new Promise((resolve, reject) => {
    const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
    const server = spawn(python, ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const onData = (d) => {
      out += d;
      const m = /port (\d+)/.exec(out);
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1]}/` });
    };
    server.stdout.on('data', onData);
    server.stderr.on('data', onData);
    server.on('exit', () => reject(new Error(`server for ${dir} ended: ${out}`)));
  });
}

async function withBrowser(fn) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 1280, height: 800 },
    args: CHROMIUM_ARGS,
  });
  try {
    await context.addInitScript(SPY);
    const page = context.pages()[0] || (await context.newPage());
    return await fn(page, context);
  } finally {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function waitFor(page, pred, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const hit = await page.evaluate(pred);
    if (hit) return hit;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

async function coldLoad(url, dir) {
  return withBrowser(async (page) => {
    const files = new Map();
    page.on('response', (r) => {
      const u = new URL(r.url());
      if (u.origin === new URL(url).origin) files.set(u.pathname, r.status());
    });
    // A player's browser is already running when the page is opened: let the fresh browser
    // finish starting up first, so that its own start-up work does not land in the figure.
    if (SETTLE_MS > 0) {
      await page.goto('about:blank');
      await sleep(SETTLE_MS);
    }
    await page.goto(url);
    const t = await waitFor(page, () => window.__spy.calls.length && window.__spy.calls[0].t, 'the first payload');
    // When the last file had arrived: the rest is compiling, starting and the first frame.
    const fetched = await page.evaluate(() => Math.max(...performance.getEntriesByType('resource')
      .map((e) => e.responseEnd)));
    let raw = 0;
    let gz = 0;
    const perFile = {};
    for (const [p, status] of files) {
      if (status !== 200) continue;
      const file = path.join(dir, p === '/' ? 'index.html' : decodeURIComponent(p));
      const body = fs.readFileSync(file);
      const packed = zlib.gzipSync(body, { level: 9 }).length;
      raw += body.length;
      gz += packed;
      perFile[path.basename(file)] = { raw: body.length, gzip: packed };
    }
    return { firstPayloadMs: t, fetchedMs: fetched, raw, gz, perFile };
  });
}

async function stillQuestion(url) {
  return withBrowser(async (page, context) => {
    await page.goto(url);
    await waitFor(page, () => window.__spy.calls.length > 0, 'the first payload');
    await page.click('#start-button');
    await waitFor(page, () => window.__spy.calls.some((c) => JSON.parse(c.json).hudVisible), 'a question');
    await sleep(1000);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable', { timeDomain: 'timeTicks' });
    const metric = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const get = (n) => metrics.find((m) => m.name === n).value;
      return { task: get('TaskDuration'), time: get('Timestamp') };
    };
    const paints0 = await page.evaluate(() => window.__spy.paints);
    const a = await metric();
    await sleep(STILL_SECONDS * 1000);
    const b = await metric();
    const paints = (await page.evaluate(() => window.__spy.paints)) - paints0;
    return { share: (b.task - a.task) / (b.time - a.time), seconds: b.time - a.time, paints };
  });
}

// The sites take turns, load by load, so that a machine getting busier or quieter over the run
// weighs on every site alike.
const servers = [];
const results = [];
try {
  for (const site of sites) servers.push(await serve(site.dir));
  const loads = sites.map(() => []);
  for (let i = 0; i < RUNS; i++) {
    for (let k = 0; k < sites.length; k++) loads[k].push(await coldLoad(servers[k].url, sites[k].dir));
  }
  for (let k = 0; k < sites.length; k++) {
    results.push({ site: sites[k], loads: loads[k], still: await stillQuestion(servers[k].url) });
  }
} finally {
  for (const { server } of servers) server.kill();
}

for (const { site, loads, still } of results) {
  const times = loads.map((l) => l.firstPayloadMs);
  const l = loads[0];
  console.log(`== ${site.name} (${site.dir})`);
  for (const [name, f] of Object.entries(l.perFile)) {
    console.log(`  ${name.padEnd(18)} ${String(f.raw).padStart(9)} B raw ${String(f.gzip).padStart(9)} B gzip`);
  }
  console.log(`  download total      ${String(l.raw).padStart(9)} B raw ${String(l.gz).padStart(9)} B gzip (${(l.gz / 1024).toFixed(1)} KiB)`);
  console.log(`  first payload after load, cold, ${RUNS} runs: median ${median(times).toFixed(0)} ms ` +
    `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}); ` +
    `all files in by ${median(loads.map((x) => x.fetchedMs)).toFixed(0)} ms (median)`);
  console.log(`  still question over ${still.seconds.toFixed(1)} s: renderer main thread busy ` +
    `${(100 * still.share).toFixed(2)} % of a core, canvas painted ${still.paints} times`);
}
