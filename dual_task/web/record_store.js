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
// Files are stored as segments keyed [file name, number]; a file is the concatenation of its
// segments in order, the first holding the header.
(function () {
  "use strict";

  var DB_NAME = "dual-task-records";
  var LOCK_NAME = "dual-task-records";
  var STASH_PREFIX = "dualTaskStash:";
  var LEDGER_KEY = "ledger";
  var LEDGER_LIMIT = 400; // remembered tabs and stash marks; older ones are dropped
  var COMPACT_AFTER = 48; // segments of one file before they are joined into one
  var RETRY_MS = 2000;
  var LOAD_TIMEOUT_MS = 5000;

  var store = {
    dir: "",
    ready: false,
    paused: false, // the game waits while a restored page settles its session
    lastError: "",
  };

  var tab = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2, 10);
  var stashCount = 0;
  var known = {}; // file name -> bytes of the in-memory file already taken as chunks
  var appended = {}; // file name -> bytes this tab has appended to that file
  var queue = []; // chunks not yet stored, in order
  var flushing = null;
  var retryTimer = 0;
  var hiddenStash = ""; // stash id left by a hide into the back-forward cache
  var dbPromise = null;

  // ---- bytes as text: one character per byte, so rows keep their exact bytes ----------------

  function bytesToText(bytes) {
    var out = "";
    for (var i = 0; i < bytes.length; i += 8192) {
      out += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(bytes.length, i + 8192)));
    }
    return out;
  }

  function textToBytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  // The first line of a file, its line end included.
  function firstLine(text) {
    var end = text.indexOf("\n");
    return end < 0 ? text : text.slice(0, end + 1);
  }

  function report(what, err) {
    store.lastError = what + ": " + (err && err.message ? err.message : String(err));
    try {
      console.error("record store: " + store.lastError);
    } catch (e) {}
  }

  // ---- the in-memory files ------------------------------------------------------------------

  function recordFiles() {
    var names = [];
    try {
      FS.readdir(store.dir).forEach(function (name) {
        if (/\.csv$/.test(name)) names.push(name);
      });
    } catch (e) {}
    return names;
  }

  function readMemory(name) {
    try {
      return bytesToText(FS.readFile(store.dir + "/" + name));
    } catch (e) {
      return null;
    }
  }

  function writeMemory(name, text) {
    try {
      FS.mkdir(store.dir);
    } catch (e) {}
    FS.writeFile(store.dir + "/" + name, textToBytes(text));
    known[name] = text.length;
  }

  // Takes what the game has appended since the last look as chunks, one per file.
  function capture() {
    recordFiles().forEach(function (name) {
      var text = readMemory(name);
      if (text === null) return;
      var from = known[name] || 0;
      if (text.length < from) {
        known[name] = text.length; // replaced behind our back: start from here
        return;
      }
      if (text.length === from) return;
      var header = firstLine(text);
      var rows = from === 0 ? text.slice(header.length) : text.slice(from);
      known[name] = text.length;
      if (!rows) return;
      var offset = appended[name] || 0;
      appended[name] = offset + rows.length;
      queue.push({ file: name, header: header, rows: rows, tab: tab, offset: offset });
    });
  }

  // ---- IndexedDB ----------------------------------------------------------------------------

  function request(req) {
    return new Promise(function (resolve, reject) {
      req.onsuccess = function () {
        resolve(req.result);
      };
      req.onerror = function () {
        reject(req.error);
      };
    });
  }

  function openDb() {
    if (dbPromise) return dbPromise;
    dbPromise = new Promise(function (resolve, reject) {
      if (typeof indexedDB === "undefined") {
        reject(new Error("no IndexedDB"));
        return;
      }
      var req = indexedDB.open(DB_NAME, 1);
      req.onupgradeneeded = function () {
        var db = req.result;
        if (!db.objectStoreNames.contains("segments")) db.createObjectStore("segments");
        if (!db.objectStoreNames.contains("meta")) db.createObjectStore("meta");
      };
      req.onsuccess = function () {
        var db = req.result;
        // Another tab with a newer layout asks for the database: let it have it.
        db.onversionchange = function () {
          db.close();
          dbPromise = null;
        };
        resolve(db);
      };
      req.onerror = function () {
        reject(req.error);
      };
      req.onblocked = function () {
        reject(new Error("database blocked"));
      };
    });
    dbPromise.catch(function () {
      dbPromise = null;
    });
    return dbPromise;
  }

  // Runs `body(tx)` in one read-write transaction; resolves with its result once committed.
  function transact(body) {
    return openDb().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction(["segments", "meta"], "readwrite");
        var result;
        tx.oncomplete = function () {
          resolve(result);
        };
        tx.onerror = function () {
          reject(tx.error);
        };
        tx.onabort = function () {
          reject(tx.error || new Error("transaction aborted"));
        };
        body(tx).then(
          function (value) {
            result = value;
          },
          function (err) {
            try {
              tx.abort();
            } catch (e) {}
            reject(err);
          }
        );
      });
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

  function readLedger(tx) {
    return request(tx.objectStore("meta").get(LEDGER_KEY)).then(function (ledger) {
      ledger = ledger && typeof ledger === "object" ? ledger : {};
      ledger.streams = ledger.streams || {};
      ledger.stashes = ledger.stashes || {};
      return ledger;
    });
  }

  // Moves `key` to the newest end of `map` and drops the oldest entries beyond the limit.
  function remember(map, key, value) {
    delete map[key];
    map[key] = value;
    var keys = Object.keys(map);
    for (var i = 0; i < keys.length - LEDGER_LIMIT; i++) delete map[keys[i]];
  }

  // The number of the last segment of a file, or -1.
  function lastSegment(tx, name) {
    var seg = tx.objectStore("segments");
    return request(seg.openKeyCursor(fileRange(name), "prev")).then(function (cursor) {
      return cursor ? cursor.key[1] : -1;
    });
  }

  // Appends the chunks that the store does not hold yet; gives the claimed stash ids.
  function applyChunks(tx, chunks) {
    return readLedger(tx).then(function (ledger) {
      var seg = tx.objectStore("segments");
      var claimed = [];
      var step = Promise.resolve();
      chunks.forEach(function (chunk) {
        step = step.then(function () {
          if (chunk.claim) {
            // A row left by a hidden page: stored unless the page came back and withdrew it.
            if (ledger.stashes[chunk.claim]) return;
            remember(ledger.stashes, chunk.claim, "stored");
            claimed.push(chunk.claim);
          } else {
            var stream = chunk.tab + "/" + chunk.file;
            var done = ledger.streams[stream] || 0;
            if (chunk.offset + chunk.rows.length <= done) return; // already stored
            remember(ledger.streams, stream, chunk.offset + chunk.rows.length);
          }
          return lastSegment(tx, chunk.file).then(function (last) {
            var text = last < 0 ? chunk.header + chunk.rows : chunk.rows;
            return request(seg.put(textToBytes(text), [chunk.file, last + 1]));
          });
        });
      });
      return step.then(function () {
        return request(tx.objectStore("meta").put(ledger, LEDGER_KEY)).then(function () {
          return claimed;
        });
      });
    });
  }

  // Every stored file as text, joining a file's segments into one when there are many.
  function readAllStored(tx, compact) {
    var seg = tx.objectStore("segments");
    return Promise.all([request(seg.getAllKeys()), request(seg.getAll())]).then(function (both) {
      var keys = both[0];
      var values = both[1];
      var files = {};
      var counts = {};
      for (var i = 0; i < keys.length; i++) {
        var name = keys[i][0];
        files[name] = (files[name] || "") + bytesToText(new Uint8Array(values[i]));
        counts[name] = (counts[name] || 0) + 1;
      }
      var writes = [];
      if (compact) {
        Object.keys(counts).forEach(function (name) {
          if (counts[name] < COMPACT_AFTER) return;
          writes.push(
            request(seg.delete(fileRange(name))).then(function () {
              return request(seg.put(textToBytes(files[name]), [name, 0]));
            })
          );
        });
      }
      return Promise.all(writes).then(function () {
        return files;
      });
    });
  }

  // ---- writing ------------------------------------------------------------------------------

  function scheduleRetry() {
    if (retryTimer) return;
    retryTimer = setTimeout(function () {
      retryTimer = 0;
      flush();
    }, RETRY_MS);
  }

  // Stores every queued chunk; resolves when the queue has been written (or has failed).
  function flush() {
    if (flushing) return flushing.then(flush);
    if (!queue.length) return Promise.resolve();
    var batch = queue.slice();
    flushing = locked(function () {
      return transact(function (tx) {
        return applyChunks(tx, batch);
      });
    }).then(
      function () {
        queue.splice(0, batch.length);
        flushing = null;
        if (!queue.length) store.lastError = "";
        if (queue.length) return flush();
      },
      function (err) {
        flushing = null;
        report("saving records failed (kept in memory, will retry)", err);
        scheduleRetry();
      }
    );
    return flushing;
  }

  // The game wrote rows: store them.
  store.written = function () {
    capture();
    flush();
  };

  // ---- page hidden and shown ----------------------------------------------------------------

  function saveStash(id, chunks) {
    try {
      if (!chunks.length) return true;
      localStorage.setItem(STASH_PREFIX + id, JSON.stringify(chunks));
      return true;
    } catch (e) {
      report("could not keep unsaved records while the page was hidden", e);
      return false;
    }
  }

  function dropStash(id) {
    try {
      localStorage.removeItem(STASH_PREFIX + id);
    } catch (e) {}
  }

  // `persisted`: the page may be shown again. `preview` gives the session file's header and the
  // row the open session would get if it ended now (empty without one); `finish` ends the open
  // session for good. Both are the game's.
  store.hide = function (persisted, sessionFile, preview, finish) {
    if (hiddenStash) {
      dropStash(hiddenStash);
      hiddenStash = "";
    }
    var id = tab + "-" + ++stashCount;
    var extra = [];
    if (persisted) {
      var text = preview();
      var header = firstLine(text);
      if (text.length > header.length) {
        extra.push({ file: sessionFile, header: header, rows: text.slice(header.length), claim: id });
      }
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
  store.show = function (done) {
    var id = hiddenStash;
    hiddenStash = "";
    if (!id) {
      done(false);
      return;
    }
    store.paused = true;
    var finish = function (stored) {
      dropStash(id);
      store.paused = false;
      done(stored);
    };
    locked(function () {
      return transact(function (tx) {
        return readLedger(tx).then(function (ledger) {
          var stored = ledger.stashes[id] === "stored";
          if (!stored) remember(ledger.stashes, id, "withdrawn");
          return request(tx.objectStore("meta").put(ledger, LEDGER_KEY)).then(function () {
            return stored;
          });
        });
      });
    }).then(finish, function (err) {
      report("could not check the records left at hiding", err);
      finish(false);
    });
  };

  // ---- start-up -----------------------------------------------------------------------------

  function takeStashes() {
    var stashes = [];
    try {
      for (var i = 0; i < localStorage.length; i++) {
        var key = localStorage.key(i);
        if (key && key.indexOf(STASH_PREFIX) === 0) stashes.push(key);
      }
    } catch (e) {}
    return stashes
      .map(function (key) {
        try {
          return { key: key, chunks: JSON.parse(localStorage.getItem(key)) || [] };
        } catch (e) {
          return { key: key, chunks: [] };
        }
      })
      .filter(function (s) {
        return Array.isArray(s.chunks);
      });
  }

  // Stores what earlier pages left behind and reads every stored file. Begun as soon as this
  // script runs, so that it overlaps the download and compilation of the program.
  function load() {
    var stashes = takeStashes();
    var chunks = [];
    stashes.forEach(function (s) {
      chunks = chunks.concat(s.chunks);
    });
    return locked(function () {
      return transact(function (tx) {
        return applyChunks(tx, chunks).then(function () {
          return readAllStored(tx, true);
        });
      });
    }).then(function (files) {
      stashes.forEach(function (s) {
        dropStash(s.key.slice(STASH_PREFIX.length));
      });
      return files;
    });
  }
  var loading = load();

  // Puts the stored files into the game's log directory `dir`; `ready` once they are there. The
  // game need not wait: every row it writes is merged into the store whether or not the stored
  // files have arrived, so a file it has already written keeps its memory copy.
  store.start = function (dir, onReady) {
    store.dir = dir;
    var done = function () {
      if (store.ready) return;
      store.ready = true;
      if (onReady) onReady();
    };
    // A store that never answers must not keep the page's record buttons waiting; rows are still
    // merged into it whenever it does answer.
    setTimeout(function () {
      if (!store.ready) report("stored records are slow to load", "going on without them");
      done();
    }, LOAD_TIMEOUT_MS);
    loading.then(
      function (files) {
        Object.keys(files).forEach(function (name) {
          try {
            if (readMemory(name) === null) writeMemory(name, files[name]);
          } catch (e) {
            report("could not load " + name, e);
          }
        });
        done();
      },
      function (err) {
        report("stored records could not be read; this page keeps its records in memory", err);
        done();
      }
    );
  };

  // ---- reading for the page -----------------------------------------------------------------

  // Every record file as bytes, after storing what is queued: the stored files with this tab's
  // unstored rows after them. Without a store, the files in memory.
  store.readAll = function () {
    capture();
    return flush()
      .then(function () {
        return locked(function () {
          return transact(function (tx) {
            return readAllStored(tx, false);
          });
        });
      })
      .then(
        function (files) {
          queue.forEach(function (chunk) {
            var have = files[chunk.file] || "";
            files[chunk.file] = (have ? have : chunk.header) + chunk.rows;
          });
          return files;
        },
        function () {
          var files = {};
          recordFiles().forEach(function (name) {
            var text = readMemory(name);
            if (text !== null) files[name] = text;
          });
          return files;
        }
      )
      .then(function (files) {
        var out = {};
        Object.keys(files).forEach(function (name) {
          out[name] = textToBytes(files[name]);
        });
        return out;
      });
  };

  // Makes the in-memory files hold every stored row, other tabs' included, so that what the game
  // reads from them is complete. Resolves when done.
  store.refresh = function () {
    return store.readAll().then(function (files) {
      // A file the game wrote to while it was being read keeps its memory copy: its new rows
      // are stored at the next write.
      var before = queue.length;
      capture();
      var busy = {};
      queue.slice(before).forEach(function (chunk) {
        busy[chunk.file] = true;
      });
      Object.keys(files).forEach(function (name) {
        if (!busy[name]) writeMemory(name, bytesToText(files[name]));
      });
      if (queue.length > before) flush();
    });
  };

  // The progress report page, made by the game from every stored record.
  store.report = function () {
    return store.refresh().then(function () {
      var make = Module["_dual_task_progress_report"];
      if (typeof make !== "function") throw new Error("no report in this build");
      var ptr = make();
      if (!ptr) throw new Error("the report could not be made");
      var html = UTF8ToString(ptr);
      Module["_free"](ptr);
      if (!html) throw new Error("the report could not be made");
      return html;
    });
  };

  store.flush = function () {
    capture();
    return flush();
  };
  store.tab = tab;

  Module["recordStore"] = store;
})();
