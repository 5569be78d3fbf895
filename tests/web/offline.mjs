// The browser build as an installed app, in headless Chromium: how the server sends the site, the
// manifest, the service worker keeping the site, a game played with no network whose answer is
// stored, and a new build taking over from the old one without mixing their files.
// Named scenarios sharing one browser, each starting from a first visit's state.
// Usage: WEB_TEST_URL=http://127.0.0.1:PORT/ WEB_TEST_SITE=SITE_DIR node --test [--test-name-pattern NAME] offline.mjs
//    or: node offline.mjs http://127.0.0.1:PORT/ SITE_DIR
// SITE_DIR is the directory served at the address; the test writes a new build's worker into it.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS, lonePage, scenarios, storedFile } from './browser.mjs';
import { SPY, waitPayload } from './page_spy.mjs';

// `node --test` passes no arguments to the file, hence the environment.
const [BASE, SITE] = process.argv.length > 2 ? process.argv.slice(2)
  : [process.env.WEB_TEST_URL, process.env.WEB_TEST_SITE];
if (!BASE || !SITE) {
  throw new Error('usage: WEB_TEST_URL=BASE_URL WEB_TEST_SITE=SITE_DIR node --test offline.mjs, ' +
    'or node offline.mjs BASE_URL SITE_DIR');
}
const SESSION_FILE = 'velmora_40_dual_task_switching_sessions.csv';
const TRIAL_FILE = 'velmora_40_dual_task_switching_trials.csv';
const TIMEOUT = 15000;
const CACHE_PREFIX = 'kirdam-site-';
const LONG_CACHE = 'public, max-age=31536000, immutable';

const started = Date.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const step = (text) => console.log(`[offline ${((Date.now() - started) / 1000).toFixed(1)}s] ${text}`);

// One request, its path sent as written (no dot segments removed) and its body left as sent (no
// decompression). A name is taken relative to BASE.
function get(name, headers = {}) {
  const url = new URL(BASE);
  const target = /^https?:/.test(name) ? new URL(name).pathname : url.pathname + name;
  return new Promise((resolve, reject) => {
    http.get({ host: url.hostname, port: url.port, path: target, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// The site's own files, without the compressed copies the server sends in their place.
const siteFiles = fs.readdirSync(SITE).filter((f) => !/\.(gz|br)$/.test(f));
const named = (re) => {
  const found = siteFiles.filter((f) => re.test(f));
  assert.equal(found.length, 1, `one file like ${re} in the site: ${found}`);
  return found[0];
};
const swVersion = (text) => (/^const VERSION = "([^"]+)";$/m.exec(text) || [])[1];

// ---- the server: compressed copies, cache rules, types ---------------------------------------
async function checkServer() {
  const wasm = named(/^dual_task\.[0-9a-f]{8}\.wasm$/);
  const program = named(/^dual_task\.[0-9a-f]{8}\.js$/);
  const script = named(/^page\.[0-9a-f]{8}\.js$/);
  const browser = { 'Accept-Encoding': 'gzip, deflate, br, zstd' };
  const gzip = { 'Accept-Encoding': 'gzip, deflate' };
  const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };
  const cases = [
    // name, request headers, type, cache, encoding sent
    ['', browser, 'text/html; charset=utf-8', 'no-cache', 'br'],
    ['', gzip, 'text/html; charset=utf-8', 'no-cache', 'gzip'],
    ['index.html', {}, 'text/html; charset=utf-8', 'no-cache', undefined],
    [wasm, browser, 'application/wasm', LONG_CACHE, 'br'],
    [wasm, gzip, 'application/wasm', LONG_CACHE, 'gzip'],
    [wasm, { 'Accept-Encoding': 'gzip;q=0, br' }, 'application/wasm', LONG_CACHE, 'br'],
    [wasm, { 'Accept-Encoding': 'br;q=0, gzip;q=0' }, 'application/wasm', LONG_CACHE, undefined],
    [wasm, {}, 'application/wasm', LONG_CACHE, undefined],
    [program, { 'Accept-Encoding': '*' }, 'text/javascript; charset=utf-8', LONG_CACHE, 'br'],
    [program, gzip, 'text/javascript; charset=utf-8', LONG_CACHE, 'gzip'],
    [script, browser, 'text/javascript; charset=utf-8', LONG_CACHE, 'br'],
    ['sw.js', browser, 'text/javascript; charset=utf-8', 'no-cache', 'br'],
    ['manifest.webmanifest', gzip, 'application/manifest+json', 'no-cache', 'gzip'],
    ['icon-192.png', browser, 'image/png', 'no-cache', undefined],
  ];
  for (const [name, headers, type, cache, encoding] of cases) {
    const res = await get(name, headers);
    const where = `${name || '/'} with ${JSON.stringify(headers)}`;
    assert.equal(res.status, 200, where);
    assert.equal(res.headers['content-type'], type, `${where}: type`);
    assert.equal(res.headers['cache-control'], cache, `${where}: cache`);
    assert.equal(res.headers['content-encoding'], encoding, `${where}: encoding`);
    const plain = fs.readFileSync(path.join(SITE, name || 'index.html'));
    const body = encoding ? decode[encoding](res.body) : res.body;
    assert.equal(Number(res.headers['content-length']), res.body.length, `${where}: length`);
    assert.equal(res.headers.vary, name.endsWith('.png') ? undefined : 'Accept-Encoding', `${where}: Vary`);
    assert.ok(body.equals(plain), `${where}: not the file's bytes`);
  }
  const index = await get('index.html', gzip);
  const again = await get('index.html', { ...gzip, 'If-Modified-Since': index.headers['last-modified'] });
  assert.equal(again.status, 304, 'an unchanged page is not answered 304');
  for (const name of ['missing.js', '../index.html', '%2e%2e/index.html', '..%2findex.html']) {
    assert.equal((await get(name)).status, 404, `${name} is served`);
  }
  step(`server: ${cases.length} requests with their types, cache rules, brotli or gzip; 304; 404 outside the site`);
}

// ---- the browser --------------------------------------------------------------------------
// One browser for every scenario, launched before the first; see `freshPage` for how each starts
// clean.
let profile;
let context;

// The errors the pages of the running scenario threw.
let pageErrors = [];

function watch(page) {
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  const d = { page, seen: 0 };
  d.waitPayload = (pred, what) => waitPayload(page, d, pred, what, TIMEOUT);
  d.menu = (what) => d.waitPayload((p) => p.menuVisible, what);
  // The worker in charge of the page (null for none) and the caches of the site.
  d.worker = () => page.evaluate(async () => {
    const c = navigator.serviceWorker.controller;
    return { controller: c ? c.scriptURL : null, caches: (await caches.keys()).sort() };
  });
  d.cachedNames = (cache) => page.evaluate(async (name) =>
    (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.split('/').pop()).sort(), cache);
  return d;
}

const pngSize = (bytes) => {
  assert.ok(bytes.subarray(1, 4).toString('latin1') === 'PNG', 'not a PNG');
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
};

// Name, icons and colours of the manifest the page links, and Chromium's own verdict on it.
async function checkManifest(page) {
  const href = await page.evaluate(() => document.querySelector('link[rel="manifest"]').href);
  const res = await get(href);
  const manifest = JSON.parse(res.body.toString('utf8'));
  assert.equal(manifest.name, '키르담');
  assert.equal(manifest.short_name, '키르담');
  assert.equal(manifest.description, '그때그때 묻는 것이 달라집니다. 잘 보고 답해 보세요.');
  assert.equal(manifest.lang, 'ko');
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.start_url, './');
  assert.equal(manifest.scope, './');
  // The game's background and accent colours.
  assert.equal(manifest.background_color, '#fbf8fd');
  assert.equal(manifest.theme_color, '#f8bc60');
  const icons = [];
  for (const icon of manifest.icons) {
    const img = await get(new URL(icon.src, href).href);
    assert.equal(img.status, 200, `${icon.src} not served`);
    assert.equal(img.headers['content-type'], icon.type, `${icon.src}: type`);
    assert.equal(pngSize(img.body), icon.sizes, `${icon.src}: the picture's size`);
    icons.push(`${icon.sizes} ${icon.purpose}`);
  }
  assert.deepEqual(icons.sort(), ['192x192 any', '512x512 any', '512x512 maskable']);
  const cdp = await context.newCDPSession(page);
  const got = await cdp.send('Page.getAppManifest');
  assert.deepEqual(got.errors, [], 'Chromium finds errors in the manifest');
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium would not install the app');
  await cdp.detach();
  step(`manifest: ${manifest.name}, ${icons.join(', ')}; Chromium finds it installable`);
}

// The site's worker with the given version, once its cache is the only one: the old build's
// worker has stepped down and its cache is gone.
async function waitForOnlyCache(version) {
  const want = [CACHE_PREFIX + version];
  const deadline = Date.now() + TIMEOUT;
  let last;
  for (;;) {
    for (const worker of context.serviceWorkers()) {
      try {
        // A worker of an earlier scenario's site data, cleared since, may never answer.
        const answer = worker.evaluate(() => caches.keys());
        answer.catch(() => {});
        last = (await Promise.race([answer, sleep(1000).then(() => { throw new Error('no answer'); })])).sort();
        if (JSON.stringify(last) === JSON.stringify(want)) return;
      } catch { /* a worker that has ended meanwhile, or never answers */ }
    }
    if (Date.now() > deadline) throw new Error(`caches stayed ${JSON.stringify(last)}, not ${JSON.stringify(want)}`);
    await sleep(100);
  }
}

// A new page, alone in the browser and online, with nothing stored, no worker and no cache for
// the site: every scenario starts where a first visit does, whichever ran before it.
async function freshPage() {
  await context.setOffline(false);
  const page = await lonePage(context, BASE);
  return watch(page);
}

// A first visit: the start screen shown and the site's worker in charge of the page; gives the
// page's helpers and the build's version.
async function firstVisit() {
  const g = await freshPage();
  const { page } = g;
    await page.goto(BASE);
    await g.menu('the start screen on the first visit');
    const version = swVersion((await get('sw.js')).body.toString());
    assert.ok(version && version !== 'unbuilt', 'the served worker carries no build version');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: TIMEOUT });
  return { g, page, version };
}

// A named scenario: the errors its pages throw fail it too, and on a failure the page is saved
// as a picture.
const scenario = scenarios('offline', {
  context: () => context,
  errors: () => pageErrors,
  reset: () => { pageErrors = []; },
});

describe('the installed app', () => {
  before(async () => {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-offline-'));
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      viewport: { width: 1280, height: 800 },
      args: CHROMIUM_ARGS,
    });
    await context.addInitScript(SPY);
  });

  after(async () => {
    await context?.close().catch(() => {});
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    console.log(`offline: done in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  });

  // Compressed copies, cache rules, types.
  scenario('server', async () => {
    await checkServer();
  });

  // The worker installs, keeps every file and takes the page.
  scenario('first visit', async () => {
    const { g, page, version } = await firstVisit();
      assert.deepEqual((await g.worker()).caches, [CACHE_PREFIX + version], 'the caches after the first visit');
      assert.deepEqual(await g.cachedNames(CACHE_PREFIX + version), siteFiles.filter((f) => f !== 'sw.js').sort(),
        'the worker does not keep exactly the site');
      step(`worker ${version} controls the page and keeps ${siteFiles.length - 1} files`);

      // The worker fetched them as brotli, and what it keeps is each file's own bytes, decoded.
      const kept = await page.evaluate(async (cache) => {
        const hex = (b) => [...new Uint8Array(b)].map((x) => x.toString(16).padStart(2, '0')).join('');
        const c = await caches.open(cache);
        return Promise.all((await c.keys()).map(async (request) => {
          const response = await c.match(request);
          return [new URL(request.url).pathname.split('/').pop(), response.headers.get('content-encoding'),
            hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()))];
        }));
      }, CACHE_PREFIX + version);
      for (const [name, encoding, digest] of kept) {
        const file = fs.readFileSync(path.join(SITE, name));
        assert.equal(digest, crypto.createHash('sha256').update(file).digest('hex'), `${name}: the cache holds other bytes`);
        if (!name.endsWith('.png')) assert.equal(encoding, 'br', `${name}: the worker did not get it as brotli`);
      }

      // Every file the page names is in the site under that name (the hashed names written in).
      const linked = await page.$$eval('link[href], script[src]', (els) =>
        els.map((e) => e.href || e.src).filter((u) => u.startsWith(location.origin)));
      for (const url of linked) assert.equal((await get(url)).status, 200, `the page names ${url}`);
      assert.ok(linked.some((u) => /\/dual_task\.[0-9a-f]{8}\.js$/.test(u)), `no hashed program among ${linked}`);
  });

  // A first visit on a slow network: the program downloads from the start, alongside the page's
  // script and not after it, once, and the start screen paints before the program is in.
  scenario('start-up', async () => {
    const g = await freshPage();
    const { page } = g;
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    const encodings = new Map();
    cdp.on('Network.responseReceived', ({ response }) => {
      if (!response.url.startsWith(BASE) || response.fromServiceWorker) return;
      const header = Object.entries(response.headers).find(([k]) => k.toLowerCase() === 'content-encoding');
      encodings.set(new URL(response.url).pathname.split('/').pop() || 'index.html', header ? header[1] : 'none');
    });
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    try {
      await page.goto(BASE);
      await g.menu('the start screen on a slow network');
    } finally {
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await cdp.detach();
    }
    const seen = await page.evaluate(() => ({
      resources: performance.getEntriesByType('resource').map((e) => ({
        name: new URL(e.name).pathname.split('/').pop(), start: e.startTime, end: e.responseEnd })),
      paint: (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime,
      sheets: [...document.styleSheets].map((s) => (s.ownerNode ? s.ownerNode.nodeName : String(s.href))),
    }));
    const fetches = (re) => seen.resources.filter((r) => re.test(r.name));
    const [script] = fetches(/^page\.[0-9a-f]{8}\.js$/);
    const wasm = fetches(/^dual_task\.[0-9a-f]{8}\.wasm$/);
    const program = fetches(/^dual_task\.[0-9a-f]{8}\.js$/);
    assert.ok(script, `the page's script was not fetched: ${JSON.stringify(seen.resources)}`);
    assert.equal(wasm.length, 1, 'the program\'s wasm was not fetched exactly once (a preload left unused?)');
    assert.equal(program.length, 1, 'the program\'s script was not fetched exactly once');
    for (const r of [...wasm, ...program]) {
      assert.ok(r.start < script.end, `${r.name} was asked for only after the page's script had arrived`);
    }
    assert.ok(seen.paint !== undefined && seen.paint < wasm[0].end,
      `the first paint (${seen.paint} ms) waited for the program (in at ${wasm[0].end} ms)`);
    assert.deepEqual(seen.sheets, ['STYLE'], 'the page waits for a stylesheet of its own');
    assert.equal(await page.evaluate(() => window.Module.compiledProgram.then(() => 'streaming', () => 'bytes')),
      'streaming', 'the program was not compiled while it downloaded');
    // What Chromium asks for, it gets: every file of the first visit came as brotli.
    const names = [...encodings.keys()].filter((n) => !n.endsWith('.png'));
    assert.ok(names.includes(wasm[0].name) && names.includes('index.html'), `responses seen: ${names}`);
    for (const n of names) assert.equal(encodings.get(n), 'br', `${n} was not sent as brotli`);
    step(`start-up: the program asked for at ${wasm[0].start.toFixed(0)} ms, before the page's script was in ` +
      `(${script.end.toFixed(0)} ms); first paint ${seen.paint.toFixed(0)} ms, the program in at ` +
      `${wasm[0].end.toFixed(0)} ms; ${names.length} files as brotli`);
  });

  scenario('manifest', async () => {
    const { page } = await firstVisit();
    await checkManifest(page);
  });

  // No network: the page reloads from the cache and a game is played and recorded.
  scenario('no network', async () => {
    const { g, page } = await firstVisit();
      const failed = [];
      context.on('requestfailed', (r) => failed.push(r.url()));
      await context.setOffline(true);
      await page.reload();
      g.seen = 0;
      await g.menu('the start screen with no network');
      // The cached program keeps its type, so it still compiles while it loads.
      assert.equal(await page.evaluate(() => window.Module.compiledProgram.then(() => 'streaming', () => 'bytes')),
        'streaming', 'the program from the cache was not compiled while it loaded');
      assert.equal(await storedFile(page, TRIAL_FILE), null, 'trial rows before any game');
      await page.click('#start-button');
      await g.waitPayload((p) => p.hudVisible && p.toastText === '' && p.leftLines[1] === '문항 1 / 6',
        'the first question with no network');
      await page.keyboard.press('Space');
      await g.waitPayload((p) => p.hudVisible && p.toastText !== '', 'the answer\'s feedback with no network');
      const deadline = Date.now() + TIMEOUT;
      let trials = null;
      while (!trials || trials.split('\r\n').filter(Boolean).length < 2) {
        if (Date.now() > deadline) throw new Error(`the answer was not stored: ${JSON.stringify(trials)}`);
        await sleep(50);
        trials = await storedFile(page, TRIAL_FILE);
      }
      const rows = trials.split('\r\n').filter(Boolean);
      assert.match(rows[0], /^session_started_at,trial_index,level,trial,/, 'trial header');
      assert.equal(rows.length, 2, 'one answer, one trial row');
      assert.match(rows[1], /,1,1,1,blocks_of_3,/, 'the first question of level 1');
      assert.match(rows[1], /,emscripten,/);
      assert.deepEqual(failed.filter((u) => u.startsWith(BASE)), [], 'the page asked the network for its own files');
      await page.keyboard.press('Escape');
      await g.menu('the start screen after Esc');
      step('offline: reloaded from the cache, one question answered, its trial row stored');

      // Two tabs of the installed app, still with no network: each plays, the first is reloaded in
      // the middle of its game, and every row of both is stored once.
      const second = await context.newPage();
      const g2 = watch(second);
      await second.goto(BASE);
      await g2.menu('the start screen of a second tab with no network');
      for (const d of [g, g2]) {
        await d.page.bringToFront();
        await d.page.click('#start-button');
        await d.waitPayload((p) => p.hudVisible && p.leftLines[1] === '문항 1 / 6', 'the first question in a tab');
        await d.page.keyboard.press('Space');
        await d.waitPayload((p) => p.hudVisible && p.toastText !== '', 'the feedback in a tab');
      }
      await page.reload();
      g.seen = 0;
      await g.menu('the first tab reloaded in the middle of its game');
      await g2.page.bringToFront();
      await second.keyboard.press('Escape');
      await g2.menu('the start screen of the second tab');
      const stored = async (file, n) => {
        const until = Date.now() + TIMEOUT;
        for (;;) {
          const lines = ((await storedFile(second, file)) || '').split('\r\n').filter(Boolean);
          if (lines.length >= n || Date.now() > until) return lines;
          await sleep(50);
        }
      };
      const trialRows = await stored(TRIAL_FILE, 4);
      assert.equal(trialRows.length, 4, `header and three answers: ${JSON.stringify(trialRows)}`);
      assert.equal(new Set(trialRows.slice(1).map((r) => r.split(',').pop())).size, 3, 'three sessions, one answer each');
      const sessionRows = await stored(SESSION_FILE, 4);
      assert.equal(sessionRows.length, 4, `header and three sessions: ${JSON.stringify(sessionRows)}`);
      assert.deepEqual(sessionRows.slice(1).map((r) => r.split(',')[1]), ['stopped', 'stopped', 'stopped']);
      await second.close();
      await context.setOffline(false);
      assert.deepEqual(failed.filter((u) => u.startsWith(BASE)), [], 'a page asked the network for its own files');
      step('offline, two tabs: a reload in the middle of a game and an Esc; every session and answer stored once');
  });

  // A new build: its worker waits while the old page is open, then replaces the old.
  scenario('new build', async () => {
    const visit = await firstVisit();
    let { g, page } = visit;
    const { version } = visit;
    // An answer on record, which must outlive the build.
    await page.click('#start-button');
    await g.waitPayload((p) => p.hudVisible && p.toastText === '' && p.leftLines[1] === '문항 1 / 6',
      'the first question');
    await page.keyboard.press('Space');
    await g.waitPayload((p) => p.hudVisible && p.toastText !== '', 'the answer\'s feedback');
    await page.keyboard.press('Escape');
    await g.menu('the start screen after Esc');
    const rows = await (async () => {
      const deadline = Date.now() + TIMEOUT;
      for (;;) {
        const stored = ((await storedFile(page, TRIAL_FILE)) || '').split('\r\n').filter(Boolean);
        if (stored.length >= 2) return stored;
        if (Date.now() > deadline) throw new Error('the answer was not stored');
        await sleep(50);
      }
    })();

      const swPath = path.join(SITE, 'sw.js');
      const next = `${version}next`;
      const text = fs.readFileSync(swPath, 'utf8').replace(`const VERSION = "${version}";`, `const VERSION = "${next}";`);
      assert.equal(swVersion(text), next);
      fs.writeFileSync(swPath, text);
      fs.writeFileSync(`${swPath}.gz`, zlib.gzipSync(text, { level: 9 }));
      fs.writeFileSync(`${swPath}.br`, zlib.brotliCompressSync(text));
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const deadline = Date.now() + 15000;
        while (!registration.waiting) {
          if (Date.now() > deadline) throw new Error('the new build\'s worker did not install');
          await new Promise((r) => setTimeout(r, 50));
        }
      });
      // The open page keeps the old build: its worker and its files stay until it is gone.
      const during = await g.worker();
      assert.ok(during.controller, 'the page lost its worker');
      assert.deepEqual(during.caches, [CACHE_PREFIX + version, CACHE_PREFIX + next].sort(),
        'the caches while the new build waits');
      await page.reload();
      g.seen = 0;
      await g.menu('the start screen reloaded while the new build waits');
      assert.deepEqual((await g.worker()).caches, [CACHE_PREFIX + version, CACHE_PREFIX + next].sort(),
        'a reload of the only page let the new build in while its old page was still open');
      step(`new build ${next} installed and waiting; the open page keeps the old build and its cache`);

      // The last page of the old build closes; the new build takes over and removes the old cache.
      await page.close();
      await waitForOnlyCache(next);
      page = await context.newPage();
      g = watch(page);
      await page.goto(BASE);
      await g.menu('the start screen of the new build');
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: TIMEOUT });
      assert.deepEqual((await g.worker()).caches, [CACHE_PREFIX + next], 'the caches after the new build took over');
      assert.deepEqual(await g.cachedNames(CACHE_PREFIX + next), siteFiles.filter((f) => f !== 'sw.js').sort());
      assert.ok((await storedFile(page, TRIAL_FILE)).includes(rows[1]), 'the records did not survive the new build');
      step('old page closed: the new build controls the page, the old cache is gone, the records stay');
  });
});
