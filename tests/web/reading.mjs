// Measurements of the page as a player meets it, for the end-to-end test: print sizes and the
// place of every part of a question, zoom, what axe-core finds, the processor time a still
// screen costs, and the layout shift while the page loads.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every rule axe-core has, best practices included; none may find anything. The report's own
// page lies in a script-less frame that axe cannot enter: it is checked as a page of its own.
export async function axeClean(page, where) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
    // Evaluated by the browser's debugging protocol, which a page's content security policy
    // (the report's forbids every script) does not hold back.
    await page.evaluate(AXE_SOURCE);
  }
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { iframes: false, resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3)
      .map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(found, [], `${where}: axe-core found violations`);
}

// Share of one core the page's main thread spent over `ms` (Chromium's TaskDuration), after a
// second to settle. The machine running the test may be busy with other work, which can land one
// stray task of the browser's own in the window: a share over `limit` is measured once more, and
// the smaller figure is given. A screen that keeps working fails both.
export async function stillShare(page, ms, limit) {
  await sleep(1000);
  const first = await busyShare(page, ms);
  return first <= limit ? first : Math.min(first, await busyShare(page, ms));
}

// Share of one core the page's main thread spent over `ms` (Chromium's TaskDuration).
export async function busyShare(page, ms) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Performance.enable');
    const read = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
    const before = await read();
    const t0 = Date.now();
    await sleep(ms);
    const after = await read();
    return (after - before) / ((Date.now() - t0) / 1000);
  } finally {
    await cdp.detach().catch(() => {});
  }
}

// The parts of the question on show, with their boxes and print sizes, in CSS pixels.
export function questionParts(page) {
  return page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const shown = (el) => el && !el.hidden && el.getClientRects().length > 0;
    const part = (name, el) => ({ name, text: el.textContent.trim(), ...box(el),
      fontSize: parseFloat(getComputedStyle(el).fontSize),
      // Text wider than its box, or taller than a box that clips it.
      overflows: el.scrollWidth > el.clientWidth + 1 ||
        (getComputedStyle(el).overflowY !== 'visible' && el.scrollHeight > el.clientHeight + 1) });
    const parts = [];
    const hud = document.getElementById('hud');
    if (shown(hud)) parts.push({ ...part('hud', hud), overflows: false });
    for (const el of hud.querySelectorAll('#hud-left > div, #hud-right > div, #hud-center')) {
      if (shown(el)) parts.push({ ...part('hud line', el), inside: 'hud' });
    }
    const prompt = document.getElementById('prompt');
    if (shown(prompt)) parts.push(part('question', prompt));
    document.querySelectorAll('#options .option').forEach((el, i) => {
      if (shown(el)) parts.push(part(`option ${i + 1}`, el));
    });
    const toast = document.getElementById('toast');
    if (shown(toast)) parts.push(part('feedback', toast));
    const root = document.scrollingElement;
    return { column: document.documentElement.classList.contains('column'), parts,
      viewport: { width: innerWidth, height: innerHeight },
      sideways: root.scrollWidth > root.clientWidth + 1 };
  });
}

const overlap = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 &&
  b.top < a.bottom - 1;

// At the window size given: print no smaller than `minText` (the question and the options no
// smaller than `minQuestion`), options at least `minOption` high, nothing cut off, nothing over
// anything else.
export async function checkQuestionLayout(page, size, { column, minText = 18, minQuestion = 24, minOption = 56 }) {
  await page.setViewportSize(size);
  await sleep(150);
  const q = await questionParts(page);
  const where = `question at ${size.width}x${size.height}`;
  assert.equal(q.column, column, `${where}: ${column ? 'no' : 'a'} column layout`);
  assert.ok(!q.sideways, `${where}: the page scrolls sideways`);
  const options = q.parts.filter((p) => p.name.startsWith('option'));
  assert.ok(options.length >= 2, `${where}: ${options.length} options shown`);
  for (const p of q.parts) {
    if (p.name === 'hud') continue;
    const least = p.name === 'question' || p.name.startsWith('option') ? minQuestion : minText;
    assert.ok(p.fontSize >= least, `${where}: ${p.name} "${p.text}" is ${p.fontSize} px`);
    assert.ok(!p.overflows, `${where}: ${p.name} "${p.text}" is cut off`);
    assert.ok(p.left >= -0.5 && p.right <= q.viewport.width + 0.5, `${where}: ${p.name} leaves the window`);
  }
  for (const o of options) assert.ok(o.height >= minOption, `${where}: ${o.name} is ${o.height} px high`);
  const blocks = q.parts.filter((p) => !p.inside);
  for (let i = 0; i < blocks.length; i++) {
    for (let j = i + 1; j < blocks.length; j++) {
      assert.ok(!overlap(blocks[i], blocks[j]), `${where}: ${blocks[i].name} and ${blocks[j].name} overlap`);
    }
  }
  return q;
}

// The question's print in CSS pixels at `size`, and at half that size in CSS pixels with twice
// the device pixels: what a browser zoomed to 200 % gives the page.
export async function questionPrintAtZoom(page, size) {
  await page.setViewportSize(size);
  await sleep(150);
  const read = () => page.evaluate(() => ({
    question: parseFloat(getComputedStyle(document.getElementById('prompt')).fontSize),
    option: parseFloat(getComputedStyle(document.querySelector('#options .option')).fontSize),
    dpr: devicePixelRatio,
  }));
  const plain = await read();
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: Math.round(size.width / 2),
      height: Math.round(size.height / 2), deviceScaleFactor: 2 * plain.dpr, mobile: false });
    await sleep(200);
    const zoomed = await read();
    await cdp.send('Emulation.clearDeviceMetricsOverride');
    return { plain, zoomed };
  } finally {
    await cdp.detach().catch(() => {});
    await page.setViewportSize(size);
    await sleep(100);
  }
}

// Sum of the layout shifts from the first paint until the start screen is ready and has stood
// for a second, at the size of a common phone.
export async function layoutShiftAtLoad(context, url, size) {
  const page = await context.newPage();
  try {
    await page.setViewportSize(size);
    await page.addInitScript(() => {
      window.__shift = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) if (!e.hadRecentInput) window.__shift += e.value;
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('start-button').hasAttribute('aria-disabled'),
      null, { timeout: 30000 });
    await sleep(1000);
    return await page.evaluate(() => window.__shift);
  } finally {
    await page.close();
  }
}

// Where the keyboard focus is: the element's id, or the dialog or report it lies in.
export function focusPlace(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    return { id: el ? el.id : '', tag: el ? el.tagName : '',
      inDialog: !!(el && el.closest('#dialog-card')), inReport: !!(el && el.closest('#report')),
      inert: !!(el && el.closest('[inert]')), hiddenAncestor: !!(el && el.closest('[hidden]')) };
  });
}
