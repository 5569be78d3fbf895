// The progress report's pages for a reader who zooms or has no mouse, in headless Chromium with
// scripts off, for each page given (a person's report, a care centre's index):
// - zoomed: in a 320 CSS px wide view (1280 px at 400 %) every text and every chart lies inside
//   the view and inside every box that clips it, and nothing scrolls sideways, neither the page
//   nor a box, unless the box holds a chart;
// - by keyboard: Tab from the top reaches every link and every other stop of the page once each,
//   in the order they are read (document order, top to bottom), and each shows a focus ring (its
//   outline or shadow, at least 2 px, differs from how it looks unfocused), at 1280 and 320 px;
// - axe-core finds nothing of serious or critical impact, at 1280 and 320 px (the rest is logged).
// Usage: node report_reach.mjs PAGE_HTML [PAGE_HTML ...]
// SHOT_DIR=DIR saves each page whole at 320, 390 and 1280 px as DIR/NAME_WIDTH.png (NAME the
// page's file name without .html, or "index" for a centre's index).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS } from './browser.mjs';

const require = createRequire(import.meta.url);
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const files = process.argv.slice(2);
if (!files.length) {
  console.error('usage: node report_reach.mjs PAGE_HTML [PAGE_HTML ...]');
  process.exit(2);
}
const shotDir = process.env.SHOT_DIR;
if (shotDir) fs.mkdirSync(shotDir, { recursive: true });
const log = (text) => console.log(`[report-reach] ${text}`);

// Everything a reader at 400 % could miss: text or a chart outside the view or cut by a box that
// clips it, and sideways scrolling of the page or of a box without a chart.
function reflowFaults() {
  const view = document.documentElement.clientWidth;
  const faults = [];
  const name = (el) => `${el.tagName.toLowerCase()}${el.id ? `#${el.id}` : ''}${el.className &&
    typeof el.className === 'string' ? `.${el.className.split(' ')[0]}` : ''}`;
  // A box kept for screen readers only (1 px, clipped) is meant to show nothing.
  const hiddenForSight = (el) => {
    for (let e = el; e; e = e.parentElement) {
      const r = e.getBoundingClientRect();
      if (getComputedStyle(e).position === 'absolute' && r.width <= 1 && r.height <= 1) return true;
    }
    return false;
  };
  const chartScroller = (el) => el.querySelector('svg.chart') !== null &&
    ['auto', 'scroll'].includes(getComputedStyle(el).overflowX);
  // The boxes that clip `el` (overflow other than visible), up to the page.
  const clippers = (el) => {
    const out = [];
    for (let e = el.parentElement; e && e !== document.body; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.overflowX !== 'visible' || s.overflowY !== 'visible') out.push(e);
    }
    return out;
  };
  const inside = (r, box) => r.left >= box.left - 0.5 && r.right <= box.right + 0.5;
  const check = (el, rects, what) => {
    if (hiddenForSight(el)) return;
    const clips = clippers(el);
    if (clips.some(chartScroller)) return;  // a chart may be scrolled inside its own box
    for (const r of rects) {
      if (r.width === 0 && r.height === 0) continue;
      if (r.left < -0.5 || r.right > view + 0.5) {
        faults.push(`${what} in ${name(el)} lies at [${Math.round(r.left)}, ${Math.round(r.right)}] ` +
          `of a ${view} px view`);
        return;
      }
      const cut = clips.find((c) => !inside(r, c.getBoundingClientRect()));
      if (cut) {
        faults.push(`${what} in ${name(el)} is cut by ${name(cut)}`);
        return;
      }
    }
  };
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.trim();
    if (!text || node.parentElement.closest('svg, style, title')) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    check(node.parentElement, [...range.getClientRects()], `"${text.slice(0, 30)}"`);
  }
  for (const el of document.querySelectorAll('svg.chart, img')) {
    check(el, [el.getBoundingClientRect()], `the chart ${el.id || el.tagName}`);
  }
  for (const el of document.querySelectorAll('*')) {
    const s = getComputedStyle(el);
    if (el.scrollWidth > el.clientWidth + 1 && ['auto', 'scroll'].includes(s.overflowX) &&
        !chartScroller(el) && !hiddenForSight(el)) {
      faults.push(`${name(el)} scrolls sideways (${el.scrollWidth} px in ${el.clientWidth})`);
    }
  }
  const page = document.documentElement.scrollWidth - view;
  if (page > 0) faults.push(`the page is ${page} px wider than the view`);
  return faults;
}

// The page's keyboard stops in document order, each with how it looks unfocused.
function stops() {
  const list = [...document.querySelectorAll(
    'a[href], button, input, select, textarea, summary, [tabindex]')]
    .filter((el) => !el.disabled && el.tabIndex >= 0 && el.getClientRects().length > 0);
  return list.map((el) => {
    const s = getComputedStyle(el);
    return { label: `${el.tagName.toLowerCase()} ${(el.getAttribute('aria-label') ||
      el.textContent).trim().slice(0, 30)}`, tabindex: el.tabIndex,
    look: [s.outlineStyle, s.outlineWidth, s.outlineColor, s.boxShadow].join(' ') };
  });
}

// Where the focus is: its place among the stops, how it looks, and its box on the page.
function focused() {
  const list = [...document.querySelectorAll(
    'a[href], button, input, select, textarea, summary, [tabindex]')]
    .filter((el) => !el.disabled && el.tabIndex >= 0 && el.getClientRects().length > 0);
  const el = document.activeElement;
  const s = getComputedStyle(el);
  const r = el.getBoundingClientRect();
  return { index: list.indexOf(el), tag: el.tagName.toLowerCase(),
    look: [s.outlineStyle, s.outlineWidth, s.outlineColor, s.boxShadow].join(' '),
    ring: (s.outlineStyle !== 'none' ? parseFloat(s.outlineWidth) : 0),
    shadow: s.boxShadow !== 'none', top: r.top + window.scrollY, left: r.left };
}

async function keyboard(page, where) {
  const expected = await page.evaluate(stops);
  assert.ok(expected.length > 0, `${where}: the page has no stop for the keyboard`);
  assert.deepEqual(expected.filter((s) => s.tabindex > 0), [],
    `${where}: stops taken out of the reading order by a positive tabindex`);
  const seen = [];
  for (let i = 0; i < expected.length; i++) {
    await page.keyboard.press('Tab');
    seen.push(await page.evaluate(focused));
  }
  assert.deepEqual(seen.map((f) => f.index), expected.map((_, i) => i),
    `${where}: Tab from the top did not reach ${expected.map((s) => s.label).join(' | ')} in order`);
  for (const [i, f] of seen.entries()) {
    const was = expected[i];
    assert.notEqual(f.look, was.look, `${where}: ${was.label} looks the same focused and unfocused`);
    assert.ok(f.ring >= 2 || f.shadow,
      `${where}: ${was.label} shows a focus ring of ${f.ring} px (${f.look})`);
    if (i > 0) {
      assert.ok(f.top >= seen[i - 1].top - 1,
        `${where}: ${was.label} comes after ${expected[i - 1].label} but stands above it`);
    }
  }
  return expected;
}

async function axe(page, where) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
    // Evaluated through the debugging protocol, which the page's policy against scripts does not
    // hold back.
    await page.evaluate(AXE_SOURCE);
  }
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({ impact: v.impact,
      text: `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}` }));
  });
  const grave = found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(grave.map((v) => v.text), [], `${where}: axe-core found serious violations`);
  return found.filter((v) => !grave.includes(v)).map((v) => v.text);
}

const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
try {
  // Scripts off, as a carer's browser may have them; axe-core's own timers need them on, in a
  // context of its own (the page's policy forbids every script of its own either way).
  const page = await (await browser.newContext({ javaScriptEnabled: false })).newPage();
  const axePage = await (await browser.newContext()).newPage();
  for (const file of files) {
    const url = pathToFileURL(path.resolve(file)).href;
    const isIndex = path.basename(file) === 'index.html';
    const label = isIndex ? 'index' : path.basename(file, '.html');

    // WCAG's reflow: 1280 px at 400 %, as the zoomed browser gives it to the page.
    await page.setViewportSize({ width: 320, height: 256 });
    await page.goto(url, { waitUntil: 'load' });
    const faults = await page.evaluate(reflowFaults);
    assert.deepEqual(faults, [], `${label} at 320 px: cut off or scrolled sideways`);
    log(`${label}: at 320 px every text and chart lies inside the view, nothing scrolls sideways`);

    for (const [width, height] of [[1280, 900], [320, 256]]) {
      const where = `${label} at ${width} px`;
      await page.setViewportSize({ width, height });
      await page.goto(url, { waitUntil: 'load' });  // the focus starts at the top
      const reached = await keyboard(page, where);
      await axePage.setViewportSize({ width, height });
      await axePage.goto(url, { waitUntil: 'load' });
      const others = await axe(axePage, where);
      log(`${where}: Tab reached ${reached.length} stops in order, each with a ring` +
        `; axe-core: nothing serious${others.length ? ` (minor: ${others.join('; ')})` : ''}`);
    }

    if (shotDir) {
      for (const [width, height] of [[320, 256], [390, 844], [1280, 900]]) {
        await page.setViewportSize({ width, height });
        await page.goto(url, { waitUntil: 'load' });
        const shot = path.join(shotDir, `${label}_${width}.png`);
        await page.screenshot({ path: shot, fullPage: true });
        log(`screenshot ${shot}`);
      }
    }
  }
  log('ok');
} finally {
  await browser.close();
}
