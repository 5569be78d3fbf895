// End-to-end test of the check-up's page in headless Chromium: the real wasm check-up in the
// family's page, reached from the first game's start screen and back; played whole by its keys
// (← and → by side), a few answers by a click and by a touch; its rows in the browser's store,
// still there after a reload, downloaded as CSV; its storage notices; its page with no network
// from the service worker.
// Usage: WEB_TEST_URL=http://127.0.0.1:PORT/ node --test [--test-name-pattern NAME] checkup.mjs
// With SCREENSHOT_DIR set, the check-up's instructions, a question and the first game's start
// screen are saved as PNG at 1280 x 800 and 390 x 844 (web_checkup_*.png).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import { chromium } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS, lonePage, scenarios, storedFile } from './browser.mjs';
import { SPY, waitPayload } from './page_spy.mjs';
import { storageNotice } from '../../page/record_notice.js';
import { axeClean } from './reading.mjs';

// The family's words the program hands the page (the check-up keeps the family's storage words).
const TEXTS = JSON.parse(fs.readFileSync(new URL('./page_texts.json', import.meta.url), 'utf8'));

const BASE = process.argv[2] || process.env.WEB_TEST_URL;
if (!BASE) throw new Error('usage: WEB_TEST_URL=BASE_URL node --test checkup.mjs, or node checkup.mjs BASE_URL');
const CHECKUP = new URL('checkup.html', BASE).href;
const SESSION_FILE = 'velmora_41_rule_checkup_sessions.csv';
const TRIAL_FILE = 'velmora_41_rule_checkup_trials.csv';
const FIRST_SESSION_FILE = 'velmora_40_dual_task_switching_sessions.csv';
const SESSION_HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,' +
  'wrong_actions,hints_used,restarts,score';
const TRIAL_HEADER = 'session_started_at,trial_index,block,block_kind,rule,transition,first_of_block,scored,' +
  'object_color,object_shape,left_option,right_option,correct_side,chosen_side,correct,rt_ms,input,focus_lost,' +
  'platform,session_id';
// Every question of a check-up: three practices (4, 4, 7), four single-rule blocks of 8 and a
// mixed block of 2 x 51.
const QUESTIONS = 4 + 4 + 7 + 4 * 8 + 2 * 51;
const TIMEOUT = 15000;
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };
const SHOTS = process.env.SCREENSHOT_DIR;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const started = Date.now();
const step = (text) => console.log(`[checkup ${((Date.now() - started) / 1000).toFixed(1)}s] ${text}`);

let profile;
let context;
let pageErrors = [];

// ---- what a check-up's payload shows ---------------------------------------------------------

const isOption = (b) => b.paddingX === 14 && b.lineHeight === 1.15;
const pictures = (p) => (p.contentBlocks || []).filter((b) => typeof b.image === 'string');
const optionsOf = (p) => pictures(p).filter(isOption);
// A question on show, answerable: its two picture options and no feedback line.
const asking = (p) => p.hudVisible && !p.toastText && !p.modalVisible && optionsOf(p).length === 2;
// A study screen (instructions, a rule's word, the rest): words on the board and nothing to pick.
const studying = (p) => p.hudVisible && !p.toastText && !p.modalVisible && optionsOf(p).length === 0 &&
  p.contentBlocks.some((b) => typeof b.image !== 'string' && b.text);
const screenKey = (p) => JSON.stringify([p.leftLines, p.rightLines, p.contentBlocks.map((b) => b.text)]);

// The side the rule decides: the object "checkup_<colour>_<shape>" and the option that shares the
// attribute its cue word names.
function rightSide(p) {
  const object = pictures(p).find((b) => !isOption(b) && b.text);
  const cue = p.contentBlocks.find((b) => typeof b.image !== 'string' && b.text);
  assert.ok(object && cue, `a question without its object or cue: ${JSON.stringify(p)}`);
  assert.ok(['색깔', '모양'].includes(cue.text), `cue ${cue.text}`);
  const part = cue.text === '색깔' ? 1 : 2;
  const want = object.image.split('_')[part];
  const sides = optionsOf(p).map((b) => b.image.split('_')[part] === want);
  assert.equal(sides.filter(Boolean).length, 1, `exactly one option shares the ${cue.text}: ${JSON.stringify(p)}`);
  return sides[0] ? 'left' : 'right';
}

// ---- a page with its helpers -----------------------------------------------------------------

async function open(url, viewport = LAPTOP, scripts = []) {
  const page = await lonePage(context, BASE);
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await page.setViewportSize(viewport);
  for (const script of [SPY, ...scripts]) await page.addInitScript(script);
  const g = { page, seen: 0 };
  g.waitPayload = (pred, what, timeout = TIMEOUT) => waitPayload(page, g, pred, what, timeout);
  g.last = async () => JSON.parse(await page.evaluate(() => window.__spy.calls.at(-1).json));
  g.ready = async () => {
    await page.waitForFunction(() => window.Module && window.Module.recordStore && window.Module.recordStore.ready &&
      !document.getElementById('start-button').hasAttribute('aria-disabled'), null, { timeout: TIMEOUT });
  };
  g.goto = async (to) => {
    await page.goto(to);
    g.seen = 0;
    await g.ready();
  };
  // Downloads one record file through the start screen's buttons: its name and its bytes.
  g.download = async (which) => {
    if (await page.isHidden('#download-choices')) await page.click('#download-button');
    const [dl] = await Promise.all([page.waitForEvent('download', { timeout: TIMEOUT }),
      page.click(`#download-${which}`)]);
    return { name: dl.suggestedFilename(), text: fs.readFileSync(await dl.path(), 'utf8') };
  };
  await g.goto(url);
  return g;
}

const shot = async (page, name, size) => {
  if (!SHOTS) return;
  if (size) await page.setViewportSize(size);
  await sleep(300);
  await page.screenshot({ path: path.join(SHOTS, `web_checkup_${name}.png`), scale: 'css' });
};

// The picture canvases on show: each drawn with one pixel per device pixel.
function pictureSharpness(page) {
  return page.evaluate(() => [...document.querySelectorAll('canvas.picture')].map((c) => {
    const r = c.getBoundingClientRect();
    return { image: c.dataset.image, backing: c.width, shown: r.width * devicePixelRatio };
  }));
}

describe('the check-up\'s page', () => {
  before(async () => {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-checkup-'));
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM, headless: true, hasTouch: true, viewport: LAPTOP, deviceScaleFactor: 2,
      acceptDownloads: true, args: CHROMIUM_ARGS,
    });
  });

  after(async () => {
    await context?.close().catch(() => {});
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    step('done');
  });

  const scenario = scenarios('checkup', {
    context: () => context,
    errors: () => pageErrors,
    reset: () => { pageErrors = []; },
  });

  scenario('from the first game to the check-up, played whole, its records kept and downloaded, and back', async () => {
    const g = await open(BASE);
    const { page } = g;
    assert.equal(await page.textContent('#family-link'), '점검하기');
    await shot(page, 'first_menu', LAPTOP);
    await shot(page, 'first_menu_phone', PHONE);
    await page.setViewportSize(LAPTOP);
    await page.click('#family-link');
    await page.waitForURL(CHECKUP, { timeout: TIMEOUT });
    g.seen = 0;
    await g.ready();
    assert.equal(await page.textContent('#menu-title'), '규칙 점검');
    assert.equal(await page.title(), '규칙 점검');
    assert.equal(await page.textContent('#family-link'), '돌아가기');
    step('"점검하기" on the first game\'s start screen opened the check-up\'s page');

    // Its guide is the check-up's own, from its program.
    await page.click('#guide-button');
    await g.waitPayload((p) => p.modalVisible, 'the guide');
    const guide = await page.evaluate(() => document.getElementById('dialog-guide').innerText);
    assert.ok(guide.includes('이 점검은 진단이 아니며, 기준 점수와 비교하지 않습니다.'), `the check-up's guide: ${guide}`);
    assert.ok(!guide.includes('전환 비용'), 'the first game\'s guide on the check-up\'s page');
    await page.focus('#dialog-primary');
    await page.keyboard.press('Escape');
    await g.waitPayload((p) => p.menuVisible, 'the start screen after the guide');

    await page.click('#start-button');
    const answers = [];
    const seenStudy = new Set();
    let wrongSeen = '';
    let summaries = 0;
    for (;;) {
      const p = await g.waitPayload((s) => asking(s) || studying(s) || s.modalVisible, 'the next screen', 30000);
      if (p.modalVisible) {
        if (p.primaryAction === 'next') {
          summaries += 1;
          await page.click('#dialog-primary');
          continue;
        }
        assert.equal(p.primaryAction, 'menu', `a dialog ${p.modalTitle}`);
        assert.equal(answers.length, QUESTIONS, 'the check-up ended early');
        await page.click('#dialog-primary');
        break;
      }
      if (studying(p)) {
        const key = screenKey(p);
        if (seenStudy.has(key)) continue;
        seenStudy.add(key);
        if (seenStudy.size === 1) {
          await shot(page, 'instructions', LAPTOP);
          await shot(page, 'instructions_phone', PHONE);
          await page.setViewportSize(LAPTOP);
          await axeClean(page, 'the check-up\'s instructions');
        }
        // In the column a tap on the page stands in for one on the hidden canvas; else Space.
        if (seenStudy.size === 2) {
          await page.setViewportSize(PHONE);
          await sleep(100);
          await page.tap('#frame', { position: { x: 195, y: 420 } });
          await page.setViewportSize(LAPTOP);
        } else {
          await page.keyboard.press('Space');
        }
        continue;
      }
      const n = answers.length;
      const side = rightSide(p);
      if (n === 0) {
        await shot(page, 'question', LAPTOP);
        await shot(page, 'question_phone', PHONE);
        // Sharp at every size: each picture drawn at its shown size in device pixels.
        for (const size of [PHONE, LAPTOP]) {
          await page.setViewportSize(size);
          await sleep(300);
          const drawn = await pictureSharpness(page);
          assert.equal(drawn.length, 4, `the sign, the object and two options at ${size.width}: ${JSON.stringify(drawn)}`);
          for (const d of drawn) {
            assert.ok(Math.abs(d.backing - d.shown) <= 1, `${d.image} at ${size.width}: ${d.backing} px drawn, ${d.shown} shown`);
          }
        }
        await axeClean(page, 'a check-up question');
        // The object and both options by their names.
        const object = pictures(p).find((b) => !isOption(b) && b.text);
        assert.equal(await page.getByRole('img', { name: object.text }).count(), 1);
        for (const o of optionsOf(p)) assert.equal(await page.getByRole('button', { name: o.text }).count(), 1);
      }
      // Mostly by keys, one press each side; a few by a click and by a touch on the option; one
      // on purpose on the wrong side.
      const mode = [9, 70].includes(n) ? 'mouse' : [12, 90].includes(n) ? 'touch' : 'key';
      const chosen = n === 20 ? (side === 'left' ? 'right' : 'left') : side;
      const index = chosen === 'left' ? 0 : 1;
      if (mode === 'key') await page.keyboard.press(chosen === 'left' ? 'ArrowLeft' : 'ArrowRight');
      else if (mode === 'mouse') await page.click(`#options .option >> nth=${index}`);
      else await page.tap(`#options .option >> nth=${index}`);
      answers.push({ chosen, correct: chosen === side, mode });
      const fb = await g.waitPayload((s) => s.hudVisible && s.toastText !== '', `the feedback on answer ${n + 1}`);
      if (n === 20) wrongSeen = fb.toastText;
    }
    assert.equal(wrongSeen, '다른 쪽입니다.');
    // Between two blocks one screen and one press: the next block's own screen, no summary.
    assert.equal(summaries, 0, `${summaries} block summaries`);
    assert.ok(seenStudy.size >= 6, `${seenStudy.size} study screens`);
    await g.waitPayload((s) => s.menuVisible, 'the start screen after the check-up', 30000);
    step(`played ${answers.length} questions through ${seenStudy.size} study screens and ${summaries} summaries`);

    // Stored under the check-up's own files, beside the first game's (none here).
    const rowsOf = (csv) => csv.split('\r\n').filter((l) => l);
    let sessions = null;
    for (let i = 0; i < 100 && !(sessions && sessions.includes('completed')); i++) {
      sessions = await storedFile(page, SESSION_FILE);
      await sleep(50);
    }
    const sessionRows = rowsOf(sessions);
    assert.equal(sessionRows[0], SESSION_HEADER);
    assert.equal(sessionRows.length, 2, sessions);
    assert.match(sessionRows[1], /^velmora_41_rule_checkup,completed,/);
    const trials = await storedFile(page, TRIAL_FILE);
    const trialRows = rowsOf(trials);
    assert.equal(trialRows[0], TRIAL_HEADER);
    assert.equal(trialRows.length - 1, QUESTIONS);
    const col = Object.fromEntries(TRIAL_HEADER.split(',').map((c, i) => [c, i]));
    trialRows.slice(1).forEach((row, i) => {
      const f = row.split(',');
      assert.equal(f[col.chosen_side], answers[i].chosen, `row ${i + 1}: chosen side`);
      assert.equal(f[col.correct], answers[i].correct ? '1' : '0', `row ${i + 1}: correct`);
      assert.equal(f[col.input], answers[i].mode, `row ${i + 1}: input`);
      assert.equal(f[col.platform], 'emscripten', `row ${i + 1}: platform`);
      assert.ok(Number(f[col.rt_ms]) >= 0, `row ${i + 1}: rt_ms ${f[col.rt_ms]}`);
    });
    assert.equal(await storedFile(page, FIRST_SESSION_FILE), null, 'the check-up wrote into the first game\'s file');
    step(`stored: a completed session row and ${QUESTIONS} trial rows with their sides and inputs`);

    // A reload keeps them; the downloads hand over the same bytes under the check-up's names.
    await page.reload();
    g.seen = 0;
    await g.ready();
    assert.equal(await storedFile(page, SESSION_FILE), sessions, 'the sessions changed across a reload');
    assert.equal(await storedFile(page, TRIAL_FILE), trials, 'the answers changed across a reload');
    const s = await g.download('sessions');
    assert.equal(s.name, '규칙점검_점검별_기록.csv');
    assert.equal(s.text, sessions);
    const t = await g.download('trials');
    assert.equal(t.name, '규칙점검_문항별_기록.csv');
    assert.equal(t.text, trials);
    assert.match(await page.textContent('#records-status'), new RegExp(`문항 ${QUESTIONS}개`));
    step('after a reload: both files stored as before, downloaded byte for byte');

    // The record viewer opens over the check-up's page from the same store.
    await page.click('#report-button');
    await page.waitForSelector('#report', { state: 'visible', timeout: TIMEOUT });
    assert.ok(await page.isHidden('#report-alert'), 'the report could not be made');
    const frame = page.frameLocator('#report-frame');
    const report = await frame.locator('body').textContent({ timeout: TIMEOUT });
    assert.ok(report.trim().length > 0, 'an empty report');
    // The check-up just played is in the viewer's report, counted once, in its own section.
    const section = await frame.locator('section#checkup').textContent({ timeout: TIMEOUT });
    assert.match(section, /규칙 점검은 지금까지 1번 했습니다\./, 'the viewer\'s check-up part');
    assert.match(report, /규칙 점검은 지금까지 1번 했습니다\./);
    await page.click('#report-close');

    // Back to the first game, whose own records are still none.
    await page.click('#family-link');
    await page.waitForURL(new URL('./', BASE).href, { timeout: TIMEOUT });
    g.seen = 0;
    await g.ready();
    assert.equal(await page.textContent('#menu-title'), '키르담');
    await page.click('#download-button');
    await page.click('#download-sessions');
    await page.waitForFunction((w) => document.getElementById('records-status').textContent === w,
      TEXTS.records_none, { timeout: TIMEOUT });
    assert.equal(await storedFile(page, SESSION_FILE), sessions, 'the first game\'s page lost the check-up\'s rows');
    step('"돌아가기" went back to the first game, whose downloads hold only its own rows');
  });

  // The check-up's page says when the browser keeps no records, in the family's words, on its
  // start screen and during play.
  scenario('the storage notice on the check-up\'s page', async () => {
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
    const g = await open(CHECKUP, PHONE, [REFUSED_DB]);
    const { page } = g;
    const words = storageNotice({ reason: 'blocked', kept: 'stash' }, TEXTS);
    await page.waitForSelector('#records-alert', { state: 'visible', timeout: TIMEOUT });
    assert.equal(await page.textContent('#records-alert'), words);
    await page.click('#start-button');
    await g.waitPayload(studying, 'the instructions');
    await page.keyboard.press('Space');
    const q = await g.waitPayload(asking, 'the first question');
    await page.keyboard.press(rightSide(q) === 'left' ? 'ArrowLeft' : 'ArrowRight');
    await g.waitPayload((s) => s.hudVisible && s.toastText !== '', 'the feedback');
    await page.waitForSelector('#storage-notice', { state: 'visible', timeout: TIMEOUT });
    await page.waitForFunction((w) => document.getElementById('storage-notice-text').textContent === w, words,
      { timeout: TIMEOUT });
    step(`storage refused: "${words}" on the check-up's start screen and during play`);
  });

  // Installed as an app, the check-up's page opens and plays with no network: the worker keeps
  // its page and its program with the first game's.
  scenario('the check-up\'s page with no network', async () => {
    const g = await open(BASE);
    const { page } = g;
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: TIMEOUT });
    const failed = [];
    page.on('requestfailed', (r) => failed.push(r.url()));
    await context.setOffline(true);
    try {
      await g.goto(CHECKUP);
      assert.equal(await page.textContent('#menu-title'), '규칙 점검');
      await page.click('#start-button');
      await g.waitPayload(studying, 'the instructions offline');
      await page.keyboard.press('Space');
      const q = await g.waitPayload(asking, 'the first question offline');
      await page.keyboard.press(rightSide(q) === 'left' ? 'ArrowLeft' : 'ArrowRight');
      await g.waitPayload((s) => s.hudVisible && s.toastText !== '', 'the feedback offline');
      let trials = null;
      for (let i = 0; i < 100 && !(trials && trials.split('\r\n').filter((l) => l).length === 2); i++) {
        trials = await storedFile(page, TRIAL_FILE);
        await sleep(50);
      }
      assert.equal(trials.split('\r\n').filter((l) => l).length, 2, 'the answer made offline was not stored');
      assert.deepEqual(failed.filter((u) => u.startsWith(new URL(BASE).origin)), [],
        'the page asked the network for its own files');
    } finally {
      await context.setOffline(false);
    }
    step('offline: the check-up\'s page came from the worker, played, and stored its answer');
  });
});
