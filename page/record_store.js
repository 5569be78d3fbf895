// Keeps the game's record files (the CSV files in its log directory) in the browser's IndexedDB.
//
// The game appends whole rows to files in its in-memory file system. After each write the new
// bytes are taken as one chunk and appended to what is stored, never replacing it, so several
// tabs of the game can write to the same files: each merge runs in one IndexedDB transaction,
// serialised across tabs by a Web Lock where the browser has them.
//
// Every tab numbers the bytes it appends to each file. The store remembers, per tab and file, how
// far that tab's bytes have been stored, so a chunk that reaches the store twice (from the tab
// itself and from what it left in local storage when it was hidden) is stored once.
//
// A page that is hidden cannot wait for IndexedDB, so on `pagehide` whatever is not stored yet
// goes to local storage, which is synchronous, and the next fresh page stores it. A page hidden
// into the back-forward cache keeps its session open; it leaves the row the session would get if
// it ended right then, to be stored only if the page is never shown again. When the page comes
// back it withdraws that row, unless another page has stored it meanwhile, in which case the
// session has ended with that row.
//
// What is stored and what the ledger remembers is decided in record_merge.js (`recordMerge`, the
// --pre-js before this one); this file reads and writes the browser's storage around it. It is
// written within the same limits of emcc 3.1.6's optimiser, told there.
(() => {
  "use strict";

  const rules = recordMerge;
  const DB_NAME = "dual-task-records";
  const LOCK_NAME = "dual-task-records";
  const STASH_PREFIX = "dualTaskStash:";
  // Local storage is tried with this key before any row needs it.
  const PROBE_KEY = "dualTaskStashProbe";
  const LEDGER_KEY = "ledger";
  const RETRY_MS = 2000;
  const LOAD_TIMEOUT_MS = 5000;

  const store = {
    dir: "",
    ready: false,
    paused: false, // the game waits while a restored page settles its session
    lastError: "",
    // Null while the browser keeps the records; else why it does not and where the rows not
    // stored are kept: { reason: "blocked" | "full" | "passing", kept: "stash" | "memory" }
    // (recordMerge.troubleFrom). `onTrouble` hears every change of it.
    trouble: null,
    onTrouble: null,
  };
  // Why the store could not be read at the start, or the last write failed: "" when it did not.
  let loadFailed = "";
  let writeFailed = "";
  // Whether the rows not stored are in local storage too (the failure stash), or only in memory.
  let stashed = false;

  function updateTrouble() {
    const trouble = rules.troubleFrom(loadFailed, writeFailed, stashed);
    if (rules.sameTrouble(trouble, store.trouble)) return;
    store.trouble = trouble;
    try {
      if (store.onTrouble) store.onTrouble(trouble);
    } catch (e) {}
  }

  const tab = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
  const track = rules.newTrack(tab);
  const UNSAVED_STASH = `${tab}-unsaved`; // this tab's rows that a failed write left behind
  const queue = []; // chunks not yet stored, in order
  let stashCount = 0;
  let flushing = null;
  let retryTimer = 0;
  let hiddenStash = ""; // stash id left by a hide into the back-forward cache
  let dbPromise = null;

  function report(what, err) {
    store.lastError = `${what}: ${err && err.message ? err.message : String(err)}`;
    try {
      console.error(`record store: ${store.lastError}`);
    } catch (e) {}
  }

  // ---- the in-memory files ------------------------------------------------------------------

  function recordFiles() {
    try {
      return FS.readdir(store.dir).filter((name) => /\.csv$/.test(name));
    } catch (e) {
      return [];
    }
  }

  function readMemory(name) {
    try {
      return rules.bytesToText(FS.readFile(`${store.dir}/${name}`));
    } catch (e) {
      return null;
    }
  }

  function writeMemory(name, text) {
    try {
      FS.mkdir(store.dir);
    } catch (e) {}
    FS.writeFile(`${store.dir}/${name}`, rules.textToBytes(text));
    track.seen[name] = text.length;
  }

  // Takes what the game has appended since the last look as chunks, one per file.
  function capture() {
    for (const name of recordFiles()) {
      const text = readMemory(name);
      if (text === null) continue;
      const chunk = rules.takeChunk(track, name, text);
      if (chunk) queue.push(chunk);
    }
  }

  // ---- IndexedDB ----------------------------------------------------------------------------

  function request(req) {
    return new Promise((resolve, reject) => {
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }

  function openDb() {
    if (dbPromise) return dbPromise;
    dbPromise = new Promise((resolve, reject) => {
      // A browser that refuses the site storage may throw on reaching IndexedDB at all.
      let req;
      try {
        if (typeof indexedDB === "undefined") throw new Error("no IndexedDB");
        req = indexedDB.open(DB_NAME, 1);
      } catch (e) {
        reject(openFailure(e));
        return;
      }
      req.onupgradeneeded = () => {
        const db = req.result;
        if (!db.objectStoreNames.contains("segments")) db.createObjectStore("segments");
        if (!db.objectStoreNames.contains("meta")) db.createObjectStore("meta");
      };
      req.onsuccess = () => {
        const db = req.result;
        // Another tab with a newer layout asks for the database: let it have it.
        db.onversionchange = () => {
          db.close();
          dbPromise = null;
        };
        resolve(db);
      };
      req.onerror = () => reject(openFailure(req.error));
      // Another tab holds an older layout open: it lets go, and a later try gets through.
      req.onblocked = () => reject(new Error("database blocked"));
    });
    dbPromise.catch(() => {
      dbPromise = null;
    });
    return dbPromise;
  }

  // The database could not be opened at all, which is what a browser that refuses the site
  // storage does (recordMerge.failureReason).
  function openFailure(err) {
    return {
      opening: true,
      name: err && err.name ? String(err.name) : "",
      message: err && err.message ? String(err.message) : String(err),
    };
  }

  // Runs `body(tx)` in one read-write transaction; gives its result once committed. `body` must
  // make its requests without waiting on anything else, or the transaction ends under it.
  async function transact(body) {
    const db = await openDb();
    return new Promise((resolve, reject) => {
      const tx = db.transaction(["segments", "meta"], "readwrite");
      let result;
      tx.oncomplete = () => resolve(result);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error("transaction aborted"));
      body(tx).then(
        (value) => {
          result = value;
        },
        (err) => {
          try {
            tx.abort();
          } catch (e) {}
          reject(err);
        }
      );
    });
  }

  // One writer at a time across the tabs of this origin; without Web Locks the transactions
  // alone keep each merge whole.
  function locked(fn) {
    try {
      if (navigator.locks && typeof navigator.locks.request === "function") {
        return navigator.locks.request(LOCK_NAME, fn);
      }
    } catch (e) {}
    return fn();
  }

  function fileRange(name) {
    return IDBKeyRange.bound([name, 0], [name, Infinity]);
  }

  async function readLedger(tx) {
    return rules.ledgerFrom(await request(tx.objectStore("meta").get(LEDGER_KEY)));
  }

  // The number of the last segment of a file, or -1.
  async function lastSegment(tx, name) {
    const cursor = await request(tx.objectStore("segments").openKeyCursor(fileRange(name), "prev"));
    return cursor ? cursor.key[1] : -1;
  }

  // Appends the chunks that the store does not hold yet.
  async function applyChunks(tx, chunks) {
    const ledger = await readLedger(tx);
    const last = {};
    for (const chunk of chunks) {
      if (!(chunk.file in last)) last[chunk.file] = await lastSegment(tx, chunk.file);
    }
    const seg = tx.objectStore("segments");
    for (const put of rules.merge(ledger, chunks, last)) {
      await request(seg.put(rules.textToBytes(put.text), [put.file, put.n]));
    }
    await request(tx.objectStore("meta").put(ledger, LEDGER_KEY));
  }

  // Every stored file as text, joining a file's segments into one when there are many.
  async function readAllStored(tx, compact) {
    const seg = tx.objectStore("segments");
    const both = await Promise.all([request(seg.getAllKeys()), request(seg.getAll())]);
    const texts = both[1].map((value) => rules.bytesToText(new Uint8Array(value)));
    const joined = rules.joinSegments(both[0], texts);
    if (compact) {
      await Promise.all(rules.compactable(joined.counts).map(async (name) => {
        await request(seg.delete(fileRange(name)));
        await request(seg.put(rules.textToBytes(joined.files[name]), [name, 0]));
      }));
    }
    return joined.files;
  }

  // ---- writing ------------------------------------------------------------------------------

  function scheduleRetry() {
    if (retryTimer) return;
    retryTimer = setTimeout(() => {
      retryTimer = 0;
      flush();
    }, RETRY_MS);
  }

  // Stores every queued chunk; resolves when the queue has been written (or has failed), and
  // never rejects: chunks that fail stay queued for the retry.
  async function flush() {
    if (flushing) {
      await flushing;
      return flush();
    }
    if (!queue.length) return;
    const batch = queue.slice();
    flushing = (async () => {
      try {
        await locked(() => transact((tx) => applyChunks(tx, batch)));
      } catch (err) {
        flushing = null;
        writeFailed = rules.failureReason(err);
        stashed = stashUnsaved();
        report(`saving records failed (${writeFailed}; kept in ${stashed ? "the local stash" : "memory"}, ` +
          "will retry)", err);
        updateTrouble();
        scheduleRetry();
        return;
      }
      queue.splice(0, batch.length);
      flushing = null;
      writeFailed = "";
      if (!queue.length) dropStash(UNSAVED_STASH);
      updateTrouble();
      if (queue.length) await flush();
      else store.lastError = "";
    })();
    return flushing;
  }

  // The game wrote rows: store them.
  store.written = () => {
    capture();
    flush();
  };

  // ---- page hidden and shown ----------------------------------------------------------------

  function saveStash(id, chunks) {
    try {
      if (chunks.length) localStorage.setItem(STASH_PREFIX + id, JSON.stringify(chunks));
    } catch (e) {
      report("could not keep unsaved records while the page was hidden", e);
    }
  }

  function dropStash(id) {
    try {
      localStorage.removeItem(STASH_PREFIX + id);
    } catch (e) {}
  }

  // While the store cannot take them, the rows not stored wait in local storage too, under one
  // stash of this tab that each failure replaces: closing the tab or the browser then loses
  // nothing, and the next page that can store them does. True when they are there.
  function stashUnsaved() {
    if (!queue.length) return canStash();
    try {
      localStorage.setItem(STASH_PREFIX + UNSAVED_STASH, JSON.stringify(queue));
      return true;
    } catch (e) {
      return false;
    }
  }

  // Whether local storage takes a stash at all (before any row needs one).
  function canStash() {
    try {
      localStorage.setItem(PROBE_KEY, "1");
      localStorage.removeItem(PROBE_KEY);
      return true;
    } catch (e) {
      return false;
    }
  }

  // `persisted`: the page may be shown again. `preview` gives the session file's header and the
  // row the open session would get if it ended now (empty without one); `finish` ends the open
  // session for good. Both are the game's.
  store.hide = (persisted, sessionFile, preview, finish) => {
    if (hiddenStash) {
      dropStash(hiddenStash);
      hiddenStash = "";
    }
    const id = `${tab}-${++stashCount}`;
    const extra = [];
    if (persisted) {
      const claim = rules.claimChunk(sessionFile, preview(), id);
      if (claim) extra.push(claim);
      hiddenStash = id;
    } else {
      finish();
    }
    capture();
    saveStash(id, queue.concat(extra));
    flush();
  };

  // The page came back from the back-forward cache. Gives (through `done`) true when the row
  // left at hiding has been stored by another page meanwhile: the session has then ended.
  store.show = (done) => {
    const id = hiddenStash;
    hiddenStash = "";
    if (!id) {
      done(false);
      return;
    }
    store.paused = true;
    (async () => {
      let stored = false;
      try {
        stored = await locked(() => transact(async (tx) => {
          const ledger = await readLedger(tx);
          const taken = rules.withdraw(ledger, id);
          await request(tx.objectStore("meta").put(ledger, LEDGER_KEY));
          return taken;
        }));
      } catch (err) {
        report("could not check the records left at hiding", err);
      }
      dropStash(id);
      store.paused = false;
      done(stored);
    })();
  };

  // ---- start-up -----------------------------------------------------------------------------

  function takeStashes() {
    const keys = [];
    try {
      for (let i = 0; i < localStorage.length; i++) {
        const key = localStorage.key(i);
        if (key && key.startsWith(STASH_PREFIX)) keys.push(key);
      }
    } catch (e) {}
    const stashes = [];
    for (const key of keys) {
      let text = null;
      try {
        text = localStorage.getItem(key);
      } catch (e) {}
      const chunks = rules.parseStash(text);
      if (chunks) stashes.push({ key, chunks });
    }
    return stashes;
  }

  // Stores what earlier pages left behind and reads every stored file. Begun as soon as this
  // script runs, so that it overlaps the download and compilation of the program.
  async function load() {
    const stashes = takeStashes();
    const chunks = [].concat(...stashes.map((s) => s.chunks));
    const files = await locked(() => transact(async (tx) => {
      await applyChunks(tx, chunks);
      return readAllStored(tx, true);
    }));
    for (const s of stashes) dropStash(s.key.slice(STASH_PREFIX.length));
    return files;
  }
  const loading = load();

  // Puts the stored files into the game's log directory `dir`; `ready` once they are there. The
  // game need not wait: every row it writes is merged into the store whether or not the stored
  // files have arrived, so a file it has already written keeps its memory copy.
  store.start = (dir, onReady) => {
    store.dir = dir;
    const done = () => {
      if (store.ready) return;
      store.ready = true;
      if (onReady) onReady();
    };
    // A store that never answers must not keep the page's record buttons waiting; rows are still
    // merged into it whenever it does answer.
    setTimeout(() => {
      if (!store.ready) {
        report("stored records are slow to load", "going on without them");
        loadFailed = "passing";
        stashed = stashUnsaved();
        updateTrouble();
      }
      done();
    }, LOAD_TIMEOUT_MS);
    loading.then(
      (files) => {
        loadFailed = "";
        updateTrouble();
        for (const name of Object.keys(files)) {
          try {
            if (readMemory(name) === null) writeMemory(name, files[name]);
          } catch (e) {
            report(`could not load ${name}`, e);
          }
        }
        done();
      },
      (err) => {
        report("stored records could not be read; this page keeps its records in memory", err);
        loadFailed = rules.failureReason(err);
        stashed = stashUnsaved();
        updateTrouble();
        done();
      }
    );
  };

  // ---- reading for the page -----------------------------------------------------------------

  // Every record file as bytes, after storing what is queued: the stored files with this tab's
  // unstored rows after them. Without a store, the files in memory.
  store.readAll = async () => {
    capture();
    await flush();
    let files;
    try {
      const stored = await locked(() => transact((tx) => readAllStored(tx, false)));
      files = rules.withUnstored(stored, queue);
    } catch (e) {
      files = {};
      for (const name of recordFiles()) {
        const text = readMemory(name);
        if (text !== null) files[name] = text;
      }
    }
    const out = {};
    for (const name of Object.keys(files)) out[name] = rules.textToBytes(files[name]);
    return out;
  };

  // Makes the in-memory files hold every stored row, other tabs' included, so that what the game
  // reads from them is complete. Resolves when done.
  store.refresh = async () => {
    const files = await store.readAll();
    // A file the game wrote to while it was being read keeps its memory copy: its new rows
    // are stored at the next write.
    const before = queue.length;
    capture();
    const busy = new Set(queue.slice(before).map((chunk) => chunk.file));
    for (const name of Object.keys(files)) {
      if (!busy.has(name)) writeMemory(name, rules.bytesToText(files[name]));
    }
    if (queue.length > before) flush();
  };

  // A text the program makes: `name` is an exported function that gives a malloc'd UTF-8 text.
  // Null when this build has no such function or it gives nothing. The page reads the program's
  // settings with it too, as it cannot reach the runtime's own UTF8ToString.
  function programText(name) {
    const make = Module[name];
    if (typeof make !== "function") return null;
    const ptr = make();
    if (!ptr) return null;
    try {
      return UTF8ToString(ptr);
    } finally {
      Module["_free"](ptr);
    }
  }
  Module["programText"] = programText;

  // The progress report page, made by the game from every stored record.
  store.report = async () => {
    await store.refresh();
    const html = programText("_dual_task_progress_report");
    if (!html) throw new Error("the report could not be made");
    return html;
  };

  store.flush = () => {
    capture();
    return flush();
  };
  store.tab = tab;

  Module["recordStore"] = store;
})();
