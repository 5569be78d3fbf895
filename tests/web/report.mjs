// The progress report page in headless Chromium, with scripts off: it loads with no request
// beyond itself, shows its four charts, keeps every text at 24 px or more, and prints on A4.
// A care centre's index page (index.html) gets the same checks, with a line per person whose
// link opens that person's report, in place of the charts. At 1280 px the figures are a table
// with its heads, and at 390 px (a phone) every figure of the table lies inside the view.
// Usage: node report.mjs REPORT_HTML [SCREENSHOT_PNG [NARROW_SCREENSHOT_PNG]]  (the second at 390 px)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [file, screenshot, narrowShot] = process.argv.slice(2);
if (!file) {
  console.error('usage: node report.mjs REPORT_HTML [SCREENSHOT_PNG [NARROW_SCREENSHOT_PNG]]');
  process.exit(2);
}
const url = pathToFileURL(path.resolve(file)).href;
const log = (text) => console.log(`[report] ${text}`);

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-report-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  javaScriptEnabled: false,
  viewport: { width: 1280, height: 900 },
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = context.pages()[0] ?? await context.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const failures = [];
  page.on('requestfailed', (r) => failures.push(r.url()));
  // A fetch that the page's own policy blocks never becomes a request, but it is reported here.
  const messages = [];
  page.on('console', (m) => messages.push(`${m.type()}: ${m.text()}`));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForTimeout(300);  // anything the page would fetch late
  assert.deepEqual(requests, [url], `requests beyond the page itself: ${requests.join(', ')}`);
  assert.deepEqual(failures, []);
  assert.deepEqual(messages, [], 'console messages');
  log(`loaded with ${requests.length} request (the page itself)`);

  const isIndex = await page.$('#people') !== null;
  if (isIndex) {
    const people = await page.$$eval('#people tbody tr', (rows) => rows.map((row) => {
      const a = row.querySelector('a');
      return { name: a?.textContent, href: a?.href, cells: row.children.length };
    }));
    assert.ok(people.length >= 1, 'the index has its people');
    for (const p of people) {
      assert.ok(p.name && p.href, 'each line names and links a person');
      assert.ok(fs.existsSync(new URL(p.href)), `${p.name}'s report is where the link leads`);
      assert.ok(p.cells >= 2, `${p.name}'s line has its figures`);
    }
    log(`index: ${people.map((p) => p.name).join(', ')}`);
  }

  const charts = isIndex ? [] : await page.$$eval('svg.chart', (svgs) => svgs.map((svg) => {
    const box = svg.getBoundingClientRect();
    return {
      id: svg.id,
      width: box.width,
      height: box.height,
      lines: svg.querySelectorAll('path[stroke-linejoin]').length,
      markers: svg.querySelectorAll('circle, rect, path[fill]:not([fill="none"])').length,
      label: svg.getAttribute('aria-label'),
    };
  }));
  if (!isIndex) {
    assert.deepEqual(charts.map((c) => c.id),
      ['chart-accuracy', 'chart-response-time', 'chart-switch-cost', 'chart-rule-accuracy']);
  }
  for (const c of charts) {
    assert.ok(c.width >= 900 && c.height >= 450, `${c.id} is drawn large: ${c.width}x${c.height}`);
    assert.ok(c.lines >= 1 && c.markers >= 14, `${c.id} has its lines and points`);
    assert.ok(c.label, `${c.id} has a text alternative`);
  }
  log(`charts: ${charts.map((c) => `${c.id} ${Math.round(c.width)}x${Math.round(c.height)}`).join(', ')}`);

  // Every element that holds text directly, outside the charts' own drawing.
  const sizes = await page.evaluate(() => {
    const out = [];
    for (const el of document.body.querySelectorAll('*')) {
      if (el.closest('svg')) continue;
      const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
      if (!own) continue;
      out.push({ tag: el.tagName, size: parseFloat(getComputedStyle(el).fontSize),
        text: el.textContent.trim().slice(0, 40) });
    }
    return out;
  });
  const small = sizes.filter((s) => s.size < 24);
  assert.ok(sizes.length > (isIndex ? 10 : 50), 'the page has its texts');
  assert.deepEqual(small, [], 'text under 24 px');
  log(`${sizes.length} text elements, smallest ${Math.min(...sizes.map((s) => s.size))} px`);

  // The check-up's part: on the person's page a section after the practice game's figures with a
  // row per check-up, on the index a line per person.
  if (process.env.EXPECT_CHECKUPS) {
    const rows = await page.$$eval(isIndex ? '#checkup-people tbody tr' : '#checkup tbody tr',
      (trs) => trs.map((tr) => tr.textContent));
    if (isIndex) {
      assert.ok(rows.some((r) => /\d+번/.test(r) && /초/.test(r)), `index check-up lines: ${rows}`);
    } else {
      assert.equal(rows.length, Number(process.env.EXPECT_CHECKUPS), 'a table row per check-up');
      const order = await page.evaluate(() => [...document.querySelectorAll('main > section')]
        .map((s) => s.id));
      assert.ok(order.indexOf('checkup') > order.indexOf('sessions'), `sections: ${order}`);
      const box = await page.$eval('#checkup', (el) => el.getBoundingClientRect().height);
      assert.ok(box > 600, `the check-up section is shown: ${box} px high`);
    }
    log(`check-up part: ${rows.length} rows`);
    // CHECKUP_SHOT / CHECKUP_PHONE_SHOT: pictures of the part's top, 1280 and 390 px wide.
    for (const [width, shot] of [[1280, process.env.CHECKUP_SHOT], [390, process.env.CHECKUP_PHONE_SHOT]]) {
      if (!shot || isIndex) continue;
      await page.setViewportSize({ width, height: 900 });
      const box = await page.$eval('#checkup', (el) => {
        const r = el.getBoundingClientRect();
        return { x: r.x + window.scrollX, y: r.y + window.scrollY, width: r.width, height: r.height };
      });
      await page.screenshot({ path: shot, fullPage: true,
        clip: { ...box, height: Math.min(box.height, 2400) } });
      log(`check-up screenshot ${shot} at ${width} px`);
    }
    await page.setViewportSize({ width: 1280, height: 900 });
  }

  if (!isIndex) {
    const malformed = await page.textContent('#malformed-count');
    log(`malformed rows shown on the page: ${malformed}`);
    if (process.env.EXPECT_MALFORMED) assert.equal(malformed, process.env.EXPECT_MALFORMED);
  }

  const pdf = await page.pdf({ format: 'A4', printBackground: false });
  const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
  assert.ok(pages >= (isIndex ? 1 : 2), 'prints on A4 pages');
  // Nothing wider than the printed page: a line cut at the edge would lose its figures.
  await page.emulateMedia({ media: 'print' });
  await page.setViewportSize({ width: 718, height: 1000 });  // A4 less the margins, in CSS px
  const overflow = await page.evaluate(() =>
    document.documentElement.scrollWidth - document.documentElement.clientWidth);
  assert.ok(overflow <= 0, `the printed page is ${overflow} px too wide`);
  await page.emulateMedia({ media: 'screen' });
  await page.setViewportSize({ width: 1280, height: 900 });
  log(`prints on ${pages} A4 pages`);

  // On a wide screen the figures stand in a table with its column heads.
  const tableSelector = isIndex ? '#people table' : '#sessions table';
  const wide = await page.$eval(tableSelector, (t) => ({
    display: getComputedStyle(t).display,
    head: t.querySelector('thead').getBoundingClientRect().height,
  }));
  assert.equal(wide.display, 'table', 'at 1280 px the figures are a table');
  assert.ok(wide.head > 20, 'at 1280 px the table shows its column heads');

  // On a phone every figure of the table lies inside the view, none behind a sideways scroll.
  await page.setViewportSize({ width: 390, height: 844 });
  const narrow = await page.evaluate((selector) => {
    const view = document.documentElement.clientWidth;
    const cells = [...document.querySelectorAll(`${selector} tbody td, ${selector} tbody th`)];
    const outside = [];
    for (const cell of cells) {
      const box = cell.getBoundingClientRect();
      const clipped = cell.scrollWidth > cell.clientWidth + 1;
      if (box.left < 0 || box.right > view + 0.5 || clipped) {
        outside.push(`${cell.textContent.trim().slice(0, 30)} [${Math.round(box.left)}, ${Math.round(box.right)}]`);
      }
    }
    // A chart may scroll inside its own box, which keeps its labels large.
    const scrollers = [...document.querySelectorAll('*')].filter((el) =>
      el.scrollWidth > el.clientWidth + 1 && ['auto', 'scroll'].includes(getComputedStyle(el).overflowX) &&
      !el.querySelector('svg.chart'));
    return {
      view, cells: cells.length, outside,
      page: document.documentElement.scrollWidth - view,
      scrollers: scrollers.map((el) => el.className || el.tagName),
    };
  }, tableSelector);
  assert.ok(narrow.cells >= 5, `the table has its figures: ${narrow.cells}`);
  assert.deepEqual(narrow.outside, [], `at 390 px figures outside the ${narrow.view} px view`);
  assert.deepEqual(narrow.scrollers, [], 'at 390 px boxes that scroll sideways');
  assert.ok(narrow.page <= 0, `at 390 px the page is ${narrow.page} px too wide`);
  log(`at 390 px all ${narrow.cells} figures of the table lie inside the view`);
  if (narrowShot) {
    // The top of the page, and the table's first cards beside it (NAME_table.png).
    const height = Math.min(2400, await page.evaluate(() => document.documentElement.scrollHeight));
    await page.screenshot({ path: narrowShot, fullPage: true, clip: { x: 0, y: 0, width: 390, height } });
    const table = await page.$eval(isIndex ? '#people' : '#sessions', (el) => {
      const box = el.getBoundingClientRect();
      return { y: box.top + window.scrollY, height: box.height };
    });
    const tableShot = narrowShot.replace(/\.png$/, '_table.png');
    await page.screenshot({ path: tableShot, fullPage: true,
      clip: { x: 0, y: table.y, width: 390, height: Math.min(2000, table.height) } });
    log(`screenshots ${narrowShot}, ${tableShot}`);
  }
  await page.setViewportSize({ width: 1280, height: 900 });

  if (screenshot) {
    const height = Math.min(3000, await page.evaluate(() => document.documentElement.scrollHeight));
    await page.screenshot({ path: screenshot, fullPage: true, clip: { x: 0, y: 0, width: 1280, height } });
    log(`screenshot ${screenshot}`);
  }
  log('ok');
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
