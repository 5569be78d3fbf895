// Browser build figures, measured in headless Chromium on each site directory given:
//
//   load   cold (fresh profile, empty cache, a browser that has finished starting): the bytes the page downloads, raw, as gzip -9
//          and as brotli would send them, and the time from the start of navigation to the first state the
//          game hands the page (median and range over RUNS loads);
//   slow   a cold first visit on a slow mobile network (CDP Network.emulateNetworkConditions:
//          400 ms round trip, 1.6 Mbit/s down, 750 kbit/s up, as Lighthouse's slow 4G) with a 4x
//          slower processor (Emulation.setCPUThrottlingRate 4), the site served by
//          scripts/serve_web.py (brotli where the site has the copies, gzip otherwise): the time
//          from the start of navigation to the first paint, to the start button working, and to
//          the first question shown after it is pressed the moment it works; and the bytes that
//          came over the network by then (median and range over RUNS loads, the sites taking
//          turns, with the median of the paired differences from the first site);
//   still  the renderer's main-thread busy time (CDP Performance.getMetrics TaskDuration) over
//          5 s while a question waits for an answer, as a share of one core, and how often the
//          canvas was painted meanwhile.
//
// Usage: node bench/web_bench.mjs NAME=SITE_DIR [NAME=SITE_DIR ...]
// Environment: RUNS (default 5), STILL_SECONDS (default 5), SETTLE_MS (how long the fresh
// browser may finish starting before the page is opened, default 1000; 0 opens it at once),
// PHASES (which to run, default "load,slow,still").
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { CHROMIUM, CHROMIUM_ARGS } from '../tests/web/browser.mjs';
import { SPY } from '../tests/web/page_spy.mjs';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const RUNS = Number(process.env.RUNS || 5);
const STILL_SECONDS = Number(process.env.STILL_SECONDS || 5);
const SETTLE_MS = Number(process.env.SETTLE_MS ?? 1000);
const PHASES = new Set((process.env.PHASES || 'load,slow,still').split(','));
const SERVE_WEB = fileURLToPath(new URL('../scripts/serve_web.py', import.meta.url));
// Lighthouse's slow 4G and its mobile processor slowdown.
const SLOW_NETWORK = { offline: false, latency: 400, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const SLOW_CPU = 4;
const sites = process.argv.slice(2).map((arg) => {
  const eq = arg.indexOf('=');
  return eq > 0 ? { name: arg.slice(0, eq), dir: arg.slice(eq + 1) } : { name: arg, dir: arg };
});
if (!sites.length) {
  console.error('usage: node bench/web_bench.mjs NAME=SITE_DIR [NAME=SITE_DIR ...]');
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Serves `dir` as the files are (Python's http.server), or, with `compressed`, through
// scripts/serve_web.py, which sends the compressed copies.
function serve(dir, compressed = false) {
  return new Promise((resolve, reject) => {
    const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
    const args = compressed ? ['-u', SERVE_WEB, '--port', '0', dir]
      : ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir];
    const server = spawn(python, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const onData = (d) => {
      out += d;
      const m = /port (\d+)|127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1] || m[2]}/` });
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
    let br = 0;
    const perFile = {};
    for (const [p, status] of files) {
      if (status !== 200) continue;
      const file = path.join(dir, p === '/' ? 'index.html' : decodeURIComponent(p));
      const body = fs.readFileSync(file);
      // A PNG is compressed already and goes out as it is.
      const png = file.endsWith('.png');
      const packed = png ? body.length : zlib.gzipSync(body, { level: 9 }).length;
      const brotli = png ? body.length : zlib.brotliCompressSync(body, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length },
      }).length;
      raw += body.length;
      gz += packed;
      br += brotli;
      perFile[path.basename(file)] = { raw: body.length, gzip: packed, br: brotli };
    }
    return { firstPayloadMs: t, fetchedMs: fetched, raw, gz, br, perFile };
  });
}

// Installed before the page runs: notes when the start button starts to work (it loses its
// aria-disabled) and presses it at that moment, as the quickest player would.
const PRESS_WHEN_READY = () => {
  const seen = {};
  window.__startup = seen;
  new MutationObserver(() => {
    const button = document.getElementById('start-button');
    if (seen.ready || !button || button.hasAttribute('aria-disabled')) return;
    seen.ready = performance.now();
    button.click();
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['aria-disabled'] });
};

async function slowLoad(url) {
  return withBrowser(async (page, context) => {
    await context.addInitScript(PRESS_WHEN_READY);
    if (SETTLE_MS > 0) {
      await page.goto('about:blank');
      await sleep(SETTLE_MS);
    }
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await cdp.send('Network.emulateNetworkConditions', SLOW_NETWORK);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: SLOW_CPU });
    await page.goto(url);
    // Asked seldom and cheaply: the page shares the slowed processor with the asking.
    const question = await (await page.waitForFunction(() => {
      const shown = window.__spy.calls.find((c) => c.json.includes('"hudVisible": true'));
      return shown && shown.t;
    }, null, { polling: 250, timeout: 120000 })).jsonValue();
    const sent = bytes;
    const { paint, ready } = await page.evaluate(() => ({
      paint: (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime,
      ready: window.__startup.ready,
    }));
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.detach();
    return { paint, ready, question, bytes: sent };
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
const results = sites.map((site) => ({ site, loads: [], slow: [], still: null }));
try {
  for (const site of sites) servers.push({ plain: await serve(site.dir), compressed: await serve(site.dir, true) });
  for (let i = 0; PHASES.has('load') && i < RUNS; i++) {
    for (let k = 0; k < sites.length; k++) results[k].loads.push(await coldLoad(servers[k].plain.url, sites[k].dir));
  }
  for (let i = 0; PHASES.has('slow') && i < RUNS; i++) {
    for (let k = 0; k < sites.length; k++) results[k].slow.push(await slowLoad(servers[k].compressed.url));
    process.stderr.write(`slow 4G run ${i + 1}/${RUNS}\n`);
  }
  for (let k = 0; PHASES.has('still') && k < sites.length; k++) {
    results[k].still = await stillQuestion(servers[k].plain.url);
  }
} finally {
  for (const pair of servers) for (const { server } of Object.values(pair)) server.kill();
}

const spread = (xs) => `median ${median(xs).toFixed(0)} (${Math.min(...xs).toFixed(0)}-${Math.max(...xs).toFixed(0)})`;
const SLOW_FIGURES = [
  ['first paint', (r) => r.paint],
  ['start button works', (r) => r.ready],
  ['first question shown', (r) => r.question],
  ['  press to question', (r) => r.question - r.ready],
];
for (const { site, loads, slow, still } of results) {
  console.log(`== ${site.name} (${site.dir})`);
  if (loads.length) {
    const times = loads.map((l) => l.firstPayloadMs);
    const l = loads[0];
    for (const [name, f] of Object.entries(l.perFile)) {
      console.log(`  ${name.padEnd(26)} ${String(f.raw).padStart(9)} B raw ${String(f.gzip).padStart(9)} B gzip ${String(f.br).padStart(9)} B brotli`);
    }
    console.log(`  ${'download total'.padEnd(26)} ${String(l.raw).padStart(9)} B raw ${String(l.gz).padStart(9)} B gzip ${String(l.br).padStart(9)} B brotli ` +
      `(${(l.gz / 1024).toFixed(1)} / ${(l.br / 1024).toFixed(1)} KiB)`);
    console.log(`  first payload after load, cold, ${RUNS} runs: median ${median(times).toFixed(0)} ms ` +
      `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}); ` +
      `all files in by ${median(loads.map((x) => x.fetchedMs)).toFixed(0)} ms (median)`);
  }
  if (slow.length) {
    console.log(`  slow 4G, 4x slower processor, serve_web.py, ${slow.length} runs, ms from the start of navigation:`);
    for (const [label, get] of SLOW_FIGURES) {
      let line = `    ${label.padEnd(22)} ${spread(slow.map(get))}`;
      if (results[0].slow.length === slow.length && results[0].site !== site) {
        line += `; paired difference from ${results[0].site.name}: ${spread(slow.map((r, i) => get(r) - get(results[0].slow[i])))}`;
      }
      console.log(line);
    }
    console.log(`    ${'network bytes by then'.padEnd(22)} median ${median(slow.map((r) => r.bytes))} B`);
  }
  if (still) {
    console.log(`  still question over ${still.seconds.toFixed(1)} s: renderer main thread busy ` +
      `${(100 * still.share).toFixed(2)} % of a core, canvas painted ${still.paints} times`);
  }
}
