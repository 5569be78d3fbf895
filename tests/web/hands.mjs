// The page in the hands and eyes of an older player, in headless Chromium with touch through the
// browser's debugging protocol: a shaky tap, a press held across questions, nothing moving under
// the finger, a zoomed-in page, a screen reader, blocked storage, the arrow keys, and the frame
// loop with pages that do and do not wake it.
// Named scenarios sharing one browser, each on a page of its own with nothing stored.
// Usage: WEB_TEST_URL=http://127.0.0.1:PORT/ node --test [--test-name-pattern NAME] hands.mjs
//    or: node hands.mjs http://127.0.0.1:PORT/
// Within a scenario a failed check is told and the checks after it still run.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS, lonePage, storedFile } from './browser.mjs';
import { SPY, waitPayload } from './page_spy.mjs';
import { axeClean } from './reading.mjs';
import { storageNotice } from '../../page/record_notice.js';

// The words the program hands the page (the C++ test Texts.PageSettingsCarryThePagesWords holds
// this file to them).
const TEXTS = JSON.parse(fs.readFileSync(new URL('./page_texts.json', import.meta.url), 'utf8'));

// `node --test` passes no arguments to the file, hence the environment.
const BASE = process.argv[2] || process.env.WEB_TEST_URL;
if (!BASE) throw new Error('usage: WEB_TEST_URL=BASE_URL node --test hands.mjs, or node hands.mjs BASE_URL');
const TRIAL_FILE = 'velmora_40_dual_task_switching_trials.csv';
const TIMEOUT = 15000;
// A player needs longer than this to see a question and answer it; the test waits as long.
const HUMAN_MS = 150;
const SHOTS = process.env.SCREENSHOT_DIR;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const started = Date.now();
const step = (text) => console.log(`[hands ${((Date.now() - started) / 1000).toFixed(1)}s] ${text}`);

// One browser for every scenario, launched before the first.
let profile;
let context;

// A new page, alone in the browser, with nothing stored for the site and nothing in the cache,
// the given scripts run before the page's own, at the given size, on the start screen.
async function open(initScripts, viewport) {
  const page = await lonePage(context, BASE);
  await page.setViewportSize(viewport);
  // On the page, in this order: the spy first, which the others may build on.
  for (const script of [SPY, ...initScripts]) await page.addInitScript(script);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(BASE);
  const d = { context, page, errors, seen: 0 };
  d.payloads = () => page.evaluate(() => window.__spy.calls.map((c) => c.json));
  d.last = async () => JSON.parse((await d.payloads()).at(-1));
  d.waitPayload = (pred, what, timeout = TIMEOUT) => waitPayload(page, d, pred, what, timeout);
  // How many answers (feedback lines rising) the payloads after `from` hold.
  d.answersSince = async (from) => {
    const all = (await d.payloads()).slice(Math.max(0, from - 1)).map((j) => JSON.parse(j));
    return all.filter((p, i) => i > 0 && p.toastText && !all[i - 1].toastText).length;
  };
  d.question = () => d.waitPayload((p) => p.hudVisible && !p.toastText && p.contentBlocks.length > 1,
    'a question');
  d.feedback = () => d.waitPayload((p) => p.hudVisible && p.toastText !== '', 'the feedback line');
  d.ready = () => page.waitForFunction(() => window.Module && window.Module.recordStore &&
    window.Module.recordStore.ready && !document.getElementById('start-button').hasAttribute('aria-disabled'),
  null, { timeout: TIMEOUT });
  d.start = async () => {
    await d.ready();
    await page.click('#start-button');
    return d.question();
  };
  // Answers the question on show by Space, after a player's moment, and waits for the next.
  d.space = async () => {
    await sleep(HUMAN_MS);
    await page.keyboard.press('Space');
    await d.feedback();
    return d.waitPayload((p) => !p.toastText, 'the screen after the feedback');
  };
  // On a level summary, "다음 단계"; then the question on show, which has one after it in its level.
  d.questionWithNext = async () => {
    for (;;) {
      const p = await d.last();
      if (p.modalVisible && p.primaryAction === 'next') {
        await page.click('#dialog-primary');
        await d.question();
      } else if (p.hudVisible && !p.toastText && p.leftLines[1] !== '문항 6 / 6') {
        return p;
      } else if (p.hudVisible && !p.toastText) {
        await d.space();
      } else {
        await sleep(50);
      }
    }
  };
  d.optionBoxes = () => page.$$eval('#options .option', (els) => els.map((e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }));
  d.touch = await context.newCDPSession(page);
  d.finger = (type, x, y) => d.touch.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  return d;
}

function centre(box) {
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The trial rows stored so far, as objects keyed by the trial file's header.
async function trialRows(page) {
  const csv = await storedFile(page, TRIAL_FILE);
  if (!csv) return [];
  const lines = csv.split('\r\n').filter((l) => l !== '');
  const keys = lines[0].split(',');
  return lines.slice(1).map((l) => Object.fromEntries(keys.map((k, i) => [k, l.split(',')[i]])));
}

// axe-core finds nothing on the screen on show at a phone's and a laptop's width.
async function axeAtBothSizes(page, where) {
  const before = page.viewportSize();
  for (const size of [{ width: 390, height: 844 }, { width: 1280, height: 800 }]) {
    await page.setViewportSize(size);
    await sleep(150);
    await axeClean(page, `${where} at ${size.width}x${size.height}`);
  }
  await page.setViewportSize(before);
  await sleep(150);
}

// Runs one check; a failure is told and counted, and the checks after it still run.
let failures = [];
async function check(body) {
  try {
    step(await body());
  } catch (e) {
    failures.push(e);
    console.log(`[hands] FAILED: ${e.message.split('\n')[0]}`);
  }
}

const shot = async (page, name) => {
  if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `web_${name}.png`) });
};


// A named scenario, which fails when any of its checks failed.
function scenario(name, body) {
  test(name, async () => {
    failures = [];
    await body();
    if (failures.length) {
      if (failures.length === 1) throw failures[0];
      throw new Error(`${failures.length} checks failed:\n${failures.map((e) => e.message).join('\n')}`);
    }
  });
}

describe('the page in a player\'s hands', () => {
  before(async () => {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-hands-'));
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM, headless: true, hasTouch: true, viewport: { width: 1280, height: 800 },
      acceptDownloads: true, serviceWorkers: 'block', args: CHROMIUM_ARGS,
    });
  });

  after(async () => {
    await context?.close().catch(() => {});
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    step('done');
  });

  // One player's game on a phone, then on a laptop.
  scenario('a game on a phone and a laptop', async () => {
  const g = await open([], { width: 360, height: 640 });
  const { page } = g;
    // The start screen's buttons show on a phone either way up, or the card plainly goes on below.
    await check(async () => {
      for (const size of [{ width: 360, height: 640 }, { width: 844, height: 390 }]) {
        await page.setViewportSize(size);
        await sleep(150);
        const fold = await page.evaluate(() => {
          const card = document.querySelector('.menu-card').getBoundingClientRect();
          const hidden = ['guide-button', 'report-button', 'download-button'].filter((id) =>
            document.getElementById(id).getBoundingClientRect().bottom > window.innerHeight);
          return { hidden, cardGoesOn: card.bottom > window.innerHeight + 1 };
        });
        assert.ok(fold.hidden.length === 0 || fold.cardGoesOn,
          `start screen at ${size.width}x${size.height}: ${fold.hidden.join(', ')} below the fold in a card that ends there`);
      }
      assert.equal(await page.evaluate(() => getComputedStyle(document.body).overscrollBehaviorY), 'none',
        'a pull down can reload the page');
      return 'start screen: its buttons show or the card goes on below at 360x640 and 844x390; no pull to reload';
    });

    await page.setViewportSize({ width: 360, height: 640 });
    const q1 = await g.start();
    let box;
    let at;
    let from;

    // The texts of the polite live regions, as the accessibility tree has them.
    const liveTexts = async () => {
      const cdp = await g.context.newCDPSession(page);
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      await cdp.detach();
      const live = new Set(nodes.filter((n) => (n.properties || []).some((p) => p.name === 'live' &&
        p.value.value === 'polite')).map((n) => n.nodeId));
      const byId = new Map(nodes.map((n) => [n.nodeId, n]));
      const inLive = (n) => {
        for (let at = n; at; at = byId.get(at.parentId)) if (live.has(at.nodeId)) return true;
        return false;
      };
      return words(nodes.filter((n) => n.role && n.role.value === 'StaticText' && inLive(n))
        .map((n) => n.name && n.name.value).join(' '));
    };
    const words = (t) => t.replace(/\s+/g, ' ').trim();

    // The question is said by a polite live region, and so is the feedback.
    await check(async () => {
      const said = await liveTexts();
      assert.ok(said.includes(words(q1.contentBlocks[0].text)), `the live regions say "${said}", not the question`);
      return `the question is in a polite live region: "${said}"`;
    });

    // Nothing moves under the finger while the feedback shows, on a phone either way up.
    await check(async () => {
      const steadiness = async (size) => {
        await page.setViewportSize(size);
        await sleep(200);
        const place = () => page.evaluate(() => {
          const root = document.scrollingElement;
          return { scroll: [root.scrollTop, document.body.scrollTop, window.scrollY] };
        });
        const before = { boxes: await g.optionBoxes(), ...(await place()) };
        await sleep(HUMAN_MS);
        await page.keyboard.press('Space');
        const fb = await g.feedback();
        await sleep(100);
        const during = { boxes: await g.optionBoxes(), ...(await place()) };
        assert.deepEqual(during, before, `at ${size.width}x${size.height} the options moved while the feedback showed`);
        const toastBox = await page.locator('#toast').boundingBox();
        assert.ok(toastBox && during.boxes.every((b) => !overlaps(b, toastBox)),
          `at ${size.width}x${size.height} the feedback lies over an option`);
        if (size.width === 360) {
          await shot(page, 'question_phone_feedback');
          assert.ok((await liveTexts()).includes(words(fb.toastText)), 'the feedback is not said');
        }
        await g.waitPayload((p) => !p.toastText, 'the next question');
      };
      await steadiness({ width: 844, height: 390 });
      await steadiness({ width: 360, height: 640 });
      return 'options and scroll unchanged through the feedback at 844x390 and 360x640, the feedback over none of them';
    });

    // A shaky tap: the finger wobbles 16 px and lifts on the option it pressed. It answers, once.
    await check(async () => {
      box = (await g.optionBoxes())[0];
      at = centre(box);
      from = (await g.payloads()).length;
      await sleep(HUMAN_MS);
      await g.finger('touchStart', at.x, at.y);
      for (const [dx, dy] of [[6, 4], [16, 0], [9, -6], [4, 3]]) {
        await g.finger('touchMove', at.x + dx, at.y + dy);
        await sleep(16);
      }
      await g.finger('touchEnd');
      await g.feedback();
      await g.waitPayload((p) => !p.toastText, 'the screen after the shaky tap');
      await sleep(300);
      assert.equal(await g.answersSince(from), 1, 'a tap with a 16 px wobble did not answer exactly once');
      return 'a tap with a 16 px wobble answered once';
    });

    // A press that ends off its option answers nothing, and the option shows it was let go.
    await check(async () => {
      box = (await g.optionBoxes())[0];
      at = centre(box);
      from = (await g.payloads()).length;
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await page.mouse.move(at.x, box.y - 40, { steps: 4 });
      await page.mouse.up();
      const letGo = await page.evaluate(() => document.querySelector('#options .option').classList.contains('let-go'));
      await sleep(400);
      assert.equal(await g.answersSince(from), 0, 'a press that ended off its option answered');
      assert.ok(letGo, 'the option does not show that the press was let go');
      return 'a press ending off its option answered nothing and the option showed it';
    });

    // A press never crosses into the next question: begun during the feedback, lifted once the
    // next question shows, it answers nothing.
    await check(async () => {
      // On the board, where nothing on the page moves between two questions.
      await page.setViewportSize({ width: 1280, height: 800 });
      await sleep(200);
      at = centre((await g.optionBoxes())[0]);
      await sleep(HUMAN_MS);
      await g.finger('touchStart', at.x, at.y);
      await g.finger('touchEnd');
      await g.feedback();
      // On an option as it shows during the feedback.
      at = centre((await g.optionBoxes())[0]);
      assert.ok(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y).classList.contains('option'), at),
        'no option under the finger during the feedback');
      await g.finger('touchStart', at.x, at.y);
      const next = await g.waitPayload((p) => !p.toastText, 'the question after the feedback');
      from = (await g.payloads()).length;
      await sleep(250);
      await g.finger('touchEnd');
      await sleep(500);
      assert.equal(await g.answersSince(from), 0, 'a press begun in the feedback answered the next question');
      await page.setViewportSize({ width: 360, height: 640 });
      await sleep(200);
      return `a press begun in the feedback and lifted on the next question (${next.leftLines.join(' ')}) answered nothing`;
    });

    // A press does not take the keyboard focus (which a new question puts on its first option);
    // the arrows then move it by the game's own rule.
    await check(async () => {
      at = centre((await g.optionBoxes())[1]);
      await sleep(HUMAN_MS);
      await page.mouse.click(at.x, at.y);
      assert.ok(!(await page.evaluate(() => document.activeElement === document.querySelectorAll('#options .option')[1])),
        'a click moved the keyboard focus to the option');
      await g.feedback();
      await g.waitPayload((p) => !p.toastText, 'the screen after the click');
      return 'a click answered and left the keyboard focus where it was';
    });

    // At 400 % zoom (320 x 256 CSS pixels) the player scrolls down to the options; after the answer
    // the next question shows from its heading.
    await check(async () => {
      await g.questionWithNext();
      await page.setViewportSize({ width: 320, height: 256 });
      await sleep(200);
      await page.locator('#options .option').last().scrollIntoViewIfNeeded();
      at = centre((await g.optionBoxes()).at(-1));
      await sleep(HUMAN_MS);
      await g.finger('touchStart', at.x, at.y);
      await g.finger('touchEnd');
      await g.feedback();
      await g.waitPayload((p) => !p.toastText, 'the next question at 320x256');
      await sleep(100);
      const heading = await page.evaluate(() => {
        const r = document.getElementById('prompt').getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, view: window.innerHeight };
      });
      assert.ok(heading.top >= -1 && heading.top < heading.view - 20,
        `at 320x256 the next question's heading is at ${heading.top} px, out of view`);
      return `at 320x256 the next question's heading is in view (top ${heading.top.toFixed(0)} px)`;
    });

    // The arrow keys among the buttons follow the game's focus rule, run on the buttons as shown:
    // on the board (a laptop) and in the column (a phone) each its table of
    // TABLE[layout][from] = [Left, Right, Up, Down] among four options.
    const TABLE = {
      board: [[0, 1, 0, 2], [0, 1, 1, 3], [2, 3, 0, 2], [2, 3, 1, 3]],
      column: [[0, 0, 0, 1], [1, 1, 0, 2], [2, 2, 1, 3], [3, 3, 2, 3]],
    };
    const KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'];
    const focusedOption = () => page.evaluate(() => [...document.querySelectorAll('#options .option')]
      .indexOf(document.activeElement));
    for (const [layout, size] of [['column', { width: 360, height: 640 }], ['board', { width: 1280, height: 800 }]]) {
      await check(async () => {
        await page.setViewportSize(size);
        await sleep(200);
        await g.questionWithNext();
        while ((await page.locator('#options .option').count()) !== 4) {
          await g.space();
          await g.questionWithNext();
        }
        const got = [];
        for (let i = 0; i < 4; i++) {
          const row = [];
          for (const key of KEYS) {
            await page.evaluate((n) => document.querySelectorAll('#options .option')[n].focus(), i);
            await page.keyboard.press(key);
            row.push(await focusedOption());
          }
          got.push(row);
        }
        assert.deepEqual(got, TABLE[layout], `arrow keys among four options in the ${layout}`);
        return `arrow keys among four options in the ${layout}: the game's table`;
      });
    }

    // A new question starts on its first option, even when the keyboard focus was on another.
    await check(async () => {
      await g.questionWithNext();
      await page.evaluate(() => document.querySelectorAll('#options .option')[1].focus());
      await g.space();
      assert.equal(await focusedOption(), 0, 'a new question did not start with the focus on option 0');
      return 'answered from option 1 with the keyboard, the next question started on option 0';
    });

    // Every answer stored is timed from its own question, none under a player's moment.
    await check(async () => {
      const rows = await trialRows(page);
      const quick = rows.filter((r) => Number(r.rt_ms) < 100);
      assert.deepEqual(quick.map((r) => r.rt_ms), [], 'trial rows timed under 100 ms');
      return `${rows.length} trial rows, none under 100 ms`;
    });

    // "메인으로" on a level summary asks before it ends the game.
    await check(async () => {
      while (!(await g.last()).modalVisible) await g.space();
      const summary = await g.last();
      assert.equal(summary.secondaryAction, 'menu');
      await page.click('#dialog-secondary');
      await sleep(400);
      assert.ok(!(await g.last()).menuVisible, '"메인으로" ended the game without asking');
      assert.equal(await page.textContent('#dialog-title'), '게임을 끝낼까요?');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'dialog-primary');
      await axeAtBothSizes(page, 'the question before leaving a game');
      await page.click('#dialog-primary'); // 계속하기: back to the summary
      assert.equal(await page.textContent('#dialog-title'), summary.modalTitle);
      await page.click('#dialog-secondary');
      await page.click('#dialog-secondary'); // 게임 끝내기
      await g.waitPayload((p) => p.menuVisible, 'the start screen after leaving the game');
      return '"메인으로" asked first; "계속하기" went back to the summary, "게임 끝내기" to the start screen';
    });

    // Two actions queued in one frame run in consecutive frames: a page that keeps its queue and
    // says so through canSleep.
    await check(async () => {
      const handed = await page.evaluate(async () => {
        const ui = window.__nivraGameUi;
        const queue = ['guide', 'menu'];
        // The browser's frames, counted; the game's loop runs in them.
        let frame = 0;
        let counting = true;
        const count = () => {
          frame += 1;
          if (counting) requestAnimationFrame(count);
        };
        requestAnimationFrame(count);
        const frames = [];
        const consume = ui.consumeAction;
        const canSleep = ui.canSleep;
        ui.consumeAction = function () {
          if (!queue.length) return consume.call(this);
          frames.push(frame);
          return queue.shift();
        };
        ui.canSleep = function () {
          return queue.length === 0 && typeof canSleep === 'function' && canSleep.call(this);
        };
        window.Module._dual_task_wake();
        await new Promise((r) => setTimeout(r, 1500));
        counting = false;
        ui.consumeAction = consume;
        ui.canSleep = canSleep;
        return frames;
      });
      assert.equal(handed.length, 2, `of two actions queued at once ${handed.length} were taken in 1.5 s`);
      // The next frame; one more when the game's pacing skipped a frame the browser ran early.
      assert.ok(handed[1] - handed[0] >= 1 && handed[1] - handed[0] <= 2,
        `the second action ran ${handed[1] - handed[0]} frames after the first`);
      const shownSince = (await g.payloads()).slice(-3).map((j) => JSON.parse(j));
      assert.ok(shownSince.at(-1).menuVisible && shownSince.some((p) => p.modalKicker === 'GUIDE'),
        'the guide and then the start screen did not both show');
      return `two actions queued at once ran ${handed[1] - handed[0]} frame(s) apart`;
    });

    // The report at 400 % zoom: its buttons on one line, and the whole report reachable.
    await check(async () => {
      await page.setViewportSize({ width: 320, height: 256 });
      await sleep(200);
      await page.click('#report-button');
      await page.waitForFunction(() => {
        const f = document.getElementById('report-frame');
        return !document.getElementById('report').hidden && f.contentDocument &&
          f.contentDocument.body && f.contentDocument.body.childElementCount > 0;
      }, null, { timeout: TIMEOUT });
      await sleep(300);
      const reach = await page.evaluate(() => {
        const report = document.getElementById('report');
        const frame = document.getElementById('report-frame');
        const doc = frame.contentDocument;
        const content = Math.max(doc.documentElement.scrollHeight, doc.body.scrollHeight);
        const bar = document.querySelector('.report-bar').getBoundingClientRect();
        report.scrollTop = report.scrollHeight;
        const end = frame.getBoundingClientRect();
        const inner = doc.scrollingElement;
        return { content, frame: end.height, bar: bar.height, frameBottom: end.bottom, view: window.innerHeight,
          innerHidden: inner.scrollHeight - inner.clientHeight };
      });
      assert.ok(reach.bar <= 80, `the report's buttons take ${reach.bar} px of 256`);
      assert.ok(reach.innerHidden <= 1 && reach.frameBottom <= reach.view + 1,
        `at 320x256 the report's end cannot be reached: ${JSON.stringify(reach)}`);
      await page.evaluate(() => { document.getElementById('report').scrollTop = 0; });
      await shot(page, 'report_zoomed');
      await page.click('#report-close');
      return `the report at 320x256: buttons ${reach.bar} px, all of its ${reach.content} px reachable by scrolling`;
    });
    await check(async () => {
      assert.deepEqual(g.errors, [], 'page errors');
      return 'no page errors';
    });
  });

  // Blocked storage: said on the start screen and over the report; the download still works.
  scenario('blocked storage', async () => {
    const BROKEN_STORE = () => {
      const failing = {
        open() {
          const req = {};
          setTimeout(() => {
            req.error = new DOMException('the site may not store data', 'UnknownError');
            if (typeof req.onerror === 'function') req.onerror({ target: req });
          }, 0);
          return req;
        },
      };
      Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => failing });
      window.__persistAsked = 0;
      if (navigator.storage) {
        navigator.storage.persist = () => {
          window.__persistAsked += 1;
          return Promise.resolve(false);
        };
      }
    };
    const b = await open([BROKEN_STORE], { width: 390, height: 844 });
    await check(async () => {
      await b.ready();
      await b.page.waitForSelector('#records-alert', { state: 'visible', timeout: TIMEOUT });
      const alert = await b.page.textContent('#records-alert');
      // Local storage still works here: the rows wait there too.
      assert.equal(alert, storageNotice({ reason: 'blocked', kept: 'stash' }, TEXTS), `the alert says: ${alert}`);
      assert.equal(await b.page.getAttribute('#records-alert', 'role'), 'alert');
      await axeAtBothSizes(b.page, 'the start screen with blocked storage');
      await b.start();
      await b.space();
      assert.equal(await b.page.evaluate(() => window.__persistAsked), 1, 'persistent storage was not asked for');
      await b.page.keyboard.press('Escape');
      await b.waitPayload((p) => p.menuVisible, 'the start screen after Esc');
      await b.page.click('#report-button');
      await b.page.waitForSelector('#report-alert', { state: 'visible', timeout: TIMEOUT });
      assert.equal(await b.page.textContent('#report-alert'), alert);
      await b.page.click('#report-close');
      await b.page.click('#download-button');
      const [dl] = await Promise.all([b.page.waitForEvent('download', { timeout: TIMEOUT }),
        b.page.click('#download-trials')]);
      const csv = fs.readFileSync(await dl.path(), 'utf8').split('\r\n').filter((l) => l);
      assert.equal(csv.length, 2, `the download of this visit's answers held ${csv.length - 1} rows`);
      return 'blocked storage: the alert on the start screen (axe finds nothing) and the report; ' +
        'persistence asked once; ' +
        'this visit\'s answer downloaded';
    });
  });

  // A page with only the three operations, which never wakes the game.
  scenario('only the three operations', async () => {
    const THREE_OPERATIONS = () => {
      let ui;
      // After the spy, which records each state.
      const spied = Object.getOwnPropertyDescriptor(window, '__nivraGameUi');
      Object.defineProperty(window, '__nivraGameUi', {
        configurable: true,
        get: () => ui,
        set(value) {
          spied.set.call(window, value);
          ui = { setState: (j) => value.setState(j), consumeAction: () => value.consumeAction(),
            focusCanvas: () => value.focusCanvas() };
        },
      });
      // Nor does it call the program's wake.
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set(value) {
          module = value;
          Object.defineProperty(module, '_dual_task_wake', { configurable: true, get: () => () => {}, set() {} });
        },
      });
    };
    const t = await open([THREE_OPERATIONS], { width: 1280, height: 800 });
    await check(async () => {
      await t.ready();
      await sleep(1000); // a still start screen first
      await t.start();
      await sleep(1000); // a still question
      await t.space();
      await t.space();
      return 'a page with only setState, consumeAction and focusCanvas keeps playing';
    });
  });
});
