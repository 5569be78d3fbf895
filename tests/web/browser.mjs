// What the browser tests and benchmarks share: how they start Chromium, how a scenario starts
// clean and fails, and how they read the record files the game keeps in the browser.
import assert from 'node:assert/strict';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

export const CHROMIUM = '/usr/bin/chromium';

// Headless, and with nothing of the browser's own running in the background.
export const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
  '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// A record file as the record store keeps it in IndexedDB (segments keyed [file, number], joined
// in order), read straight from the database; null when nothing is stored.
export function storedFile(page, name) {
  return page.evaluate((file) => new Promise((resolve) => {
    const req = indexedDB.open('dual-task-records');
    req.onerror = () => resolve(null);
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('segments')) { db.close(); resolve(null); return; }
      const get = db.transaction('segments', 'readonly').objectStore('segments')
        .getAll(IDBKeyRange.bound([file, 0], [file, Infinity]));
      get.onsuccess = () => {
        db.close();
        resolve(get.result.length ? get.result.map((b) => new TextDecoder().decode(b)).join('') : null);
      };
      get.onerror = () => { db.close(); resolve(null); };
    };
  }), name);
}

// A new page, alone in the browser, with nothing stored for the site at `base` and nothing in the
// browser's cache: a scenario starts where a first visit does, whichever ran before it.
export async function lonePage(context, base) {
  const page = await context.newPage();
  for (const other of context.pages()) if (other !== page) await other.close();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(base).origin, storageTypes: 'all' });
  await cdp.send('Network.clearBrowserCache');
  await cdp.detach();
  return page;
}

// Gives the `scenario(name, body)` of a test file: a named test that the errors its pages throw
// fail too, and that saves the last page as a picture when it fails. `tag` names the file in the
// picture's name; `errors()` gives the errors seen since `reset()`.
export function scenarios(tag, { context, errors, reset }) {
  return (name, body) => test(name, async () => {
    reset();
    try {
      await body();
    } catch (e) {
      const picture = path.join(os.tmpdir(), `dual-task-${tag}-failure-${name.replace(/[^\w]+/g, '-')}.png`);
      try {
        await context().pages().at(-1).screenshot({ path: picture });
        console.error(`screenshot: ${picture}`);
      } catch {}
      throw e;
    }
    assert.deepEqual(errors(), [], 'errors in the page');
  });
}
