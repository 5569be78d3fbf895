// Figures of the page for a keyboard, zoom and a large font, for one or more served sites, in
// headless Chromium (zoom as the browser gives it to the page: a window that many times smaller
// in CSS pixels; the default font through the browser's own setting):
// - Tab: of 5 presses on the start screen and on the first question, how many moved the focus,
//   and how many left it on the page itself;
// - the feedback: of 6 answers given by a tap on the last option, scrolled to, how many showed
//   their feedback in view, and how many drew it over the question box;
// - after an answer: the length of the focused control's accessible name (the longest seen);
// - a 24 px default font: where the last option lies against the view.
// Usage: node bench/page_access.mjs LABEL=URL [LABEL=URL ...]   (sites served by
// scripts/serve_web.py; tests/web has playwright-core)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const { CHROMIUM, CHROMIUM_ARGS } = await import('../tests/web/browser.mjs');

const sites = process.argv.slice(2).map((arg) => arg.split(/=(.*)/s).slice(0, 2));
if (!sites.length || sites.some(([, url]) => !url)) {
  console.error('usage: node bench/page_access.mjs LABEL=URL [LABEL=URL ...]');
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function open(context, url, viewport, fontPx) {
  const page = await context.newPage();
  await page.setViewportSize(viewport);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Page.enable');
  await cdp.send('Page.setFontSizes', { fontSizes: { standard: fontPx, fixed: Math.round(fontPx * 13 / 16) } });
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('start-button').hasAttribute('aria-disabled'),
    null, { timeout: 30000 });
  return { page, cdp };
}

const active = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return el === document.body ? 'BODY' : `${el.tagName}#${el.id}.${el.className}:${[...el.parentNode.children].indexOf(el)}`;
});

async function tabs(page) {
  let moved = 0;
  let body = 0;
  for (let i = 0; i < 5; i++) {
    const before = await active(page);
    await page.keyboard.press('Tab');
    const after = await active(page);
    if (after !== before) moved += 1;
    if (after === 'BODY') body += 1;
  }
  return `${moved}/5 moved, ${body} on the page`;
}

const state = (page) => page.evaluate(() => ({
  toast: document.getElementById('toast').hidden ? '' : document.getElementById('toast').textContent,
  question: document.getElementById('hud-left').textContent,
  modal: !document.getElementById('dialog').hidden,
}));

async function answers(page, cdp, count) {
  let inView = 0;
  let over = 0;
  let name = 0;
  for (let n = 0; n < count; n++) {
    let s = await state(page);
    if (s.modal) {
      await page.click('#dialog-primary');
      await page.waitForFunction(() => document.getElementById('dialog').hidden && !!document.querySelector('#options .option'));
      s = await state(page);
    }
    await page.evaluate(() => [...document.querySelectorAll('#options .option')].at(-1).scrollIntoView({ block: 'nearest' }));
    const box = await page.evaluate(() => {
      const r = [...document.querySelectorAll('#options .option')].at(-1).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await sleep(150);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [box] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(() => !document.getElementById('toast').hidden, null, { timeout: 10000 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    const m = await page.evaluate(() => {
      const t = document.getElementById('toast').getBoundingClientRect();
      const p = document.getElementById('prompt').getBoundingClientRect();
      return { seen: t.bottom > 0 && t.top < innerHeight,
        over: t.left < p.right && p.left < t.right && t.top < p.bottom - 0.5 && p.top < t.bottom - 0.5 };
    });
    if (m.seen) inView += 1;
    if (m.over) over += 1;
    await page.waitForFunction((q) => document.getElementById('toast').hidden &&
      (document.getElementById('hud-left').textContent !== q || !document.getElementById('dialog').hidden), s.question,
    { timeout: 10000 });
    await sleep(50);
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'document.activeElement' });
    const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { objectId: result.objectId, fetchRelatives: false });
    const node = nodes.find((x) => !x.ignored) || nodes[0];
    name = Math.max(name, ((node.name && node.name.value) || '').length);
  }
  return `feedback in view ${inView}/${count}, over the question ${over}/${count}, focused name up to ${name} characters`;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-access-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: CHROMIUM, headless: true, hasTouch: true, serviceWorkers: 'block', args: CHROMIUM_ARGS,
});
try {
  for (const [label, url] of sites) {
    for (const size of [[390, 844], [640, 400], [320, 200], [1280, 800]]) {
      const { page } = await open(context, url, { width: size[0], height: size[1] }, 16);
      const menu = await tabs(page);
      await page.click('#start-button');
      await page.waitForSelector('#options .option');
      await sleep(300);
      console.log(`${label} ${size.join('x')}: Tab on the start screen ${menu}; on the question ${await tabs(page)}`);
      await page.close();
    }
    for (const [w, h, font, count] of [[320, 200, 16, 6], [427, 267, 16, 6], [390, 844, 24, 6], [360, 640, 24, 6],
      [390, 844, 16, 12]]) {
      const { page, cdp } = await open(context, url, { width: w, height: h }, font);
      await page.click('#start-button');
      await page.waitForSelector('#options .option');
      const last = await page.evaluate(() => {
        const r = [...document.querySelectorAll('#options .option')].at(-1).getBoundingClientRect();
        return `${Math.round(r.top)}-${Math.round(r.bottom)} px in a ${innerHeight} px view`;
      });
      console.log(`${label} ${w}x${h} at ${font} px: last option ${last}; ${await answers(page, cdp, count)}`);
      await page.close();
    }
  }
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
