// End-to-end test of the browser build in headless Chromium: the real wasm game in the real page,
// as named scenarios sharing one browser, each starting from a first visit's state.
// Usage: WEB_TEST_URL=http://127.0.0.1:PORT/ node --test [--test-name-pattern NAME] e2e.mjs
//    or: node e2e.mjs http://127.0.0.1:PORT/
// Prints its measurements at the end; a failing scenario fails the run and the others still run.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import { chromium } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS, lonePage, scenarios, storedFile } from './browser.mjs';
import { SPY, waitPayload } from './page_spy.mjs';
import { axeClean, stillShare, checkQuestionLayout, focusPlace, layoutShiftAtLoad, questionPrintAtZoom }
  from './reading.mjs';

// The words the program hands the page (the C++ test Texts.PageSettingsCarryThePagesWords holds
// this file to them).
const TEXTS = JSON.parse(fs.readFileSync(new URL('./page_texts.json', import.meta.url), 'utf8'));

// `node --test` passes no arguments to the file, hence the environment.
const BASE = process.argv[2] || process.env.WEB_TEST_URL;
if (!BASE) throw new Error('usage: WEB_TEST_URL=BASE_URL node --test e2e.mjs, or node e2e.mjs BASE_URL');
const SESSION_FILE = 'velmora_40_dual_task_switching_sessions.csv';
const TRIAL_FILE = 'velmora_40_dual_task_switching_trials.csv';
const CSV_HEADER =
  'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,' +
  'wrong_actions,hints_used,restarts,score';
const PAYLOAD_KEYS = [
  'menuVisible', 'hudVisible', 'modalVisible', 'blockPointer', 'leftLines', 'rightLines',
  'centerLine', 'contentBlocks', 'toastText', 'modalKicker', 'modalTitle', 'modalBody',
  'modalLines', 'primaryAction', 'primaryLabel', 'secondaryAction', 'secondaryLabel',
];
const MENU_PAYLOAD = {
  menuVisible: true, hudVisible: false, modalVisible: false, blockPointer: true,
  leftLines: [], rightLines: [], centerLine: '', contentBlocks: [], toastText: '',
  modalKicker: '', modalTitle: '', modalBody: '', modalLines: [], primaryAction: '',
  primaryLabel: '', secondaryAction: '', secondaryLabel: '',
};
const PICK = '무엇을 묻는지 잘 보고 고르세요.';
const GUIDE_DISCLAIMER = '이 게임은 인지 훈련을 돕는 도구이며, 치매를 진단하거나 치료하지 않습니다.';
const CORRECT = '맞았습니다.';
const WRONG = '무엇을 물었는지 다시 읽어 보세요.';
const BLOCK_KEYS = ['x', 'y', 'w', 'h', 'text', 'fontSize', 'fontWeight', 'color', 'paddingX',
  'paddingY', 'lineHeight'];
const TIMEOUT = 15000;
// The program's file, under its plain or its content-hashed name.
const WASM = /dual_task[.\w]*\.wasm$/;
// With SCREENSHOT_DIR set, the page is saved as PNG at a few moments (docs/screenshots/web_*.png).
const SHOTS = process.env.SCREENSHOT_DIR;
const shot = async (page, name) => {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `web_${name}.png`) });
};
let wrongShot = false;

const started = Date.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const step = (text) => console.log(`[e2e ${((Date.now() - started) / 1000).toFixed(1)}s] ${text}`);

// One browser for every scenario, launched before the first; see `freshPage` for how each starts
// clean.
let profile;
let context;

// The errors the pages of the running scenario threw.
let pageErrors = [];

// Helpers bound to one page; `seen` counts the payloads already looked at.
function driver(page) {
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  const d = { page, seen: 0 };
  d.allPayloads = () => page.evaluate(() => window.__spy.calls.map((c) => c.json));
  d.waitPayload = (pred, what, timeout = TIMEOUT) => waitPayload(page, d, pred, what, timeout);
  d.canvasBox = () => page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  // Client point of the centre of a content block (its rectangle is in 1440x900 pixels).
  d.blockCentre = async (block) => {
    const box = await d.canvasBox();
    const s = box.width / 1440;
    return { x: box.left + (block.x + block.w / 2) * s, y: box.top + (block.y + block.h / 2) * s };
  };
  // Answers by `answer` and waits for the toast and then the next screen; gives the toast text.
  d.answerWith = async (answer, level, n) => {
    await answer();
    const fb = await d.waitPayload((p) => p.hudVisible && p.toastText !== '', `toast after answer ${n}`);
    assert.ok([CORRECT, WRONG].includes(fb.toastText), `unexpected toast ${fb.toastText}`);
    assert.equal(await page.textContent('#toast'), fb.toastText);
    assert.ok(await page.isVisible('#toast'), 'toast not shown');
    if (fb.toastText === WRONG && !wrongShot) {
      wrongShot = true;
      await shot(page, 'feedback');
    }
    if (n < 6) {
      await d.waitPayload(questionIs(level, n + 1), `question ${n + 1} of level ${level}`);
    }
    return fb.toastText;
  };
  d.space = (level, n) => d.answerWith(() => page.keyboard.press('Space'), level, n);
  // setState calls and canvas paints over `ms` of a screen left alone.
  d.steady = async (ms) => {
    const count = () => page.evaluate(() => [window.__spy.calls.length, window.__spy.paints]);
    const [calls, paints] = await count();
    await sleep(ms);
    const [calls2, paints2] = await count();
    return { calls: calls2 - calls, paints: paints2 - paints };
  };
  d.steadyCalls = async (ms) => (await d.steady(ms)).calls;
  // The stored records have been loaded (the game itself does not wait for them).
  d.storeReady = () => page.waitForFunction(() => window.Module && window.Module.recordStore &&
    window.Module.recordStore.ready, null, { timeout: TIMEOUT });
  // Downloads one record file through the start screen's buttons; gives its text.
  d.download = async (which = 'sessions') => {
    await d.storeReady();
    if (await page.isHidden('#download-choices')) await page.click('#download-button');
    const [dl] = await Promise.all([page.waitForEvent('download', { timeout: TIMEOUT }),
      page.click(`#download-${which}`)]);
    const name = dl.suggestedFilename();
    assert.ok(name.endsWith('.csv'), `download named ${name}`);
    return fs.readFileSync(await dl.path(), 'utf8');
  };
  // Starts a game from the start screen and waits for its first question.
  d.startGame = async () => {
    await page.bringToFront();
    await page.click('#start-button');
    return d.waitPayload(questionIs(1, 1), 'the first question of a new game');
  };
  // Esc during play: the game goes back to the start screen and its session is stopped.
  d.escape = async () => {
    await page.keyboard.press('Escape');
    await d.waitPayload((p) => p.menuVisible, 'the start screen after Esc');
  };
  return d;
}

const questionIs = (level, n) => (p) => p.hudVisible && p.toastText === '' &&
  p.leftLines[0] === `단계 ${level}` && p.leftLines[1] === `문항 ${n} / 6`;

// Rows of a CSV text (header first); every line must end with CR LF.
function csvLines(csv, where) {
  assert.ok(csv.endsWith('\r\n'), `${where}: rows do not end with CR LF`);
  return csv.slice(0, -2).split('\r\n');
}

const sessionRow = (line) => Object.fromEntries(CSV_HEADER.split(',').map((k, i) => [k, line.split(',')[i]]));


// ---- the page's own reading standard ----------------------------------------------------------

const SIZES = [{ width: 1280, height: 800 }, { width: 390, height: 844 }];
// A still screen may cost at most this share of one core.
const STILL_SHARE = 0.01;
const STILL_MS = 10000;

async function axeAtSizes(page, where) {
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await sleep(150);
    await axeClean(page, `${where} at ${size.width}x${size.height}`);
  }
  await page.setViewportSize(SIZES[0]);
  await sleep(100);
}

// The trial rows stored so far, as objects keyed by the trial file's header.
async function trialRows(page, count) {
  const deadline = Date.now() + TIMEOUT;
  for (;;) {
    const csv = await storedFile(page, TRIAL_FILE);
    const lines = csv ? csvLines(csv, 'trial file') : [];
    if (lines.length - 1 >= count) {
      const keys = lines[0].split(',');
      return lines.slice(1).map((l) => Object.fromEntries(keys.map((k, i) => [k, l.split(',')[i]])));
    }
    if (Date.now() > deadline) throw new Error(`the trial file never reached ${count} rows`);
    await sleep(50);
  }
}

// Contrast of every text the page styles itself (content blocks keep the colours they are
// handed) and the height of every page control, at one window size.
async function checkPageStandards(page, size, where) {
  await page.setViewportSize(size);
  await sleep(100);
  const found = await page.evaluate(() => {
    const parse = (c) => {
      const m = /rgba?\(([^)]+)\)/.exec(c);
      if (!m) return null;
      const p = m[1].split(/[,\s/]+/).filter(Boolean).map(Number);
      return { r: p[0], g: p[1], b: p[2], a: p.length > 3 ? p[3] : 1 };
    };
    const over = (top, under) => ({
      r: top.r * top.a + under.r * (1 - top.a), g: top.g * top.a + under.g * (1 - top.a),
      b: top.b * top.a + under.b * (1 - top.a), a: 1 });
    const lum = (c) => {
      const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
      return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b);
    };
    const ratio = (a, b) => { const x = lum(a), y = lum(b); return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05); };
    const backdrop = (el) => {
      const chain = [];
      for (let e = el; e; e = e.parentElement) chain.unshift(e);
      let bg = { r: 255, g: 255, b: 255, a: 1 };
      for (const e of chain) {
        const c = parse(getComputedStyle(e).backgroundColor);
        if (c && c.a > 0) bg = over(c, bg);
      }
      return bg;
    };
    const visible = (el) => {
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
    };
    const texts = [];
    for (const el of document.querySelectorAll('body *')) {
      if (el.closest('#blocks') || !visible(el)) continue;
      const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
      if (!own) continue;
      const bg = backdrop(el);
      const ink = over(parse(getComputedStyle(el).color), bg);
      texts.push({ text: el.textContent.trim().slice(0, 30), ratio: ratio(ink, bg) });
    }
    const controls = [...document.querySelectorAll('button, a[href], input, select')].filter(visible)
      .map((el) => ({ text: el.textContent.trim(), height: el.getBoundingClientRect().height }));
    return { texts, controls };
  });
  assert.ok(found.texts.length > 0, `${where}: no page text found`);
  for (const t of found.texts) {
    assert.ok(t.ratio >= 7, `${where} at ${size.width}x${size.height}: "${t.text}" has contrast ${t.ratio.toFixed(2)}:1`);
  }
  for (const c of found.controls) {
    assert.ok(c.height >= 64, `${where} at ${size.width}x${size.height}: control "${c.text}" is ${c.height} px high`);
  }
  return found;
}

// Tab from the game's canvas reaches the page's controls, each with a thick, high-contrast ring,
// and keys pressed there stay with the control (the game does not start on them).
async function checkKeyboardFocus(page) {
  await page.setViewportSize(SIZES[0]);
  if (await page.isVisible('#download-choices')) await page.click('#download-button');
  await page.focus('#canvas');
  const rings = [];
  for (let i = 0; i < 4; i++) {
    await page.keyboard.press('Tab');
    rings.push(await page.evaluate(() => {
      const el = document.activeElement;
      const cs = getComputedStyle(el);
      const parse = (c) => (/rgba?\(([^)]+)\)/.exec(c) || [0, '0,0,0'])[1].split(/[,\s/]+/).map(Number);
      const lum = ([r, g, b]) => {
        const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
        return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
      };
      const ratio = (a, b) => { const x = lum(a), y = lum(b); return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05); };
      return { id: el.id, tag: el.tagName, focusVisible: el.matches(':focus-visible'),
        style: cs.outlineStyle, width: parseFloat(cs.outlineWidth),
        // The ring lies on the card around the button and must stand out from it and the button.
        contrast: Math.min(ratio(parse(cs.outlineColor), [255, 255, 255]),
          ratio(parse(cs.outlineColor), parse(cs.backgroundColor))) };
    }));
  }
  assert.deepEqual(rings.map((r) => r.id), ['start-button', 'guide-button', 'report-button', 'download-button'],
    'Tab order from the canvas');
  for (const r of rings) {
    assert.ok(r.tag === 'BUTTON' && r.focusVisible, `${r.id}: focus not shown`);
    assert.ok(r.style !== 'none' && r.width >= 4, `${r.id}: focus ring ${r.style} ${r.width} px`);
    assert.ok(r.contrast >= 3, `${r.id}: focus ring contrast ${r.contrast.toFixed(2)}:1`);
  }
  // Enter on the focused download button opens its choices; the game stays on the start screen.
  const calls = await page.evaluate(() => window.__spy.calls.length);
  await page.keyboard.press('Enter');
  assert.ok(await page.isVisible('#download-choices'), 'Enter did not press the focused button');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'download-sessions');
  await page.keyboard.press('Space');
  await sleep(300);
  assert.equal(await page.evaluate(() => window.__spy.calls.length), calls, 'a key on a page control reached the game');
  await page.focus('#canvas');
}

// A new page, alone in the browser, with nothing stored for the site and nothing in the cache:
// every scenario starts where a first visit does, whichever ran before it.
async function freshPage() {
  const page = await lonePage(context, BASE);
  return driver(page);
}

// A fresh page on the start screen, the game ready.
async function startScreen() {
  const g = await freshPage();
  await g.page.goto(BASE);
  await g.waitPayload(() => true, 'the first payload', 30000);
  return g;
}

// A second page of the same origin, on its start screen.
async function secondPage() {
  const page2 = await context.newPage();
  const g2 = driver(page2);
  await page2.goto(BASE);
  assert.deepEqual(await g2.waitPayload(() => true, 'the second page\'s menu', 30000), MENU_PAYLOAD);
  return g2;
}

// Answers the six questions of `level` by Space; gives the toasts.
async function playLevel(d, level) {
  const toasts = [];
  for (let n = 1; n <= 6; n++) toasts.push(await d.space(level, n));
  return toasts;
}

// Sessions stopped by Esc after the given numbers of answers, one game each.
async function stoppedSessions(d, answerCounts) {
  for (const answers of answerCounts) {
    await d.startGame();
    for (let n = 1; n <= answers; n++) await d.space(1, n);
    await d.escape();
  }
}

// Checks of the rows on record against `expected`: every finished session in finishing order,
// its status and its number of answers.
function recordChecks(expected) {
  const checkSessions = (csv, where) => {
    const lines = csvLines(csv, where);
    assert.equal(lines[0], CSV_HEADER, `${where}: header`);
    assert.equal(new Set(lines).size, lines.length, `${where}: a row is there twice`);
    const rows = lines.slice(1).map(sessionRow);
    assert.deepEqual(rows.map((r) => ({ status: r.status, answers: Number(r.correct_actions) + Number(r.wrong_actions) })),
      expected, `${where}: session rows`);
    rows.forEach((r) => assert.equal(r.score, r.correct_actions, `${where}: score is not the correct answers`));
    return lines;
  };
  // Trial rows, when the game keeps them: one per answer, each once.
  const checkTrials = (csv, where) => {
    const lines = csvLines(csv, where);
    assert.equal(new Set(lines).size, lines.length, `${where}: a trial row is there twice`);
    assert.equal(lines.length - 1, expected.reduce((n, e) => n + e.answers, 0), `${where}: trial rows`);
  };
  // Gives the numbers of session and trial rows (trial rows only once the game keeps them).
  return async (d, where) => {
    const sessions = checkSessions(await d.download('sessions'), `${where}, sessions`).length - 1;
    const trials = await storedFile(d.page, TRIAL_FILE);
    if (trials === null) return `${sessions} session rows`;
    checkTrials(await d.download('trials'), `${where}, trials`);
    return `${sessions} session rows and ${csvLines(trials, where).length - 1} trial rows`;
  };
}

// Two pages of the same origin on their start screens, with nothing on record yet, and the checks
// of what they will record.
async function twoPages() {
  const g = await startScreen();
  const g2 = await secondPage();
  const expected = [];
  return { g, page: g.page, g2, page2: g2.page, expected, checkAll: recordChecks(expected) };
}

// The page hidden into the back-forward cache and shown from it again, as the browser tells it,
// and the rows a hidden page leaves for another page to store.
const hide = (p) => p.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true })));
const show = (p) => p.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true })));
const stashes = (p) => p.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('dualTaskStash:'))
  .map((k) => localStorage.getItem(k)));

// A named scenario: the errors its pages throw fail it too, and on a failure the page is saved
// as a picture.
const scenario = scenarios('e2e', {
  context: () => context,
  errors: () => pageErrors,
  reset: () => { pageErrors = []; },
});

const report = {};
const percent = (share) => (share === undefined ? 'not measured' : `${(100 * share).toFixed(2)} %`);

describe('the browser game', () => {
  before(async () => {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-e2e-'));
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      hasTouch: true,
      viewport: { width: 1280, height: 800 },
      acceptDownloads: true,
      // The service worker, which answers from its cache ahead of the routes this test sets, has
      // a test of its own (offline.mjs).
      serviceWorkers: 'block',
      args: CHROMIUM_ARGS,
    });
    await context.addInitScript(SPY);
  });

  after(async () => {
    await context?.close().catch(() => {});
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    // The figures of the scenarios that ran this time; a line is left out when none of its
    // figures was measured.
    const shown = (v) => v ?? 'not measured';
    const lines = [
      [[report.firstPayloadMs], () => `time to first payload: ${report.firstPayloadMs} ms (cold, fresh profile)`],
      [[report.steadyMenuCalls, report.steadyTrialCalls, report.steadyTrialPaints], () =>
        `setState calls on a steady screen over 3 s: menu ${shown(report.steadyMenuCalls)}, ` +
        `trial ${shown(report.steadyTrialCalls)}; canvas paints on a steady trial: ${shown(report.steadyTrialPaints)}`],
      [[report.menuShare, report.questionShare, report.summaryShare], () =>
        `a still screen's share of one core over ${STILL_MS / 1000} s: start screen ${percent(report.menuShare)}, ` +
        `question ${percent(report.questionShare)}, level summary ${percent(report.summaryShare)}`],
      [[report.zoom, report.loadShift], () => `zoom 200 %: ${shown(report.zoom)}; layout shift at load ` +
        `${report.loadShift === undefined ? 'not measured' : report.loadShift.toFixed(4)}`],
    ];
    for (const [values, line] of lines) if (values.some((v) => v !== undefined)) console.log(line());
    console.log(`e2e: done in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  });

  // The menu payload, the start screen and its reading standard, still and steady.
  scenario('start screen', async () => {
    const g = await freshPage();
    const { page } = g;
    await page.goto(BASE);
    const menu = await g.waitPayload(() => true, 'the first payload', 30000);
    const firstCall = await page.evaluate(() => window.__spy.calls[0]);
    report.firstPayloadMs = Math.round(firstCall.t);
    assert.match(firstCall.json, /^[\x20-\x7e]*$/, 'payload text is not pure ASCII');
    assert.deepEqual(Object.keys(menu), PAYLOAD_KEYS, 'payload keys or their order');
    assert.deepEqual(menu, MENU_PAYLOAD, 'first payload is not the menu payload');
    step(`menu payload after ${report.firstPayloadMs} ms`);

    assert.ok(await page.isVisible('#menu'), 'start screen not shown');
    assert.equal((await page.textContent('#menu-title')).trim(), '키르담');
    // The build writes the title and the lead line in from the game's catalogue.
    assert.equal(await page.title(), '키르담');
    assert.equal((await page.textContent('.menu-lead')).trim(), '그때그때 묻는 것이 달라집니다. 잘 보고 답해 보세요.');
    assert.match(await page.getAttribute('meta[name="description"]', 'content'), /^키르담: /);
    assert.ok(await page.isVisible('#start-button'), 'start button not shown');
    assert.equal(await page.getAttribute('#start-button', 'aria-disabled'), null, 'the start button still waits');
    assert.equal((await page.textContent('#menu-status')).trim(), '', 'the waiting line is still shown');
    assert.ok(await page.isHidden('#hud'), 'heads-up bar shown in the menu');
    assert.ok(await page.isVisible('#shield'), 'presses not blocked in the menu');

    // The canvas keeps 16:10, and the published metrics describe it.
    const geo = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { r: { left: r.left, top: r.top, width: r.width, height: r.height },
        m: { ...window.__nivraCanvasMetrics }, vw: innerWidth, vh: innerHeight,
        backing: [c.width, c.height], tabIndex: c.tabIndex };
    });
    assert.deepEqual(geo.backing, [1440, 900], 'canvas backing size');
    assert.ok(geo.tabIndex >= 0, 'canvas cannot take keyboard focus');
    assert.ok(Math.abs(geo.r.width / geo.r.height - 1.6) < 0.01, 'canvas is not 16:10');
    for (const k of ['left', 'top', 'width', 'height']) {
      assert.ok(Math.abs(geo.m[k] - geo.r[k]) < 0.5, `metrics ${k} ${geo.m[k]} vs ${geo.r[k]}`);
    }
    assert.equal(geo.m.viewportWidth, geo.vw);
    assert.equal(geo.m.viewportHeight, geo.vh);
    // The page lays out the canvas, names the record files and says its own words from what the
    // program tells it.
    const { guideLines, texts, ...settings } =
      await page.evaluate(() => JSON.parse(window.Module.programText('_dual_task_page_settings')));
    assert.deepEqual(settings, {
      screenWidth: 1440, screenHeight: 900, sessionsFile: SESSION_FILE, trialsFile: TRIAL_FILE,
      hudPx: 34, fontPx: 49, optionPaddingX: 14, optionLineHeight: 1.15,
      // The arrows move the focus among the options; the button to the check-up.
      arrowsAnswerBySide: false, pageLink: '점검하기',
    }, 'the page settings from the program');
    assert.deepEqual(texts, TEXTS, 'the page\'s words from the program');
    assert.ok(guideLines.includes(GUIDE_DISCLAIMER), 'the guide lines from the program lack the disclaimer');

    await shot(page, 'menu');
    await page.setViewportSize(SIZES[1]);
    await sleep(100);
    await shot(page, 'menu_phone');
    await page.setViewportSize(SIZES[0]);
    await sleep(100);

    // No session yet in a fresh browser profile: the page says so, for either file.
    await g.storeReady();
    await page.click('#download-button');
    assert.ok(await page.isVisible('#download-choices'), 'the download button offers no files');
    for (const which of ['sessions', 'trials']) {
      await page.evaluate(() => { document.getElementById('records-status').textContent = ''; });
      await page.click(`#download-${which}`);
      await page.waitForFunction(() => document.getElementById('records-status').textContent !== '');
      assert.match(await page.textContent('#records-status'), /아직 저장된 기록이 없습니다/);
    }

    // The page's own texts and controls, on the start screen with both downloads offered.
    for (const size of SIZES) await checkPageStandards(page, size, 'start screen');
    await checkKeyboardFocus(page);
    step('start screen: contrast, control heights and keyboard focus hold at both sizes');

    await axeAtSizes(page, 'start screen');
    report.menuShare = await stillShare(page, STILL_MS, STILL_SHARE);
    assert.ok(report.menuShare <= STILL_SHARE, `a still start screen costs ${(100 * report.menuShare).toFixed(2)} % of a core`);
    step(`start screen: axe finds nothing; still, it costs ${(100 * report.menuShare).toFixed(2)} % of a core`);

    report.steadyMenuCalls = await g.steadyCalls(3000);
    assert.equal(report.steadyMenuCalls, 0, 'a steady menu kept calling setState');
    step(`steady menu: ${report.steadyMenuCalls} setState calls in 3 s`);
  });

  // The first question as the game hands it and as the page shows it, at every size and zoom.
  scenario('first question', async () => {
    const g = await startScreen();
    const { page } = g;
    await page.click('#start-button');
    const trial = await g.waitPayload((p) => p.hudVisible, 'the first trial');
    assert.deepEqual(trial.leftLines, ['단계 1', '문항 1 / 6']);
    assert.equal(trial.centerLine, PICK);
    assert.deepEqual(trial.rightLines, ['점수 0']);
    assert.equal(trial.menuVisible, false);
    assert.equal(trial.modalVisible, false);
    assert.equal(trial.blockPointer, false);
    assert.equal(trial.toastText, '');
    const blocks = trial.contentBlocks;
    assert.ok([3, 5].includes(blocks.length), `expected a prompt and 2 or 4 options, got ${blocks.length}`);
    blocks.forEach((b, i) => {
      assert.deepEqual(Object.keys(b), BLOCK_KEYS, `block ${i} entries`);
      assert.ok(b.text.length > 0);
      assert.equal(b.fontWeight, 800);
      assert.equal(b.color, '#342e3a');
      const [px, py, lh] = i === 0 ? [16, 10, 1.25] : [14, 8, 1.15];
      assert.deepEqual([b.paddingX, b.paddingY, b.lineHeight], [px, py, lh], `block ${i} style`);
      if (i > 0) assert.ok(b.y > blocks[0].y + blocks[0].h, `option ${i} not below the prompt`);
    });
    assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'canvas',
      'keyboard focus did not go back to the canvas');

    // The page shows the heads-up bar and every block at its scaled place, letting presses through.
    assert.ok(await page.isVisible('#hud') && await page.isHidden('#menu') && await page.isHidden('#shield'));
    const shown = await page.evaluate(() => ({
      left: [...document.querySelectorAll('#hud-left > div')].map((e) => e.textContent),
      center: document.getElementById('hud-center').textContent,
      right: [...document.querySelectorAll('#hud-right > div')].map((e) => e.textContent),
      blocks: [...document.querySelectorAll('#blocks .block')].filter((e) => !e.hidden).map((e) => {
        const r = e.getBoundingClientRect();
        return { text: e.textContent, tag: e.tagName, left: r.left, top: r.top, width: r.width, height: r.height,
          pointer: getComputedStyle(e).pointerEvents, fontSize: parseFloat(getComputedStyle(e).fontSize),
          lines: e.innerText.split('\n').length };
      }),
    }));
    assert.deepEqual(shown.left, trial.leftLines);
    assert.equal(shown.center, trial.centerLine);
    assert.deepEqual(shown.right, trial.rightLines);
    assert.equal(shown.blocks.length, blocks.length, 'not every content block is shown');
    const box = await g.canvasBox();
    const s = box.width / 1440;
    blocks.forEach((b, i) => {
      const e = shown.blocks[i];
      assert.equal(e.text, b.text);
      // The question is a heading that lets presses through; each option is a button of its own.
      assert.equal(e.tag, i === 0 ? 'H1' : 'BUTTON', `block ${i} element`);
      assert.equal(e.pointer, i === 0 ? 'none' : 'auto', `block ${i} pointer events`);
      assert.ok(Math.abs(e.left - (box.left + b.x * s)) < 1.5, `block ${i} left`);
      assert.ok(Math.abs(e.top - (box.top + b.y * s)) < 1.5, `block ${i} top`);
      assert.ok(Math.abs(e.width - b.w * s) < 1.5, `block ${i} width`);
      assert.ok(Math.abs(e.height - b.h * s) < 1.5, `block ${i} height`);
      assert.ok(Math.abs(e.fontSize - b.fontSize * s) < 0.5, `block ${i} font size`);
    });
    if (blocks[0].text.includes('\n')) assert.ok(shown.blocks[0].lines >= 2, 'prompt line break lost');
    const optionCentre = await g.blockCentre(blocks[1]);
    assert.equal(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y).textContent, optionCentre),
      blocks[1].text, 'a press on an option does not reach its button');
    step(`trial 1 shown: ${blocks.length - 1} options, prompt ${JSON.stringify(blocks[0].text)}`);

    // The canvas holds the board as the game drew it: opaque, in the right channel order (the
    // screen's background is not grey, so swapped red and blue would show), white under an option.
    const pixels = await page.evaluate((b) => {
      const c = document.getElementById('canvas');
      const at = (x, y) => Array.from(c.getContext('2d').getImageData(x, y, 1, 1).data);
      return { corner: at(4, c.height - 4), option: at(Math.round(b.x + b.w / 2), Math.round(b.y + b.h / 2)) };
    }, blocks[1]);
    assert.deepEqual(pixels.corner, [251, 248, 253, 255], 'canvas background pixel');
    assert.deepEqual(pixels.option, [255, 255, 255, 255], 'canvas pixel under an option');

    for (const size of SIZES) await checkPageStandards(page, size, 'question');

    // Large print where the player holds the screen: a column on a phone held either way and on
    // the narrowest phones, the board on a laptop; nothing cut off, nothing over anything else.
    await checkQuestionLayout(page, SIZES[0], { column: false });
    await checkQuestionLayout(page, SIZES[1], { column: true });
    await shot(page, 'question_phone');
    await checkQuestionLayout(page, { width: 844, height: 390 }, { column: true });
    await shot(page, 'question_phone_sideways');
    await checkQuestionLayout(page, { width: 320, height: 568 }, { column: true });
    // Zoom enlarges the print: at 200 % the question is no smaller in CSS pixels on a phone, and
    // on a laptop it is larger in device pixels.
    const phoneZoom = await questionPrintAtZoom(page, SIZES[1]);
    assert.ok(phoneZoom.zoomed.question >= phoneZoom.plain.question,
      `at 200 % the question is ${phoneZoom.zoomed.question} CSS px, at 100 % ${phoneZoom.plain.question}`);
    const laptopZoom = await questionPrintAtZoom(page, SIZES[0]);
    assert.ok(laptopZoom.zoomed.question * laptopZoom.zoomed.dpr > laptopZoom.plain.question * laptopZoom.plain.dpr,
      'zoom did not enlarge the question on a laptop');
    report.zoom = `phone ${phoneZoom.plain.question} -> ${phoneZoom.zoomed.question} CSS px; laptop ` +
      `${laptopZoom.plain.question} -> ${laptopZoom.zoomed.question} CSS px at twice the device pixels`;
    await axeAtSizes(page, 'question');
    step(`question: column on phones, board on a laptop; zoom: ${report.zoom}; axe finds nothing`);
    report.questionShare = await stillShare(page, STILL_MS, STILL_SHARE);
    assert.ok(report.questionShare <= STILL_SHARE, `a still question costs ${(100 * report.questionShare).toFixed(2)} % of a core`);
    step(`still question: ${(100 * report.questionShare).toFixed(2)} % of a core`);
    await page.setViewportSize(SIZES[0]);
    await sleep(100);

    const still = await g.steady(3000);
    report.steadyTrialCalls = still.calls;
    report.steadyTrialPaints = still.paints;
    assert.equal(still.calls, 0, 'a steady trial kept calling setState');
    assert.equal(still.paints, 0, 'a steady trial kept painting the canvas');
    step(`steady trial: ${still.calls} setState calls and ${still.paints} canvas paints in 3 s`);
  });

  // A level answered by mouse, arrows and Space, touch, and on a phone's column.
  scenario('answers by mouse, keys and touch', async () => {
    const g = await startScreen();
    const { page } = g;
    await page.click('#start-button');
    const trial = await g.waitPayload((p) => p.hudVisible, 'the first trial');
    const blocks = trial.contentBlocks;
    const optionCentre = await g.blockCentre(blocks[1]);

    const toasts = [];
    toasts.push(await g.answerWith(() => page.mouse.click(optionCentre.x, optionCentre.y), 1, 1));
    step(`mouse click answered: ${toasts[0]}`);

    // The arrows move the game's focus and the page's together: Space answers the option the
    // player sees focused.
    const q2 = JSON.parse((await g.allPayloads()).at(-1));
    await page.keyboard.press('ArrowRight');
    const arrowed = await page.evaluate(() => document.activeElement.textContent);
    assert.equal(arrowed, q2.contentBlocks[2].text, 'ArrowRight did not focus the second option');
    toasts.push(await g.answerWith(() => page.keyboard.press('Space'), 1, 2));
    step(`ArrowRight and Space answered: ${toasts[1]}`);

    // A touch must reach the game once: as a finger, never also as a mouse press, and never through
    // the canvas under the button as well.
    await page.evaluate(() => {
      const c = document.getElementById('canvas');
      window.__canvasPresses = { touchstart: 0, mousedown: 0, click: 0 };
      for (const type of Object.keys(window.__canvasPresses)) {
        c.addEventListener(type, () => { window.__canvasPresses[type] += 1; }, true);
      }
    });
    const q3 = JSON.parse((await g.allPayloads()).at(-1));
    assert.deepEqual(q3.leftLines, ['단계 1', '문항 3 / 6']);
    const tapAt = await g.blockCentre(q3.contentBlocks[q3.contentBlocks.length - 1]);
    const before = (await g.allPayloads()).length;
    toasts.push(await g.answerWith(() => page.touchscreen.tap(tapAt.x, tapAt.y), 1, 3));
    await sleep(300); // room for a late duplicate press to show up
    const presses = await page.evaluate(() => window.__canvasPresses);
    assert.deepEqual(presses, { touchstart: 0, mousedown: 0, click: 0 }, 'a tap on an option also reached the canvas');
    const afterTap = (await g.allPayloads()).slice(before - 1).map((j) => JSON.parse(j));
    let rises = 0;
    for (let i = 1; i < afterTap.length; i++) {
      if (afterTap[i].toastText && !afterTap[i - 1].toastText) rises += 1;
    }
    assert.equal(rises, 1, `one tap gave ${rises} answers`);
    assert.deepEqual(JSON.parse((await g.allPayloads()).at(-1)).leftLines, ['단계 1', '문항 4 / 6'],
      'one tap did not advance by exactly one question');
    step(`touch tap answered once: ${toasts[2]}`);

    // The same trial record from the page's option buttons as from the canvas: the input and the
    // option chosen.
    const firstRows = await trialRows(page, 3);
    assert.deepEqual(firstRows.map((r) => r.input), ['mouse', 'key', 'touch'], 'inputs of the first three answers');
    assert.equal(firstRows[0].chosen_option, blocks[1].text, 'the clicked option was not the one chosen');
    assert.equal(firstRows[1].chosen_option, arrowed, 'Space did not answer the focused option');
    assert.equal(firstRows[2].chosen_option, q3.contentBlocks.at(-1).text, 'the tapped option was not the one chosen');

    // On a phone: one tap and one click on the column's buttons, each one answer of its option.
    await page.setViewportSize(SIZES[1]);
    await sleep(150);
    // A finger that lands on an option and drags to scroll the page answers nothing.
    const dragFrom = await page.locator('#options .option').first().boundingBox();
    const touch = await context.newCDPSession(page);
    const at = (dy) => [{ x: dragFrom.x + dragFrom.width / 2, y: dragFrom.y + dragFrom.height / 2 + dy }];
    const beforeDrag = (await g.allPayloads()).length;
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (const dy of [-10, -25, -45]) {
      await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(dy) });
    }
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await touch.detach();
    await sleep(500);
    assert.ok((await g.allPayloads()).slice(beforeDrag).every((j) => JSON.parse(j).toastText === ''),
      'a drag that began on an option answered it');
    const picks = [];
    for (const [n, how] of [[4, 'touch'], [5, 'mouse']]) {
      const shownOptions = await page.$$eval('#options .option', (els) => els.map((e) => e.textContent));
      const pick = shownOptions.length - 1;
      picks.push(shownOptions[pick]);
      const target = page.locator('#options .option').nth(pick);
      const before2 = (await g.allPayloads()).length;
      toasts.push(await g.answerWith(() => (how === 'touch' ? target.tap() : target.click()), 1, n));
      const answers = (await g.allPayloads()).slice(before2).map((j) => JSON.parse(j))
        .filter((p, i, all) => p.toastText && !(i > 0 && all[i - 1].toastText)).length;
      assert.equal(answers, 1, `one ${how} on a phone gave ${answers} answers`);
    }
    const phoneRows = (await trialRows(page, 5)).slice(3);
    assert.deepEqual(phoneRows.map((r) => [r.input, r.chosen_option]), [['touch', picks[0]], ['mouse', picks[1]]],
      'the phone layout\'s answers');
    await page.setViewportSize(SIZES[0]);
    await sleep(150);
    step('on a phone a drag from an option answered nothing; a tap and a click each answered their option once');
    toasts.push(await g.answerWith(() => page.keyboard.press('Space'), 1, 6));
  });

  scenario('level summary', async () => {
    const g = await startScreen();
    const { page } = g;
    const first = await g.startGame();
    const optionCentre = await g.blockCentre(first.contentBlocks[1]);
    const toasts = await playLevel(g, 1);

    const summary = await g.waitPayload((p) => p.modalVisible, 'the level summary');
    const correct1 = toasts.filter((t) => t === CORRECT).length;
    assert.equal(summary.menuVisible, false);
    assert.equal(summary.hudVisible, false);
    assert.equal(summary.blockPointer, true);
    assert.equal(summary.modalKicker, 'ROUND CLEAR');
    assert.equal(summary.modalTitle, '단계를 마쳤습니다');
    assert.deepEqual(summary.modalLines, [`이번 단계 점수 ${correct1} / 6`]);
    assert.deepEqual([summary.primaryAction, summary.primaryLabel, summary.secondaryAction,
      summary.secondaryLabel], ['next', '다음 단계', 'menu', '메인으로']);
    assert.ok(await page.isVisible('#dialog'), 'dialog not shown');
    assert.equal(await page.textContent('#dialog-title'), '단계를 마쳤습니다');
    assert.equal(await page.textContent('#dialog-primary'), '다음 단계');
    assert.equal(await page.textContent('#dialog-secondary'), '메인으로');
    assert.deepEqual(await page.$$eval('#dialog-lines li', (l) => l.map((e) => e.textContent)), summary.modalLines);
    assert.ok(await page.isVisible('#shield'));
    assert.ok(await page.evaluate(({ x, y }) => {
      const el = document.elementFromPoint(x, y);
      return el.id !== 'canvas' && !el.classList.contains('option');
    }, optionCentre), 'presses reach the game while a dialog is up');
    step(`level summary: ${summary.modalLines[0]}`);
    await shot(page, 'level_summary');
    // The dialog takes the focus on its first button, at its top; nothing beneath it can be reached.
    const inSummary = await focusPlace(page);
    assert.ok(inSummary.inDialog && inSummary.id === 'dialog-primary', `focus in the summary: ${JSON.stringify(inSummary)}`);
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      const at = await focusPlace(page);
      assert.ok(at.inDialog, `Tab left the summary for ${at.id || at.tag}`);
    }
    assert.equal(await page.evaluate(() => document.getElementById('dialog-card').scrollTop), 0);
    await axeAtSizes(page, 'level summary');
    report.summaryShare = await stillShare(page, STILL_MS, STILL_SHARE);
    assert.ok(report.summaryShare <= STILL_SHARE, `a still summary costs ${(100 * report.summaryShare).toFixed(2)} % of a core`);
    step(`level summary: focus kept inside; axe finds nothing; still, ${(100 * report.summaryShare).toFixed(2)} % of a core`);
    for (const size of SIZES) await checkPageStandards(page, size, 'level summary');
    await page.setViewportSize(SIZES[0]);

    await page.click('#dialog-primary');
    const level2 = await g.waitPayload(questionIs(2, 1), 'level 2');
    assert.deepEqual(level2.rightLines, ['점수 0']);
    assert.ok(await page.isHidden('#dialog'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'canvas');
    step('"다음 단계" started level 2');
  });

  // Two levels, then "메인으로": the "stopped" row persisted, downloadable, and still there after a
  // reload.
  scenario('stopped row after two levels', async () => {
    const g = await startScreen();
    const { page } = g;
    await g.startGame();
    const toasts = await playLevel(g, 1);
    await g.waitPayload((p) => p.modalVisible, 'the level summary');
    await page.click('#dialog-primary');
    await g.waitPayload(questionIs(2, 1), 'level 2');

    const toasts2 = [];
    for (let n = 1; n <= 6; n++) toasts2.push(await g.answerWith(() => page.keyboard.press('Space'), 2, n));
    await g.waitPayload((p) => p.modalVisible && p.secondaryAction === 'menu', 'the second level summary');
    await page.click('#dialog-secondary');
    await page.click('#dialog-secondary'); // "게임 끝내기": the page asks before it ends the game
    const back = await g.waitPayload((p) => p.menuVisible, 'the menu after "메인으로"');
    assert.deepEqual(back, MENU_PAYLOAD);
    step('"메인으로" went back to the start screen');

    // ---- the "stopped" row: persisted, downloadable, and still there after a reload ----------
    const totalCorrect = [...toasts, ...toasts2].filter((t) => t === CORRECT).length;
    const checkCsv = (csv, where) => {
      assert.ok(csv.endsWith('\r\n'), `${where}: rows do not end with CR LF`);
      const lines = csv.split('\r\n').filter((l) => l !== '');
      assert.equal(lines[0], CSV_HEADER, `${where}: header`);
      assert.equal(lines.length, 2, `${where}: expected exactly one session row`);
      const row = Object.fromEntries(CSV_HEADER.split(',').map((k, i) => [k, lines[1].split(',')[i]]));
      assert.equal(row.game, 'velmora_40_dual_task_switching');
      assert.equal(row.status, 'stopped');
      assert.equal(row.language, 'ko');
      assert.equal(Number(row.correct_actions) + Number(row.wrong_actions), 12, `${where}: answers`);
      assert.equal(Number(row.correct_actions), totalCorrect, `${where}: correct answers`);
      assert.equal(Number(row.score), totalCorrect, `${where}: score`);
    };
    const deadline = Date.now() + TIMEOUT;
    let stored = null;
    while (!(stored && stored.includes(',stopped,'))) {
      if (Date.now() > deadline) throw new Error('the stopped row never reached the browser storage');
      await sleep(50);
      stored = await storedFile(page, SESSION_FILE);
    }
    checkCsv(stored, 'stored copy');
    const downloaded = await g.download();
    checkCsv(downloaded, 'download');
    assert.match(await page.textContent('#records-status'), /내려받았습니다/);
    step('stopped row written, persisted and downloaded');

    // Reload, holding the game script back: the start screen is there at once, its start button
    // visibly waiting, and a press on it starts nothing until the game runs.
    let release;
    const gate = new Promise((r) => { release = r; });
    await page.route(/dual_task[.\w]*\.js$/, async (route) => { await gate; await route.continue(); });
    await page.reload({ waitUntil: 'domcontentloaded' });
    g.seen = 0;
    assert.ok(await page.isVisible('#menu'), 'no start screen before the game is ready');
    assert.match(await page.textContent('#menu-status'), /준비하고 있습니다/);
    assert.equal(await page.getAttribute('#start-button', 'aria-disabled'), 'true', 'the start button does not wait');
    await page.click('#start-button', { force: true });
    release();
    assert.deepEqual(await g.waitPayload(() => true, 'the menu after reload', 30000), MENU_PAYLOAD);
    await page.unroute(/dual_task[.\w]*\.js$/);
    assert.equal((await page.textContent('#menu-status')).trim(), '');
    assert.equal(await g.steadyCalls(500), 0, 'a press while the game was loading started it');
    const reloaded = await g.download();
    assert.equal(reloaded, downloaded, 'session file changed across the reload');
    step('after reload the stopped row is still in the session file');
  });

  scenario('program loading', async () => {
    const g = await startScreen();
    const { page } = g;
    // The program compiles while the page loads; a host that does not serve it as
    // application/wasm gets it compiled from the bytes, and a missing program is said so.
    const compiledBy = () => page.evaluate(() => window.Module.compiledProgram.then(() => 'streaming', () => 'bytes'));
    assert.equal(await compiledBy(), 'streaming', 'the program was not compiled while the page loaded');
    await page.route(WASM, async (route) => {
      const response = await route.fetch();
      await route.fulfill({ response, headers: { ...response.headers(), 'content-type': 'application/octet-stream' } });
    });
    await page.reload({ waitUntil: 'domcontentloaded' });
    g.seen = 0;
    assert.deepEqual(await g.waitPayload(() => true, 'the menu from a program served as bytes', 30000), MENU_PAYLOAD);
    assert.equal(await compiledBy(), 'bytes');
    await page.unroute(WASM);
    await page.route(WASM, (route) => route.fulfill({ status: 404, body: 'not found' }));
    await page.reload({ waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => /불러오지 못했습니다/.test(document.getElementById('menu-status').textContent),
      null, { timeout: TIMEOUT });
    assert.ok(await page.isVisible('#menu-status'), 'a missing program is not reported on the page');
    assert.equal(await page.getAttribute('#start-button', 'aria-disabled'), 'true', 'the start button works without the program');
    await page.unroute(WASM);
    await page.reload({ waitUntil: 'domcontentloaded' });
    g.seen = 0;
    assert.deepEqual(await g.waitPayload(() => true, 'the menu after the program is back', 30000), MENU_PAYLOAD);
    step('program compiled while loading; served as bytes it still starts; missing, the page says so');
  });

  // Closing the page mid-game: the open session is written as stopped.
  scenario('page closed mid-game', async () => {
    const g = await startScreen();
    const { page } = g;
    // A row on record before, which the new one goes after.
    await stoppedSessions(g, [2]);

    await page.click('#start-button');
    await g.waitPayload(questionIs(1, 1), 'a new game before closing the page');
    await g.answerWith(() => page.keyboard.press('Space'), 1, 1);
    await page.reload({ waitUntil: 'domcontentloaded' });
    g.seen = 0;
    assert.deepEqual(await g.waitPayload(() => true, 'the menu after closing mid-game', 30000), MENU_PAYLOAD);
    const afterClose = (await g.download()).split('\r\n').filter((l) => l !== '');
    assert.equal(afterClose.length, 3, 'the session open when the page closed was not recorded');
    assert.match(afterClose[2], /^velmora_40_dual_task_switching,stopped,/);
    assert.equal(afterClose[2].split(',').slice(7, 9).map(Number).reduce((a, b) => a + b), 1);
    step('a page closed mid-game leaves a stopped row');
    await recordChecks([{ status: 'stopped', answers: 2 }, { status: 'stopped', answers: 1 }])(g, 'after closing mid-game');
  });

  // Hidden into the back-forward cache and shown again, the session goes on.
  scenario('back-forward cache, hidden and shown again', async () => {
    const g = await startScreen();
    const { page } = g;
    // A session file on record, which must not take the hidden page's row.
    await stoppedSessions(g, [1]);
    const expected = [{ status: 'stopped', answers: 1 }];
    const checkAll = recordChecks(expected);

    await g.startGame();
    await g.space(1, 1);
    await g.space(1, 2);
    await hide(page);
    const left = await stashes(page);
    assert.equal(left.length, 1, 'a hidden page left no row for its session');
    const previewRow = JSON.parse(left[0]).find((c) => c.claim).rows;
    assert.match(previewRow, /^velmora_40_dual_task_switching,stopped,/);
    assert.equal(Number(sessionRow(previewRow).correct_actions) + Number(sessionRow(previewRow).wrong_actions), 2);
    assert.ok(!(await storedFile(page, SESSION_FILE)).includes(previewRow.trim()), 'the row of a hidden page was stored');
    await show(page);
    await g.space(1, 3);
    await g.escape();
    expected.push({ status: 'stopped', answers: 3 });
    assert.deepEqual(await stashes(page), [], 'the row left at hiding was not withdrawn');
    await checkAll(g, 'after a back-forward cache round trip');
    step('hidden into the back-forward cache and shown again: one row with all three answers');
  });

  scenario("hidden page's row stored by another page", async () => {
    const { g, page, g2, page2, expected, checkAll } = await twoPages();

    // Hidden and never shown again while another page loads: that page stores the row left behind,
    // and the hidden page, shown at last, finds its session ended and writes no second row.
    await g.startGame();
    await g.space(1, 1);
    await g.space(1, 2);
    await hide(page);
    await page2.reload();
    g2.seen = 0;
    await g2.waitPayload((p) => p.menuVisible, 'the second page\'s menu after reload', 30000);
    expected.push({ status: 'stopped', answers: 2 });
    await g2.storeReady();
    assert.deepEqual(await stashes(page2), [], 'the row left by the hidden page was not stored');
    await show(page);
    await g.waitPayload((p) => p.menuVisible, 'the start screen of the page shown again');
    await checkAll(g2, 'after a hidden page\'s row was stored by another page');
    step('a row left by a page that never came back is stored once by the next page');
  });

  scenario('two pages take turns', async () => {
    const { g, page, g2, page2, expected, checkAll } = await twoPages();

    // Two pages finish sessions in turn; neither loses the other's rows.
    for (const [d, answers] of [[g, 1], [g2, 2], [g, 3], [g2, 4]]) {
      await d.startGame();
      for (let n = 1; n <= answers; n++) await d.space(1, n);
      await d.escape();
      expected.push({ status: 'stopped', answers });
    }
    await checkAll(g, 'first page, after two pages took turns');
    const counted = await checkAll(g2, 'second page, after two pages took turns');
    step(`two pages took turns: ${counted}, each once, in both downloads`);
    await page2.close();
  });

  // The guide from the start screen.
  scenario('guide', async () => {
    const g = await startScreen();
    const { page } = g;
    // Opened from the keyboard: the guide's whole text from the program, the focus inside it, Tab
    // kept inside, Esc from its own button, and the focus back on the button that opened it.
    await page.focus('#guide-button');
    await page.keyboard.press('Enter');
    const guide = await g.waitPayload((p) => p.modalVisible, 'the guide');
    assert.equal(guide.modalTitle, '게임 안내');
    assert.equal(await page.textContent('#dialog-title'), '게임 안내');
    const guideShown = await page.evaluate(() => {
      const el = document.getElementById('dialog-guide');
      return { visible: el.getClientRects().length > 0, text: el.innerText,
        items: el.querySelectorAll('li').length, fontSize: parseFloat(getComputedStyle(el).fontSize) };
    });
    assert.ok(guideShown.visible, 'the guide\'s text is not shown');
    assert.ok(guideShown.text.includes(GUIDE_DISCLAIMER), 'the guide lacks its disclaimer');
    assert.ok(guideShown.text.includes('전환 비용'), 'the guide lacks how the exercise works');
    assert.ok(guideShown.items >= 6 && guideShown.fontSize >= 18, `guide: ${guideShown.items} points at ${guideShown.fontSize} px`);
    assert.ok((await focusPlace(page)).inDialog, 'the focus did not move into the guide');
    for (const key of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
      await page.keyboard.press(key);
      const at = await focusPlace(page);
      assert.ok(at.inDialog, `${key} left the guide for ${at.id || at.tag}`);
    }
    await shot(page, 'guide');
    for (const size of SIZES) await checkPageStandards(page, size, 'guide');
    await axeAtSizes(page, 'guide');
    await page.focus('#dialog-primary');
    await page.keyboard.press('Escape');
    await g.waitPayload((p) => p.menuVisible, 'the start screen after Esc in the guide');
    assert.equal((await focusPlace(page)).id, 'guide-button', 'the focus did not go back to "게임 안내"');

    // On the smallest screen the guide scrolls inside its card, and opens at its top again after
    // being read to its end.
    await page.setViewportSize({ width: 320, height: 256 });
    for (let round = 0; round < 2; round++) {
      await page.click('#guide-button');
      await g.waitPayload((p) => p.modalVisible, 'the guide on a small screen');
      const card = await page.evaluate(() => {
        const el = document.getElementById('dialog-card');
        const r = el.getBoundingClientRect();
        const title = document.getElementById('dialog-title').getBoundingClientRect();
        const top = el.scrollTop;
        el.scrollTop = el.scrollHeight;
        return { top, bottom: r.bottom, scrolls: el.scrollHeight > el.clientHeight,
          overflowY: getComputedStyle(el).overflowY, titleInView: title.top >= r.top - 1 };
      });
      assert.equal(card.top, 0, `the guide opened ${card.top} px down`);
      assert.ok(card.titleInView, 'the guide\'s title is out of view');
      assert.ok(card.bottom <= 256 + 0.5 && card.scrolls && card.overflowY === 'auto',
        `the guide's card at 320x256: ${JSON.stringify(card)}`);
      await page.keyboard.press('Escape');
      await g.waitPayload((p) => p.menuVisible, 'the start screen after the small guide');
    }
    await page.setViewportSize(SIZES[0]);
    step('"게임 안내": the program\'s guide text, focus kept inside, Esc from its button, scrolls inside its card at 320x256');
  });

  // The report from the start screen.
  scenario('report', async () => {
    const g = await startScreen();
    const { page } = g;
    // Sessions on record, for the report to draw.
    await stoppedSessions(g, [1, 2, 3, 4]);

    const requests = [];
    const onRequest = (r) => requests.push(r.url());
    page.on('request', onRequest);
    await page.focus('#report-button');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#report:not([hidden])', { timeout: TIMEOUT });
    const frame = page.frameLocator('#report-frame');
    await frame.locator('svg').first().waitFor({ timeout: TIMEOUT });
    const shownReport = await page.evaluate(() => {
      const doc = document.getElementById('report-frame').contentDocument;
      return { svgs: doc.querySelectorAll('svg').length, text: doc.body.innerText,
        fontSize: parseFloat(getComputedStyle(doc.body).fontSize) };
    });
    page.off('request', onRequest);
    assert.deepEqual(requests, [], 'the report made requests');
    assert.ok(shownReport.svgs >= 1, 'the report has no charts');
    assert.ok(shownReport.fontSize >= 24, `report body text ${shownReport.fontSize} px`);
    await shot(page, 'report');
    for (const size of SIZES) await checkPageStandards(page, size, 'report');
    await page.setViewportSize(SIZES[0]);
    // The report holds the focus: nothing of the start screen beneath it can be reached.
    assert.equal((await focusPlace(page)).id, 'report-close', 'the focus did not move into the report');
    for (const key of ['Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Tab', 'Tab', 'Tab', 'Tab']) {
      await page.keyboard.press(key);
      const at = await focusPlace(page);
      assert.ok(at.inReport && !at.inert, `${key} left the report for ${at.id || at.tag}`);
    }
    await axeAtSizes(page, 'report');
    // The report's own page, at both sizes: nothing for axe, and on a phone no sideways scrolling.
    const reportHtml = await page.evaluate(() => document.getElementById('report-frame').srcdoc);
    const alone = await context.newPage();
    try {
      for (const size of SIZES) {
        await alone.setViewportSize(size);
        await alone.setContent(reportHtml);
        await axeClean(alone, `the report page at ${size.width}x${size.height}`);
        const sideways = await alone.evaluate(() => document.scrollingElement.scrollWidth - document.scrollingElement.clientWidth);
        assert.ok(sideways <= 1, `the report scrolls ${sideways} px sideways at ${size.width}x${size.height}`);
      }
    } finally {
      await alone.close();
    }
    await page.focus('#report-print');
    await page.keyboard.press('Escape');
    assert.ok(await page.isHidden('#report'), 'Esc did not close the report');
    assert.equal((await focusPlace(page)).id, 'report-button', 'the focus did not go back to "기록 보기"');
    step(`"기록 보기" showed the report (${shownReport.svgs} charts)`);
  });

  // A real back-forward cache round trip: away to another page and back.
  scenario('back-forward cache, a real round trip', async () => {
    // Playwright turns the cache off by default; a browser of its own has it on.
    const bfProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-e2e-bf-'));
    const bfContext = await chromium.launchPersistentContext(bfProfile, {
      executablePath: CHROMIUM, headless: true, viewport: SIZES[0],
      ignoreDefaultArgs: ['--disable-back-forward-cache'], acceptDownloads: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'],
    });
    try {
      await bfContext.addInitScript(SPY);
      await bfContext.addInitScript(() => {
        window.addEventListener('pageshow', (e) => { if (e.persisted) window.__restored = true; });
      });
      const bfPage = bfContext.pages()[0] || (await bfContext.newPage());
      const b = driver(bfPage);
      await bfPage.goto(BASE);
      await b.waitPayload((p) => p.menuVisible, 'the menu', 30000);
      await b.startGame();
      await b.space(1, 1);
      await b.space(1, 2);
      await bfPage.goto(`${BASE}page.css`);
      await bfPage.goBack({ waitUntil: 'commit' });
      await bfPage.waitForFunction(() => window.__restored === true, null, { timeout: TIMEOUT });
      await b.space(1, 3);
      await b.escape();
      const lines = csvLines(await b.download('sessions'), 'after a real back-forward round trip');
      assert.equal(lines.length, 2, 'one session, one row');
      const row = sessionRow(lines[1]);
      assert.equal(row.status, 'stopped');
      assert.equal(Number(row.correct_actions) + Number(row.wrong_actions), 3, 'answers before and after the trip');
      assert.equal(row.score, row.correct_actions);
      step('away to another page and back through the back-forward cache: one row with all three answers');
    } finally {
      await bfContext.close().catch(() => {});
      fs.rmSync(bfProfile, { recursive: true, force: true });
    }
  });

  scenario('texts are never markup', async () => {
    const g = await startScreen();
    const { page } = g;
    await page.evaluate(() => {
      window.__nivraGameUi.setState(JSON.stringify({
        menuVisible: false, hudVisible: true, modalVisible: true, blockPointer: true,
        leftLines: ['<i>l</i>'], rightLines: ['<u>r</u>'], centerLine: '<b>x</b>',
        contentBlocks: [{ x: 100, y: 200, w: 600, h: 120, text: '<img src=x onerror="window.__owned=1">',
          fontSize: 49, fontWeight: 800, color: '#342e3a', paddingX: 14, paddingY: 8, lineHeight: 1.15 }],
        toastText: '<script>window.__owned=2</script>', modalKicker: '<em>k</em>', modalTitle: '<b>t</b>',
        modalBody: '<a href="#">b</a>', modalLines: ['<b>1</b>'], primaryAction: 'next',
        primaryLabel: '<b>p</b>', secondaryAction: 'menu', secondaryLabel: '<b>s</b>',
      }));
    });
    assert.equal(await page.textContent('#hud-center'), '<b>x</b>');
    assert.equal(await page.textContent('#hud-left'), '<i>l</i>');
    assert.equal(await page.textContent('#options .option'), '<img src=x onerror="window.__owned=1">');
    assert.equal(await page.textContent('#toast'), '<script>window.__owned=2</script>');
    assert.equal(await page.textContent('#dialog-title'), '<b>t</b>');
    assert.equal(await page.textContent('#dialog-primary'), '<b>p</b>');
    assert.equal(await page.evaluate(() => document.querySelectorAll('b, i, u, em, img, a, #toast script').length), 0,
      'payload text became markup');
    assert.equal(await page.evaluate(() => window.__owned), undefined);
    step('markup in payload texts stays literal text');
  });

  scenario('layout shift at load', async () => {
    await freshPage();
    // Nothing moves while the page loads on a phone.
    report.loadShift = await layoutShiftAtLoad(context, BASE, { width: 412, height: 823 });
    assert.ok(report.loadShift < 0.1, `layout shift at load ${report.loadShift}`);
    step(`layout shift at load at 412x823: ${report.loadShift.toFixed(4)}`);
  });
});
