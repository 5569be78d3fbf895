// The page for a keyboard, a zoomed window, a large default font and a screen reader, and what it
// says when the browser does not keep the records: the real wasm game in headless Chromium, as
// named scenarios sharing one browser, each on a page of its own with nothing stored.
// Zoom is what the browser gives the page at that zoom: a window that many times smaller in CSS
// pixels (1280 x 800 at 400 % is 320 x 200). The default font size is the browser's own setting,
// set through its debugging protocol, and checked on the page's root.
// Usage: WEB_TEST_URL=http://127.0.0.1:PORT/ node --test [--test-name-pattern NAME] access.mjs
//    or: node access.mjs http://127.0.0.1:PORT/
// With SCREENSHOT_DIR set, the changed screens are saved there as PNG (access_*.png).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import { chromium } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS, lonePage, scenarios, storedFile } from './browser.mjs';
import { SPY, waitPayload } from './page_spy.mjs';
import { axeClean } from './reading.mjs';
import { storageNotice } from '../../page/record_notice.js';

// The words the program hands the page (the C++ test Texts.PageSettingsCarryThePagesWords holds
// this file to them).
const TEXTS = JSON.parse(fs.readFileSync(new URL('./page_texts.json', import.meta.url), 'utf8'));

// `node --test` passes no arguments to the file, hence the environment.
const BASE = process.argv[2] || process.env.WEB_TEST_URL;
if (!BASE) throw new Error('usage: WEB_TEST_URL=BASE_URL node --test access.mjs, or node access.mjs BASE_URL');
const TRIAL_FILE = 'velmora_40_dual_task_switching_trials.csv';
const TIMEOUT = 15000;
const HUMAN_MS = 150;
const SHOTS = process.env.SCREENSHOT_DIR;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const started = Date.now();
const step = (text) => console.log(`[access ${((Date.now() - started) / 1000).toFixed(1)}s] ${text}`);

const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };
// 1280 x 800 at 400 %, 300 % and 200 %.
const ZOOM_400 = { width: 320, height: 200 };
const ZOOM_300 = { width: 427, height: 267 };
const ZOOM_200 = { width: 640, height: 400 };

let profile;
let context;
let pageErrors = [];

const shot = async (page, name) => {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `access_${name}.png`) });
};

// A new page with nothing stored, the given scripts run before the page's own, at `viewport`,
// with the browser's default font at `fontPx`; on the start screen of the site's page `at` (the
// first game's by default), ready.
async function open(viewport, { fontPx = 16, scripts = [], at = '' } = {}) {
  const page = await lonePage(context, BASE);
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await page.setViewportSize(viewport);
  for (const script of [SPY, ...scripts]) await page.addInitScript(script);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Page.enable');
  await cdp.send('Page.setFontSizes', { fontSizes: { standard: fontPx, fixed: Math.round(fontPx * 13 / 16) } });
  await page.goto(new URL(at, BASE).href);
  // The setting reaches what the page's rem and em are made of.
  const rootPx = await page.evaluate(() => getComputedStyle(document.documentElement).fontSize);
  assert.equal(rootPx, `${fontPx}px`, 'the default font size did not take effect');
  const g = { page, cdp, seen: 0 };
  g.waitPayload = (pred, what, timeout = TIMEOUT) => waitPayload(page, g, pred, what, timeout);
  g.last = async () => JSON.parse(await page.evaluate(() => window.__spy.calls.at(-1).json));
  g.question = () => g.waitPayload((p) => p.hudVisible && !p.toastText && p.contentBlocks.length > 1, 'a question');
  g.feedback = () => g.waitPayload((p) => p.hudVisible && p.toastText !== '', 'the feedback line');
  await page.waitForFunction(() => window.Module && window.Module.recordStore && window.Module.recordStore.ready &&
    !document.getElementById('start-button').hasAttribute('aria-disabled'), null, { timeout: TIMEOUT });
  g.start = async () => {
    await page.click('#start-button');
    return g.question();
  };
  // Back to the start screen: Esc during play; on a level summary "메인으로" and "게임 끝내기".
  g.leave = async () => {
    if ((await g.last()).modalVisible) {
      await page.click('#dialog-secondary');
      await page.waitForFunction(() => document.getElementById('dialog-title').textContent === '게임을 끝낼까요?');
      await page.click('#dialog-secondary');
    } else {
      await page.keyboard.press('Escape');
    }
    await g.waitPayload((p) => p.menuVisible, 'the start screen');
  };
  g.finger = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  // The focused element as the accessibility tree has it: its role and name.
  g.focusedNode = async () => {
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'document.activeElement' });
    const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { objectId: result.objectId, fetchRelatives: false });
    const node = nodes.find((n) => !n.ignored) || nodes[0];
    return { role: node.role && node.role.value, name: (node.name && node.name.value) || '' };
  };
  return g;
}

// What has the keyboard focus: a control's id, "option N" for the Nth option, else the tag.
function focused(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    const options = [...document.querySelectorAll('#options .option')];
    if (options.includes(el)) return `option ${options.indexOf(el)}`;
    return el && el.id ? el.id : el ? el.tagName : 'none';
  });
}

// Whether the element lies, at least in part, in what the player sees of the page.
function inView(page, selector) {
  return page.evaluate((sel) => {
    const el = typeof sel === 'string' ? document.querySelector(sel) : null;
    if (!el) return false;
    const r = el.getBoundingClientRect();
    const v = window.visualViewport || { width: innerWidth, height: innerHeight, offsetTop: 0, offsetLeft: 0 };
    return r.width > 0 && r.height > 0 && r.bottom > 0 && r.top < v.height && r.right > 0 && r.left < v.width;
  }, selector);
}

// Presses `key` `times` times and follows the focus: every step goes to the next control of
// `cycle` (in its order, round from the end), never to the page itself, and the control is in
// view. From a start outside `cycle` the first step goes to its first (Shift: its last) control.
async function walk(page, key, cycle, times, where) {
  const order = key === 'Tab' ? cycle : [...cycle].reverse();
  let at = await focused(page);
  const seen = [];
  for (let i = 0; i < times; i++) {
    await page.keyboard.press(key);
    const now = await focused(page);
    seen.push(now);
    const expected = order.includes(at) ? order[(order.indexOf(at) + 1) % order.length] : order[0];
    assert.equal(now, expected, `${where}: ${key} from ${at} went to ${now} (${seen.join(', ')})`);
    const id = now.startsWith('option') ? null : `#${now}`;
    const visible = id ? await inView(page, id) : await page.evaluate((n) => {
      const r = document.querySelectorAll('#options .option')[n].getBoundingClientRect();
      return r.bottom > 0 && r.top < innerHeight;
    }, Number(now.split(' ')[1]));
    assert.ok(visible, `${where}: ${key} focused ${now} out of view`);
    at = now;
  }
  return seen;
}

// The boxes of the parts of the question on show, in client pixels.
function boxes(page) {
  return page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height };
    };
    const v = window.visualViewport;
    const notice = document.getElementById('storage-notice');
    return {
      view: { height: v ? v.height : innerHeight, width: v ? v.width : innerWidth },
      toast: document.getElementById('toast').hidden ? null : box(document.getElementById('toast')),
      prompt: box(document.getElementById('prompt')),
      hud: box(document.getElementById('hud')),
      options: [...document.querySelectorAll('#options .option')].map(box),
      notice: notice && !notice.hidden ? box(notice) : null,
      canvas: box(document.getElementById('canvas')),
    };
  });
}

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 &&
  b.top < a.bottom - 0.5;

describe('the page for a keyboard, zoom, a large font and a screen reader', () => {
  before(async () => {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-access-'));
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM, headless: true, hasTouch: true, viewport: LAPTOP,
      acceptDownloads: true, serviceWorkers: 'block', args: CHROMIUM_ARGS,
    });
  });

  after(async () => {
    await context?.close().catch(() => {});
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    step('done');
  });

  const scenario = scenarios('access', {
    context: () => context,
    errors: () => pageErrors,
    reset: () => { pageErrors = []; },
  });

  // Tab and Shift+Tab reach every control of the start screen, the question and the level summary,
  // in the page's order, round and round, never the page itself; in the column, on the board and
  // at 400 % zoom.
  for (const [layout, size, column] of [['the column', PHONE, true], ['the board', LAPTOP, false],
    ['400 % zoom', ZOOM_400, true]]) {
    scenario(`Tab and Shift+Tab in ${layout}`, async () => {
      const g = await open(size);
      const { page } = g;
      const where = (screen) => `${screen} in ${layout} (${size.width}x${size.height})`;
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('column')), column);

      const menu = ['start-button', 'guide-button', 'report-button', 'download-button', 'family-link'];
      await walk(page, 'Tab', menu, 6, where('start screen'));
      await walk(page, 'Shift+Tab', menu, 6, where('start screen'));
      // The download's choices, once opened, are among them.
      await page.focus('#download-button');
      await page.keyboard.press('Enter');
      assert.equal(await focused(page), 'download-sessions');
      await walk(page, 'Tab', [...menu, 'download-sessions', 'download-trials'], 7, where('start screen, choices open'));
      await page.keyboard.press('Enter'); // on "기록 내려받기" again: the choices fold
      await page.focus('#start-button');
      await page.keyboard.press('Enter');
      const q = await g.question();
      const options = q.contentBlocks.length - 1;
      const play = [...(column ? [] : ['canvas']), ...[...Array(options).keys()].map((i) => `option ${i}`)];
      assert.equal(await focused(page), column ? 'option 0' : 'canvas', where('first question: the focus'));
      await walk(page, 'Tab', play, play.length + 2, where('question'));
      await walk(page, 'Shift+Tab', play, play.length + 2, where('question'));

      // To the level summary by the keyboard; its two buttons, both ways.
      for (;;) {
        const p = await g.last();
        if (p.modalVisible) break;
        if (p.hudVisible && !p.toastText) {
          await sleep(HUMAN_MS);
          await page.keyboard.press('Space');
          await g.feedback();
        }
        await sleep(50);
      }
      assert.equal(await focused(page), 'dialog-primary', where('level summary: the focus'));
      if (column) await axeClean(page, where('level summary'));
      const summary = ['dialog-primary', 'dialog-secondary'];
      await walk(page, 'Tab', summary, 3, where('level summary'));
      await walk(page, 'Shift+Tab', summary, 3, where('level summary'));
      // "메인으로", asked first, then "게임 끝내기": back on the start screen the focus is on its
      // first control, not on the page.
      await page.focus('#dialog-secondary');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('dialog-title').textContent === '게임을 끝낼까요?');
      await walk(page, 'Tab', summary, 2, where('the question before leaving'));
      await page.focus('#dialog-secondary');
      await page.keyboard.press('Enter');
      await g.waitPayload((p) => p.menuVisible, 'the start screen');
      await sleep(100);
      assert.equal(await focused(page), 'start-button', where('back on the start screen: the focus'));
      step(`${layout}: Tab and Shift+Tab went round the start screen, the question and the summary`);
    });
  }

  // Wherever the player scrolled to answer, the feedback shows in view while it lasts, the next
  // question after it, the focus is then on its first option (a short name), and the feedback
  // never lies over the question; every option can be reached.
  const VIEWS = [
    ['400 % zoom', ZOOM_400, 16, 6],
    ['300 % zoom', ZOOM_300, 16, 6],
    ['200 % zoom', ZOOM_200, 16, 4],
    ['a phone with a 24 px font', PHONE, 24, 6],
    ['a small phone with a 24 px font', { width: 360, height: 640 }, 24, 6],
    ['a phone', PHONE, 16, 12],
    ['a laptop', LAPTOP, 16, 4],
  ];
  for (const [what, size, fontPx, answers] of VIEWS) {
    scenario(`the feedback in view on ${what}`, async () => {
      const g = await open(size, { fontPx });
      const { page } = g;
      await g.start();
      const seen = [];
      for (let n = 0; n < answers; n++) {
        const p = await g.last();
        if (p.modalVisible) {
          await page.click('#dialog-primary');
          await g.question();
        }
        // Every option can be brought fully into view; the player answers the last, below.
        const count = await page.locator('#options .option').count();
        for (let i = 0; i < count; i++) {
          await page.evaluate((k) => document.querySelectorAll('#options .option')[k].scrollIntoView({ block: 'nearest' }), i);
          const b = (await boxes(page)).options[i];
          const view = (await boxes(page)).view;
          assert.ok(b.top >= -0.5 && b.bottom <= view.height + 0.5, `${what}: option ${i + 1} cannot be seen whole (${b.top}-${b.bottom} of ${view.height})`);
        }
        const target = (await boxes(page)).options[count - 1];
        const x = (target.left + target.right) / 2;
        const y = (target.top + target.bottom) / 2;
        await sleep(HUMAN_MS);
        const touch = n % 2 === 0;
        if (touch) {
          await g.finger('touchStart', x, y);
          await g.finger('touchEnd');
        } else {
          await page.mouse.click(x, y);
        }
        const fb = await g.feedback();
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
        const during = await boxes(page);
        assert.ok(during.toast, `${what}: answer ${n + 1}: no feedback shown`);
        const t = during.toast;
        assert.ok(t.bottom > 0 && t.top < during.view.height,
          `${what}: answer ${n + 1}: the feedback at ${t.top.toFixed(0)}-${t.bottom.toFixed(0)} px is out of the ${during.view.height} px view`);
        if (t.height <= during.view.height) {
          assert.ok(t.top >= -0.5 && t.bottom <= during.view.height + 0.5, `${what}: answer ${n + 1}: the feedback is cut off by the view`);
        }
        assert.ok(!overlap(t, during.prompt), `${what}: answer ${n + 1}: the feedback "${fb.toastText}" lies over the question ` +
          `(${t.top.toFixed(1)}-${t.bottom.toFixed(1)} over ${during.prompt.top.toFixed(1)}-${during.prompt.bottom.toFixed(1)})`);
        if (n === 0) await shot(page, `feedback_${size.width}x${size.height}_${fontPx}px`);
        const next = await g.waitPayload((s) => !s.toastText, 'the screen after the feedback');
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
        const node = await g.focusedNode();
        if (next.modalVisible) {
          assert.equal(await focused(page), 'dialog-primary', `${what}: after answer ${n + 1} the summary's button lacks the focus`);
        } else {
          const heading = (await boxes(page)).prompt;
          assert.ok(heading.top >= -1 && heading.top < (await boxes(page)).view.height - 20,
            `${what}: after answer ${n + 1} the next question's heading is at ${heading.top.toFixed(0)} px, out of view`);
          // In the column the next question's first option; on the board the game's canvas,
          // where the game's own keyboard focus is.
          const column = await page.evaluate(() => document.documentElement.classList.contains('column'));
          assert.equal(await focused(page), column ? 'option 0' : 'canvas',
            `${what}: after a ${touch ? 'touch' : 'mouse'} answer the focus is on ${await focused(page)}`);
          if (column) {
            assert.equal(node.role, 'button');
            assert.equal(node.name, next.contentBlocks[1].text, `${what}: the focused option is named "${node.name}"`);
          } else {
            assert.equal(node.name, '게임 화면', `${what}: the canvas is named "${node.name}"`);
          }
        }
        assert.ok(node.name.length > 0 && node.name.length <= 20, `${what}: the focus after an answer is named "${node.name}"`);
        seen.push(fb.toastText.length > 6 ? 'wrong' : 'right');
      }
      if (fontPx !== 16 || size === ZOOM_400) {
        await axeClean(page, `the question on ${what}`);
        await shot(page, `question_${size.width}x${size.height}_${fontPx}px`);
        await g.leave();
        await axeClean(page, `the start screen on ${what}`);
        await shot(page, `start_${size.width}x${size.height}_${fontPx}px`);
      }
      step(`${what}: ${answers} answers (${seen.join(' ')}), the feedback in view and clear of the question each time`);
    });
  }

  // Back on the start screen a screen reader finds nothing of the game left behind: no group
  // named by the last question, no feedback in the live region.
  scenario('nothing of the last question left on the start screen', async () => {
    const g = await open(PHONE);
    const { page } = g;
    const q = await g.start();
    const question = q.contentBlocks[0].text.replace(/\s+/g, ' ');
    await sleep(HUMAN_MS);
    await page.locator('#options .option').first().click();
    await g.feedback();
    await page.keyboard.press('Escape');
    await g.waitPayload((p) => p.menuVisible, 'the start screen after Esc');
    await sleep(100);
    const { nodes } = await g.cdp.send('Accessibility.getFullAXTree');
    const named = nodes.filter((n) => !n.ignored && n.name && n.name.value &&
      n.name.value.replace(/\s+/g, ' ').includes(question.slice(0, 8)));
    assert.deepEqual(named.map((n) => `${n.role && n.role.value} "${n.name.value}"`), [],
      'the start screen still names the last question');
    assert.equal(await page.textContent('#announce'), '', 'the live region still holds the feedback');
    assert.equal(await focused(page), 'start-button');
    step('the start screen after a question: no stale names, an empty live region, the focus on "시작하기"');
  });

  // Storage lost during play: a notice on the play screen with the true reason and where the rows
  // are, that covers nothing of the game, on the start screen the same words; a passing failure
  // goes once a later write gets through.
  const REFUSED_DB = () => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => ({
      open() {
        const req = {};
        setTimeout(() => {
          req.error = new DOMException('the site may not store data', 'UnknownError');
          if (typeof req.onerror === 'function') req.onerror({ target: req });
        }, 0);
        return req;
      },
    }) });
  };
  // Some browsers refuse it by throwing as soon as the page reaches for it.
  const THROWING_DB = () => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get() {
      throw new DOMException('the site may not store data', 'SecurityError');
    } });
  };
  const REFUSED_LOCAL = () => {
    Object.defineProperty(window, 'localStorage', { configurable: true, get() {
      throw new DOMException('the site may not store data', 'SecurityError');
    } });
  };
  // Writes of rows fail: always with the quota used up, or once.
  const FULL_DB = () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (this.name === 'segments') throw new DOMException('no room left', 'QuotaExceededError');
      return put.apply(this, args);
    };
  };
  const FULL_LOCAL = () => {
    Storage.prototype.setItem = function () {
      throw new DOMException('no room left', 'QuotaExceededError');
    };
  };
  // The first two writes of rows fail (the second is the store's own retry), the third gets
  // through.
  const TWO_FAILED_WRITES = () => {
    const put = IDBObjectStore.prototype.put;
    let failures = 0;
    IDBObjectStore.prototype.put = function (...args) {
      if (this.name === 'segments' && failures < 2) {
        failures += 1;
        throw new DOMException('the write was lost', 'UnknownError');
      }
      return put.apply(this, args);
    };
  };
  const STORAGE = [
    ['storage refused', [REFUSED_DB], { reason: 'blocked', kept: 'stash' }, PHONE],
    ['all storage refused', [REFUSED_DB, REFUSED_LOCAL], { reason: 'blocked', kept: 'memory' }, PHONE],
    ['storage refused by a throw', [THROWING_DB], { reason: 'blocked', kept: 'stash' }, PHONE],
    ['storage full', [FULL_DB], { reason: 'full', kept: 'stash' }, LAPTOP],
    ['storage and local storage full', [FULL_DB, FULL_LOCAL], { reason: 'full', kept: 'memory' }, ZOOM_400],
    ['a write failed', [TWO_FAILED_WRITES], { reason: 'passing', kept: 'stash' }, PHONE],
  ];
  for (const [what, scripts, trouble, size] of STORAGE) {
    scenario(`the notice when ${what}`, async () => {
      const g = await open(size, { scripts });
      const { page } = g;
      const words = storageNotice(trouble, TEXTS);
      await g.start();
      await sleep(HUMAN_MS);
      await page.keyboard.press('Space');
      await g.feedback();
      await page.waitForSelector('#storage-notice', { state: 'visible', timeout: TIMEOUT });
      await page.waitForFunction((w) => document.getElementById('storage-notice-text').textContent === w, words,
        { timeout: 2000 }).catch(() => {});
      assert.equal(await page.textContent('#storage-notice-text'), words, `${what}: the notice`);
      assert.equal(await page.getAttribute('#storage-notice-text', 'role'), 'status');
      assert.ok(await inView(page, '#storage-notice'), `${what}: the notice is out of view`);
      // It covers nothing of the game: on the board the canvas ends above it, in the column the
      // last option can be scrolled above it.
      await page.locator('#options .option').last().scrollIntoViewIfNeeded();
      await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
      await page.evaluate(() => { document.body.scrollTop = document.body.scrollHeight; });
      const b = await boxes(page);
      const lowest = b.canvas.height > 0 ? b.canvas : b.options.at(-1);
      assert.ok(lowest.bottom <= b.notice.top + 0.5, `${what}: the notice (from ${b.notice.top}) covers the game (to ${lowest.bottom})`);
      if (trouble.kept === 'stash' && trouble.reason === 'blocked') {
        // A level summary says it in its card; the notice below the game gives way to it.
        for (;;) {
          const p = await g.last();
          if (p.modalVisible) break;
          if (p.hudVisible && !p.toastText) {
            await sleep(HUMAN_MS);
            await page.keyboard.press('Space');
            await g.feedback();
          }
          await sleep(50);
        }
        await page.waitForSelector('#dialog-alert', { state: 'visible', timeout: TIMEOUT });
        assert.equal(await page.textContent('#dialog-alert'), words, `${what}: the level summary's alert`);
        assert.ok(await page.isHidden('#storage-notice'), `${what}: the notice stays over the level summary`);
        await axeClean(page, `the level summary with the alert (${what})`);
        await shot(page, `summary_${trouble.reason}_${trouble.kept}_${size.width}x${size.height}`);
        await page.click('#dialog-primary');
        await g.question();
        await page.waitForSelector('#storage-notice', { state: 'visible', timeout: TIMEOUT });
      }
      if (trouble.reason === 'passing') {
        // The write that failed is made again, and the notice goes.
        await page.waitForSelector('#storage-notice', { state: 'hidden', timeout: TIMEOUT });
        const csv = await storedFile(page, TRIAL_FILE);
        assert.ok(csv && csv.split('\r\n').filter((l) => l).length >= 2, `${what}: the answer was not stored after all`);
        step(`${what}: the notice "${words}" showed on the question and went once the row was stored`);
        return;
      }
      await shot(page, `notice_${trouble.reason}_${trouble.kept}_${size.width}x${size.height}`);
      await axeClean(page, `the question with the notice (${what})`);
      // Closed, it stays closed; the focus goes back to the game, not the page.
      await page.focus('#storage-notice-close');
      await page.keyboard.press('Enter');
      assert.ok(await page.isHidden('#storage-notice'), `${what}: the notice did not close`);
      assert.notEqual(await focused(page), 'BODY');
      while ((await g.last()).toastText) await sleep(50); // the question after the feedback
      await sleep(HUMAN_MS);
      await page.keyboard.press('Space');
      await g.feedback();
      await g.waitPayload((p) => !p.toastText, 'the next screen');
      assert.ok(await page.isHidden('#storage-notice'), `${what}: a closed notice came back`);
      // The start screen says the same.
      await page.keyboard.press('Escape');
      await g.waitPayload((p) => p.menuVisible, 'the start screen');
      await page.waitForSelector('#records-alert', { state: 'visible', timeout: TIMEOUT });
      assert.equal(await page.textContent('#records-alert'), words, `${what}: the start screen's alert`);
      step(`${what}: "${words}" on the question and the start screen`);
    });
  }
  // The check-up's page, made from the same files: Tab goes round its start screen with its way
  // back among the controls; on a phone, at 320 px and on a laptop its two picture options keep
  // their sides, uncut, apart from the object and from each other, each named for a screen
  // reader with the object; ← answers the left option at once, with no focus ring to move.
  for (const [layout, size] of [['the column', PHONE], ['320 px', { width: 320, height: 640 }], ['the board', LAPTOP]]) {
    scenario(`the check-up's page in ${layout}`, async () => {
      const g = await open(size, { at: 'checkup.html' });
      const { page } = g;
      const where = (screen) => `the check-up's ${screen} in ${layout} (${size.width}x${size.height})`;
      assert.equal(await page.textContent('#menu-title'), '규칙 점검');
      const menu = ['start-button', 'guide-button', 'report-button', 'download-button', 'family-link'];
      await walk(page, 'Tab', menu, 6, where('start screen'));
      await walk(page, 'Shift+Tab', menu, 6, where('start screen'));
      await axeClean(page, where('start screen'));
      await page.focus('#start-button');
      await page.keyboard.press('Enter');
      await g.waitPayload((p) => p.hudVisible && p.contentBlocks.length > 0 && !p.contentBlocks.some((b) => b.paddingX === 14),
        'the instructions');
      await page.keyboard.press('Space');
      const q = await g.waitPayload((p) => p.hudVisible && !p.toastText &&
        p.contentBlocks.filter((b) => b.image && b.paddingX === 14).length === 2, 'the first question');
      await sleep(HUMAN_MS);
      const parts = await page.evaluate(() => {
        const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
        return {
          width: document.documentElement.clientWidth,
          scrollWidth: document.documentElement.scrollWidth,
          object: box(document.querySelector('#texts [role="img"]')),
          options: [...document.querySelectorAll('#options .option')].map(box),
        };
      });
      assert.ok(parts.scrollWidth <= parts.width, `${where('question')}: ${parts.scrollWidth} px wide in ${parts.width}`);
      const [left, right] = parts.options;
      assert.ok(left.right <= right.left + 0.5, `${where('question')}: the options are not side by side`);
      for (const box of [left, right, parts.object]) {
        assert.ok(box.left >= 0 && box.right <= parts.width + 0.5, `${where('question')}: cut off ${JSON.stringify(box)}`);
      }
      for (const box of [left, right]) {
        assert.ok(!overlap(box, parts.object), `${where('question')}: an option over the object`);
        assert.ok(box.right - box.left >= 56 && box.bottom - box.top >= 56, `${where('question')}: a small option`);
      }
      const names = q.contentBlocks.filter((b) => b.image && b.text).map((b) => b.text);
      assert.equal(names.length, 3, `${where('question')}: the object and two options named`);
      for (const name of names) {
        assert.ok(await page.getByRole(name.includes(':') ? 'img' : 'button', { name, exact: true }).count() === 1,
          `${where('question')}: "${name}" not found by its role and name`);
      }
      await axeClean(page, where('question'));
      const ring = await page.evaluate(() => [...document.querySelectorAll('#options .option')].map((b) =>
        getComputedStyle(b).outlineStyle));
      assert.deepEqual(ring.filter((r) => r !== 'none'), [], `${where('question')}: a focus ring marks an option`);
      await page.keyboard.press('ArrowLeft');
      await g.feedback();
      let rows = [];
      for (let i = 0; i < 100 && rows.length < 2; i++) {
        rows = ((await storedFile(page, 'velmora_41_rule_checkup_trials.csv')) || '').split('\r\n').filter((l) => l);
        await sleep(50);
      }
      assert.equal(rows.length, 2, `${where('question')}: the answer was not stored`);
      const header = rows[0].split(',');
      const row = rows[1].split(',');
      assert.equal(row[header.indexOf('chosen_side')], 'left');
      assert.equal(row[header.indexOf('input')], 'key');
      step(`${where('question')}: Tab round its start screen, both picture options named and whole, ← answered left`);
    });
  }
});
