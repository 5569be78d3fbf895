// The progress report's charts read on a phone, in headless Chromium with scripts off, for a
// person's report page:
// - at 320, 390, 768 and 1280 px every text drawn in a chart (axis labels, dates) renders at 24 px
//   or more, as every other text of the page does; the page and its sections never scroll
//   sideways, and from 768 px no chart needs scrolling;
// - a chart too wide for the view scrolls inside a box of its own, which is a keyboard stop named
//   as the chart, shows a ring when reached by Tab and scrolls with the arrow keys;
// - printed (A4 less the margins), every chart lies whole inside its box, none cut by it.
// Usage: node report_chart_text.mjs REPORT_HTML
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS } from './browser.mjs';

const [file] = process.argv.slice(2);
if (!file) {
  console.error('usage: node report_chart_text.mjs REPORT_HTML');
  process.exit(2);
}
const url = pathToFileURL(path.resolve(file)).href;
const log = (text) => console.log(`[report-chart-text] ${text}`);

// Each chart: its texts' rendered sizes (the font size times the scale the chart is drawn at) and
// the box it scrolls in, if any.
function chartsOnScreen() {
  const view = document.documentElement.clientWidth;
  const charts = [...document.querySelectorAll('svg.chart')].map((svg) => {
    const texts = [...svg.querySelectorAll('text')].map((t) => {
      const m = t.getScreenCTM();
      const scale = Math.min(Math.hypot(m.a, m.b), Math.hypot(m.c, m.d));
      return { text: t.textContent.trim(), px: parseFloat(getComputedStyle(t).fontSize) * scale };
    });
    let box = svg.parentElement;
    while (box && box !== document.body && !['auto', 'scroll'].includes(getComputedStyle(box).overflowX)) {
      box = box.parentElement;
    }
    const scroller = box && box !== document.body ? box : null;
    const chart = svg.getBoundingClientRect();
    return {
      id: svg.id, title: svg.getAttribute('aria-label'), texts, width: chart.width,
      scroller: scroller && {
        name: scroller.getAttribute('aria-label'), role: scroller.getAttribute('role'),
        tabIndex: scroller.tabIndex, scrolls: scroller.scrollWidth > scroller.clientWidth + 1,
        reach: scroller.scrollWidth, left: scroller.getBoundingClientRect().left,
        right: scroller.getBoundingClientRect().right,
      },
    };
  });
  const sideways = [...document.querySelectorAll('main, section')]
    .filter((el) => el.scrollWidth > el.clientWidth + 1)
    .map((el) => `${el.tagName.toLowerCase()}#${el.id} (${el.scrollWidth} px in ${el.clientWidth})`);
  return { view, charts, sideways, page: document.documentElement.scrollWidth - view };
}

const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
try {
  const page = await (await browser.newContext({ javaScriptEnabled: false })).newPage();
  // A phone's widths, where the charts scroll in their boxes, and a tablet held upright and a
  // desktop's, where they fit.
  for (const [width, height, fit] of [[320, 640, false], [390, 844, false], [768, 1024, true],
    [1280, 900, true]]) {
    const where = `at ${width} px`;
    await page.setViewportSize({ width, height });
    await page.goto(url, { waitUntil: 'load' });
    const seen = await page.evaluate(chartsOnScreen);
    assert.ok(seen.charts.length >= 1, `${where}: the page has no chart`);
    for (const c of seen.charts) {
      assert.ok(c.texts.length >= 4, `${where}: ${c.id} has its axis labels`);
      const small = c.texts.filter((t) => t.px < 24).map((t) => `"${t.text}" ${t.px.toFixed(1)} px`);
      assert.deepEqual(small, [], `${where}: ${c.id} draws texts under 24 px`);
      const fits = c.width <= seen.view;
      if (!fits || c.scroller) {
        // Wider than the view: the reader must be able to reach all of it, by hand and by keys.
        assert.ok(c.scroller, `${where}: ${c.id} is ${Math.round(c.width)} px wide in a ` +
          `${seen.view} px view with no box to scroll it in`);
        assert.ok(c.scroller.reach >= c.width - 1, `${where}: ${c.id} cannot be scrolled to its end`);
        assert.ok(c.scroller.left >= -0.5 && c.scroller.right <= seen.view + 0.5,
          `${where}: ${c.id}'s box lies outside the view`);
        assert.ok(c.scroller.tabIndex >= 0, `${where}: ${c.id}'s box is not a keyboard stop`);
        assert.equal(c.scroller.role, 'region', `${where}: ${c.id}'s box is not a region`);
        assert.equal(c.scroller.name, c.title, `${where}: ${c.id}'s box is not named as the chart`);
      }
    }
    if (fit) {
      assert.deepEqual(seen.charts.filter((c) => c.scroller?.scrolls).map((c) => c.id), [],
        `${where}: charts that scroll in their box`);
    }
    assert.deepEqual(seen.sideways, [], `${where}: sections that scroll sideways`);
    assert.ok(seen.page <= 0, `${where}: the page is ${seen.page} px wider than the view`);
    const sizes = seen.charts.flatMap((c) => c.texts.map((t) => t.px));
    const scrolled = seen.charts.filter((c) => c.scroller?.scrolls).length;
    log(`${where}: ${sizes.length} chart texts, smallest ${Math.min(...sizes).toFixed(1)} px; ` +
      `${scrolled} of ${seen.charts.length} charts scroll in their box`);

    if (width === 320) {
      // By Tab to the first chart's box: it shows a ring and the arrow keys scroll it.
      const target = seen.charts.find((c) => c.scroller?.scrolls);
      assert.ok(target, `${where}: no chart scrolls in its box`);
      let reached = null;
      for (let i = 0; i < 200 && !reached; i++) {
        await page.keyboard.press('Tab');
        reached = await page.evaluate((id) => {
          const el = document.activeElement;
          if (!el || !el.querySelector(`svg#${id}`)) return null;
          const s = getComputedStyle(el);
          return { ring: s.outlineStyle !== 'none' ? parseFloat(s.outlineWidth) : 0,
            shadow: s.boxShadow !== 'none', left: el.scrollLeft };
        }, target.id);
      }
      assert.ok(reached, `${where}: Tab never reached ${target.id}'s box`);
      assert.ok(reached.ring >= 2 || reached.shadow, `${where}: ${target.id}'s box shows no ring`);
      for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowRight');
      // The browser scrolls smoothly: wait for it to move, up to a second.
      let left = reached.left;
      for (let i = 0; i < 20 && left <= reached.left; i++) {
        await page.waitForTimeout(50);
        left = await page.evaluate(() => document.activeElement.scrollLeft);
      }
      assert.ok(left > reached.left, `${where}: the arrow keys do not scroll ${target.id}`);
      log(`${where}: Tab reaches ${target.id}'s box, with a ${reached.ring} px ring; ` +
        `the arrow keys scroll it ${left} px`);
    }
  }

  // Printed: each chart whole inside its box, at the width of an A4 page less its margins.
  await page.emulateMedia({ media: 'print' });
  await page.setViewportSize({ width: 718, height: 1000 });
  await page.goto(url, { waitUntil: 'load' });
  const cut = await page.evaluate(() => [...document.querySelectorAll('svg.chart')].flatMap((svg) => {
    const r = svg.getBoundingClientRect();
    const out = [];
    for (let e = svg.parentElement; e && e !== document.body; e = e.parentElement) {
      const b = e.getBoundingClientRect();
      const clips = getComputedStyle(e).overflowX !== 'visible';
      if (clips && (r.left < b.left - 0.5 || r.right > b.right + 0.5 || e.scrollWidth > e.clientWidth + 1)) {
        out.push(`${svg.id} cut by ${e.tagName.toLowerCase()}.${e.className}`);
      }
    }
    if (r.right > document.documentElement.clientWidth + 0.5) out.push(`${svg.id} wider than the page`);
    return out;
  }));
  assert.deepEqual(cut, [], 'printed charts cut off');
  log('printed: every chart whole on the page');
  log('ok');
} finally {
  await browser.close();
}
