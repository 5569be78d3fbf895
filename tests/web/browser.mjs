// What the browser tests and benchmarks share: how they start Chromium, and how they read the
// record files the game keeps in the browser.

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
