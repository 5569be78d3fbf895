// The record store's rules without the browser: how a tab cuts what the game appends into chunks,
// which chunks a merge stores and what it writes, and what the ledger remembers so that nothing is
// stored twice. Plain values in and out: no IndexedDB, no page.
//
// One file for two readers. In the page it is a --pre-js script of the program, put before
// record_store.js, which uses `recordMerge`; Node's test runner loads it as a CommonJS module
// through the line at the end.
//
// emcc 3.1.6 passes this through its JavaScript optimiser, which silently drops destructuring
// declarations, cannot print `?.` or `??`, and at -Os drops "use strict": so here and in
// record_store.js there are no destructuring declarations, no `?.` or `??`, and nothing that
// works only in strict mode.
const recordMerge = (() => {
  "use strict";

  const LEDGER_LIMIT = 400; // remembered tabs and stash marks; older ones are dropped
  const COMPACT_AFTER = 48; // segments of one file before they are joined into one

  // ---- bytes as text: one character per byte, so rows keep their exact bytes ----------------

  function bytesToText(bytes) {
    let out = "";
    // In slices: fromCharCode takes its arguments on the stack.
    for (let i = 0; i < bytes.length; i += 8192) {
      out += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(bytes.length, i + 8192)));
    }
    return out;
  }

  function textToBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  // The first line of a file, its line end included.
  function firstLine(text) {
    const end = text.indexOf("\n");
    return end < 0 ? text : text.slice(0, end + 1);
  }

  // ---- one tab's chunks -----------------------------------------------------------------------

  // What a tab knows of the files it writes: per file, how many bytes of the in-memory file it
  // has looked at (`seen`) and how many row bytes it has cut into chunks so far (`sent`).
  function newTrack(tab) {
    return { tab, seen: {}, sent: {} };
  }

  // The rows appended to file `name` since the last look, as one chunk, or null when there are
  // none. A chunk carries the file's header, for a store that does not have the file yet, and
  // its place in the tab's own stream of rows for that file, which tells a repeat.
  function takeChunk(track, name, text) {
    const from = track.seen[name] || 0;
    track.seen[name] = text.length;
    // Shorter than before: replaced behind our back, so it is taken from here on.
    if (text.length <= from) return null;
    const header = firstLine(text);
    const rows = from === 0 ? text.slice(header.length) : text.slice(from);
    if (!rows) return null;
    const offset = track.sent[name] || 0;
    track.sent[name] = offset + rows.length;
    return { file: name, header, rows, tab: track.tab, offset };
  }

  // The row a page hidden into the back-forward cache leaves for its open session, from `text`
  // (the session file's header and that row); null without a row. `id` names the stash: the row
  // is stored once and only while the page has not withdrawn it.
  function claimChunk(file, text, id) {
    const header = firstLine(text);
    if (text.length <= header.length) return null;
    return { file, header, rows: text.slice(header.length), claim: id };
  }

  // The chunks a stash in local storage holds; [] for one that cannot be read, null for one
  // that is not a list (left where it is).
  function parseStash(text) {
    let chunks;
    try {
      chunks = JSON.parse(text) || [];
    } catch (e) {
      return [];
    }
    return Array.isArray(chunks) ? chunks : null;
  }

  // ---- the ledger -----------------------------------------------------------------------------
  // Kept beside the segments and changed in the same transaction. `streams`: per tab and file,
  // how far that tab's rows are stored. `stashes`: per stash id, "stored" once its row is in,
  // "withdrawn" once its page came back first.

  function ledgerFrom(value) {
    const ledger = value && typeof value === "object" ? value : {};
    ledger.streams = ledger.streams || {};
    ledger.stashes = ledger.stashes || {};
    return ledger;
  }

  // Moves `key` to the newest end of `map` and drops the oldest entries beyond `limit`.
  function remember(map, key, value, limit = LEDGER_LIMIT) {
    delete map[key];
    map[key] = value;
    const keys = Object.keys(map);
    for (let i = 0; i < keys.length - limit; i++) delete map[keys[i]];
  }

  // Whether `chunk` is still to be stored; if so the ledger takes it as stored.
  function admit(ledger, chunk) {
    if (chunk.claim) {
      if (ledger.stashes[chunk.claim]) return false; // stored already, or withdrawn
      remember(ledger.stashes, chunk.claim, "stored");
      return true;
    }
    const stream = `${chunk.tab}/${chunk.file}`;
    const end = chunk.offset + chunk.rows.length;
    if (end <= (ledger.streams[stream] || 0)) return false;
    remember(ledger.streams, stream, end);
    return true;
  }

  // The page of stash `id` came back: its row must not be stored from now on. Gives true when
  // it was stored already, and the page's session has ended with it.
  function withdraw(ledger, id) {
    const stored = ledger.stashes[id] === "stored";
    if (!stored) remember(ledger.stashes, id, "withdrawn");
    return stored;
  }

  // ---- merging into the stored files ----------------------------------------------------------
  // A stored file is a run of segments keyed [file name, number], joined in number order; the
  // first one starts with the header.

  // The segments a merge of `chunks` appends, in order, marking them in `ledger`. `last` gives
  // for each file the number of its last segment, -1 or missing for none; it is moved on.
  function merge(ledger, chunks, last) {
    const puts = [];
    for (const chunk of chunks) {
      if (!admit(ledger, chunk)) continue;
      const n = (typeof last[chunk.file] === "number" ? last[chunk.file] : -1) + 1;
      last[chunk.file] = n;
      puts.push({ file: chunk.file, n, text: n === 0 ? chunk.header + chunk.rows : chunk.rows });
    }
    return puts;
  }

  // Every file from its segments, given as keys [file, number] in key order and their texts;
  // with each file's number of segments.
  function joinSegments(keys, texts) {
    const files = {};
    const counts = {};
    keys.forEach((key, i) => {
      const name = key[0];
      files[name] = (files[name] || "") + texts[i];
      counts[name] = (counts[name] || 0) + 1;
    });
    return { files, counts };
  }

  // The files with so many segments that they are to be joined into one.
  function compactable(counts) {
    return Object.keys(counts).filter((name) => counts[name] >= COMPACT_AFTER);
  }

  // The stored files with the chunks not stored yet after them, as this tab reads its records.
  function withUnstored(files, chunks) {
    const out = Object.assign({}, files);
    for (const chunk of chunks) out[chunk.file] = (out[chunk.file] || chunk.header) + chunk.rows;
    return out;
  }

  // ---- when the browser does not keep the records ---------------------------------------------

  // Why a read or write of the store failed: "full" when the browser's quota for the site is used
  // up, "blocked" when the database cannot be opened at all (the browser's settings refuse the
  // site storage; `err.opening`, set where the store opens it), else "passing": one try failed
  // and a later one may get through.
  function failureReason(err) {
    const name = err && err.name ? String(err.name) : "";
    if (name === "QuotaExceededError" || /quota/i.test(name)) return "full";
    if (err && err.opening) return "blocked";
    return "passing";
  }

  const SEVERITY = { passing: 1, full: 2, blocked: 3 };

  // What the page tells: null while the store keeps the records; else the graver of the reasons
  // the start-up read (`loadFailed`) and the last write (`writeFailed`) failed with ("" for
  // none), and where the rows not stored are kept: "stash" (local storage as well as this tab's
  // memory) or "memory" (this tab's memory alone).
  function troubleFrom(loadFailed, writeFailed, stashed) {
    const reasons = [loadFailed, writeFailed].filter((r) => SEVERITY[r]);
    if (!reasons.length) return null;
    reasons.sort((a, b) => SEVERITY[b] - SEVERITY[a]);
    return { reason: reasons[0], kept: stashed ? "stash" : "memory" };
  }

  function sameTrouble(a, b) {
    if (!a || !b) return !a && !b;
    return a.reason === b.reason && a.kept === b.kept;
  }

  return {
    LEDGER_LIMIT, COMPACT_AFTER, bytesToText, textToBytes, firstLine, newTrack, takeChunk,
    claimChunk, parseStash, ledgerFrom, remember, withdraw, merge, joinSegments, compactable,
    withUnstored, failureReason, troubleFrom, sameTrouble,
  };
})();

if (typeof module === "object" && module && module.exports) module.exports = recordMerge;
