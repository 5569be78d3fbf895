// Unit tests of the record store's rules (page/record_merge.js) under Node's own test
// runner: node --test tests/web/*.test.mjs
//
// IndexedDB is stood in for by FakeStore, which does what record_store.js does around the rules:
// each merge reads the ledger and the files' last segment numbers, writes what the rules give and
// puts the ledger back, structured-cloned as IndexedDB keeps it. Every test runs on the file as
// written and, where emscripten is installed, on the file as emcc's optimiser prints it into the
// program (it drops destructuring declarations, for one).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const SOURCE = fileURLToPath(new URL('../../page/record_merge.js', import.meta.url));
const FILE = 'sessions.csv';
const HEADER = 'game,status,score\r\n';

// The module as the program gets it: record_merge.js through emcc's JavaScript optimiser with
// the passes of an -Os link. Null without emscripten.
function optimised() {
  let root;
  try {
    root = execFileSync('em-config', ['EMSCRIPTEN_ROOT'], { encoding: 'utf8' }).trim();
  } catch {
    return null;
  }
  // Debian's emscripten finds acorn there; Debian's node does not look there by itself.
  const nodePath = [process.env.NODE_PATH, '/usr/share/nodejs'].filter(Boolean).join(path.delimiter);
  const text = execFileSync(process.execPath,
    [path.join(root, 'tools', 'acorn-optimizer.js'), SOURCE, 'AJSDCE', 'minifyWhitespace'],
    { encoding: 'utf8', env: { ...process.env, NODE_PATH: nodePath } });
  const module = { exports: {} };
  vm.runInThisContext(`(function (module) {\n${text}\n})`, { filename: 'record_merge.optimised.js' })(module);
  return module.exports;
}

const variants = [['as written', createRequire(import.meta.url)(SOURCE)]];
const printed = optimised();
if (printed) variants.push(['as emcc prints it', printed]);
else test('record_merge.js as emcc prints it', { skip: 'emscripten is not installed' }, () => {});

for (const [variant, M] of variants) {
  describe(`record_merge.js ${variant}`, () => {
    const keyOrder = (a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : a[1] - b[1]);

    class FakeStore {
      constructor() {
        this.segments = new Map(); // JSON of [file, number] -> text
        this.stored = undefined; // the ledger as last committed
      }

      keys() {
        return [...this.segments.keys()].map((k) => JSON.parse(k)).sort(keyOrder);
      }

      transact(body) {
        const ledger = M.ledgerFrom(structuredClone(this.stored));
        const result = body(ledger);
        this.stored = structuredClone(ledger);
        return result;
      }

      merge(chunks) {
        this.transact((ledger) => {
          const last = {};
          for (const c of chunks) {
            last[c.file] = Math.max(-1, ...this.keys().filter((k) => k[0] === c.file).map((k) => k[1]));
          }
          for (const put of M.merge(ledger, chunks, last)) {
            this.segments.set(JSON.stringify([put.file, put.n]), put.text);
          }
        });
      }

      withdraw(id) {
        return this.transact((ledger) => M.withdraw(ledger, id));
      }

      joined() {
        const keys = this.keys();
        return M.joinSegments(keys, keys.map((k) => this.segments.get(JSON.stringify(k))));
      }

      files() {
        return this.joined().files;
      }

      compact() {
        const joined = this.joined();
        for (const name of M.compactable(joined.counts)) {
          for (const k of this.keys()) if (k[0] === name) this.segments.delete(JSON.stringify(k));
          this.segments.set(JSON.stringify([name, 0]), joined.files[name]);
        }
      }
    }

    // One tab of the game: its in-memory file grows by whole rows, and each look takes what is new.
    function gameTab(id, header = HEADER) {
      const track = M.newTrack(id);
      let text = '';
      return {
        write(...rows) {
          text = (text || header) + rows.join('');
        },
        take() {
          return M.takeChunk(track, FILE, text);
        },
      };
    }

    const row = (name) => `velmora,${name},1\r\n`;
    const rowsOf = (file) => file.slice(HEADER.length);

    test('rows of two tabs are stored each exactly once, in the order they first reach the store', () => {
      const a = gameTab('a');
      const b = gameTab('b');
      a.write(row('a1'));
      const a1 = a.take();
      b.write(row('b1'));
      const b1 = b.take();
      a.write(row('a2'), row('a3'));
      const a2 = a.take();
      b.write(row('b2'));
      const b2 = b.take();
      // Each batch is one merge; a chunk comes again from the tab's retry or from what it left
      // in local storage when it was hidden (read back as the next page reads it).
      const stash = (...chunks) => M.parseStash(JSON.stringify(chunks));
      const cases = [
        { batches: [[a1], [b1], [a2], [b2]], rows: ['a1', 'b1', 'a2', 'a3', 'b2'] },
        { batches: [[a1, b1], [b1, a1], [a2, b2, a2], stash(a1, a2, b2)], rows: ['a1', 'b1', 'a2', 'a3', 'b2'] },
        { batches: [[b1], stash(a1, a2), [a1], [b1, b2], [a2]], rows: ['b1', 'a1', 'a2', 'a3', 'b2'] },
        { batches: [[b1, b2], [a1, a2], [b1, b2, a1, a2]], rows: ['b1', 'b2', 'a1', 'a2', 'a3'] },
      ];
      for (const c of cases) {
        const store = new FakeStore();
        for (const batch of c.batches) store.merge(batch);
        assert.equal(store.files()[FILE], HEADER + c.rows.map(row).join(''), JSON.stringify(c.batches));
      }
    });

    test("a file's header is the first segment's; later segments add rows only", () => {
      const a = gameTab('a', 'old,header\r\n');
      const b = gameTab('b');
      a.write(row('a1'));
      b.write(row('b1'));
      b.write(row('b2'));
      const store = new FakeStore();
      store.merge([b.take()]); // b's first chunk carries b1 and b2
      store.merge([a.take()]);
      b.write(row('b3'));
      store.merge([b.take()]);
      assert.equal(store.files()[FILE], HEADER + ['b1', 'b2', 'a1', 'b3'].map(row).join(''));
      assert.deepEqual(store.keys(), [[FILE, 0], [FILE, 1], [FILE, 2]]);
      assert.equal(store.segments.get(JSON.stringify([FILE, 0])), HEADER + row('b1') + row('b2'));
    });

    test("a tab cuts chunks from its file's growth, numbered on across a replaced file", () => {
      const track = M.newTrack('t');
      const H = 'h\n';
      const steps = [
        { text: '', chunk: null },
        { text: H, chunk: null },
        { text: `${H}r1\n`, chunk: { rows: 'r1\n', offset: 0 } },
        { text: `${H}r1\nr2\nr3\n`, chunk: { rows: 'r2\nr3\n', offset: 3 } },
        { text: `${H}r1\nr2\nr3\n`, chunk: null },
        { text: H, chunk: null }, // replaced: taken from here on
        { text: `${H}r4\n`, chunk: { rows: 'r4\n', offset: 9 } },
      ];
      for (const s of steps) {
        const want = s.chunk && { file: FILE, header: H, rows: s.chunk.rows, tab: 't', offset: s.chunk.offset };
        assert.deepEqual(M.takeChunk(track, FILE, s.text), want, JSON.stringify(s.text));
      }
    });

    test('the row a hidden page leaves is stored once, and never once the page withdrew it', () => {
      const session = `${HEADER}${row('open')}`;
      assert.equal(M.claimChunk(FILE, HEADER, 'x'), null, 'a page without an open session leaves no row');
      const claim = M.claimChunk(FILE, session, 'tab-1');
      assert.deepEqual(claim, { file: FILE, header: HEADER, rows: row('open'), claim: 'tab-1' });
      const left = () => M.parseStash(JSON.stringify([claim]));

      // The page comes back before any other page loads: its row is withdrawn for good.
      const back = new FakeStore();
      assert.equal(back.withdraw('tab-1'), false);
      back.merge(left());
      assert.equal(back.files()[FILE], undefined);

      // Another page loads first and stores the row; the page, back at last, learns its session
      // has ended with it, and further copies of the stash add nothing.
      const taken = new FakeStore();
      taken.merge(left());
      assert.equal(taken.withdraw('tab-1'), true);
      taken.merge(left());
      taken.merge(left());
      assert.equal(taken.files()[FILE], session);
      assert.equal(taken.withdraw('tab-1'), true);
    });

    test('a stash that cannot be read is dropped empty; one that is not a list is left alone', () => {
      for (const [text, want] of [['{"file"', []], ['null', []], [null, []], ['[]', []], ['{"a":1}', null], ['7', null]]) {
        assert.deepEqual(M.parseStash(text), want, String(text));
      }
    });

    test('the ledger stays bounded, forgetting the longest unused entries first', () => {
      const map = {};
      for (const k of ['a', 'b', 'c']) M.remember(map, k, 1, 3);
      M.remember(map, 'a', 2, 3); // used again: newest now
      M.remember(map, 'd', 1, 3);
      assert.deepEqual(Object.entries(map), [['c', 1], ['a', 2], ['d', 1]]);

      // Through merges and the ledger's round trips through storage: LEDGER_LIMIT + 1 tabs each
      // store a row, the first tab writing again before the last one.
      const store = new FakeStore();
      const tabs = Array.from({ length: M.LEDGER_LIMIT + 1 }, (_, i) => gameTab(`t${i}`));
      const last = [];
      tabs.forEach((t, i) => {
        if (i === tabs.length - 1) {
          tabs[0].write(row('again'));
          last[0] = tabs[0].take();
          store.merge([last[0]]);
        }
        t.write(row(`t${i}`));
        last[i] = t.take();
        store.merge([last[i]]);
      });
      const streams = Object.keys(store.stored.streams);
      assert.equal(streams.length, M.LEDGER_LIMIT);
      assert.equal(streams.includes(`t1/${FILE}`), false, 'the longest unused tab is still remembered');
      assert.equal(streams.includes(`t0/${FILE}`), true, 'a tab that wrote again was forgotten');
      const before = store.files()[FILE];
      store.merge([last[0], last[2], last[M.LEDGER_LIMIT]]);
      assert.equal(store.files()[FILE], before, 'a remembered tab\'s chunk was stored twice');
    });

    test('many segments are joined into one, and merging goes on after it unchanged', () => {
      const a = gameTab('a');
      const chunks = [];
      const store = new FakeStore();
      for (let i = 0; i < M.COMPACT_AFTER; i++) {
        a.write(row(`r${i}`));
        chunks.push(a.take());
        store.merge([chunks[i]]);
      }
      assert.deepEqual(M.compactable({ [FILE]: M.COMPACT_AFTER - 1, other: M.COMPACT_AFTER }), ['other']);
      const before = store.files()[FILE];
      store.compact();
      assert.deepEqual(store.keys(), [[FILE, 0]]);
      assert.equal(store.files()[FILE], before);
      a.write(row('next'));
      store.merge([...chunks, a.take()]);
      assert.deepEqual(store.keys(), [[FILE, 0], [FILE, 1]]);
      assert.equal(store.files()[FILE], before + row('next'));
    });

    test("a tab reads the stored files with its unstored rows after them", () => {
      const stored = { [FILE]: HEADER + row('s1'), 'other.csv': 'o\n1\n' };
      const a = gameTab('a');
      a.write(row('a1'));
      const queue = [a.take(), { file: 'new.csv', header: 'n\n', rows: '2\n', tab: 'a', offset: 0 }];
      assert.deepEqual(M.withUnstored(stored, queue), {
        [FILE]: HEADER + row('s1') + row('a1'),
        'other.csv': 'o\n1\n',
        'new.csv': 'n\n2\n',
      });
    });

    test('bytes become text and back unchanged, one character per byte', () => {
      const bytes = new TextEncoder().encode(`키르담,중단,3\r\n${'가'.repeat(9000)}\r\n`);
      assert.ok(bytes.length > 2 * 8192);
      const text = M.bytesToText(bytes);
      assert.equal(text.length, bytes.length);
      assert.deepEqual(M.textToBytes(text), bytes);
    });

    test('a failure is told by its true reason: a refused store, a full one, or one try that failed', () => {
      const cases = [
        // what, the error as the store meets it, reason
        ['the quota used up while writing', new DOMException('no room', 'QuotaExceededError'), 'full'],
        ['the quota used up while opening', { opening: true, name: 'QuotaExceededError' }, 'full'],
        ['a refused open (a browser blocking site data)', { opening: true, name: 'UnknownError' }, 'blocked'],
        ['a refused open with no name', { opening: true, name: '' }, 'blocked'],
        ['a security error while opening', { opening: true, name: 'SecurityError' }, 'blocked'],
        ['a write that failed once', new DOMException('lost', 'UnknownError'), 'passing'],
        ['an aborted transaction', new Error('transaction aborted'), 'passing'],
        ['another tab holding an older layout', new Error('database blocked'), 'passing'],
        ['nothing to go by', undefined, 'passing'],
      ];
      for (const [what, err, reason] of cases) assert.equal(M.failureReason(err), reason, what);
    });

    test('the trouble told is the graver of the start-up read and the last write, with where rows are', () => {
      const cases = [
        // start-up read, last write, stashed, trouble
        ['', '', false, null],
        ['', '', true, null],
        ['blocked', '', false, { reason: 'blocked', kept: 'memory' }],
        ['', 'passing', true, { reason: 'passing', kept: 'stash' }],
        ['passing', 'full', false, { reason: 'full', kept: 'memory' }],
        ['full', 'passing', true, { reason: 'full', kept: 'stash' }],
        ['blocked', 'full', true, { reason: 'blocked', kept: 'stash' }],
        ['', 'nonsense', false, null],
      ];
      for (const [load, write, stashed, trouble] of cases) {
        assert.deepEqual(M.troubleFrom(load, write, stashed), trouble, `${load}/${write}/${stashed}`);
      }
      assert.ok(M.sameTrouble(null, null));
      assert.ok(M.sameTrouble({ reason: 'full', kept: 'stash' }, { reason: 'full', kept: 'stash' }));
      assert.ok(!M.sameTrouble({ reason: 'full', kept: 'stash' }, { reason: 'full', kept: 'memory' }));
      assert.ok(!M.sameTrouble({ reason: 'full', kept: 'stash' }, null));
    });
  });
}
