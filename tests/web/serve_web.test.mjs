// scripts/serve_web.py's choice of what to send for each Accept-Encoding: the brotli copy where
// brotli is allowed, the gzip copy where only gzip is, the file itself otherwise, each with the
// headers that describe those bytes. Runs the real server on a small site of its own.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const SERVER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../scripts/serve_web.py');
const PY = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';

// Bytes that compress, and that no compressed copy could pass for when sent undecoded.
const text = (seed) => Array.from({ length: 400 }, (_, i) => `${seed} line ${i} ${'가나다'.repeat(i % 7)}\n`).join('');
const FILES = {
  'index.html': { body: `<!doctype html><title>t</title>${text('page')}`, copies: ['.br', '.gz'] },
  'app.0123abcd.wasm': { body: Buffer.concat([Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]), Buffer.from(text('wasm'))]), copies: ['.br', '.gz'] },
  'old.0123abcd.js': { body: text('gzip only'), copies: ['.gz'] },
  'icon.png': { body: Buffer.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]), copies: [] },
};
const compress = { '.br': (b) => zlib.brotliCompressSync(b), '.gz': (b) => zlib.gzipSync(b, { level: 9 }) };
const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };

let site;
let server;
let port;

function request(method, name, acceptEncoding) {
  const headers = acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding };
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: `/${name}`, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

describe('serve_web.py content encoding', () => {
  before(async () => {
    site = fs.mkdtempSync(path.join(os.tmpdir(), 'dual-task-serve-'));
    for (const [name, { body, copies }] of Object.entries(FILES)) {
      const bytes = Buffer.from(body);
      fs.writeFileSync(path.join(site, name), bytes);
      for (const suffix of copies) fs.writeFileSync(path.join(site, name + suffix), compress[suffix](bytes));
    }
    server = spawn(PY, ['-u', SERVER, '--port', '0', site], { stdio: ['ignore', 'pipe', 'pipe'] });
    port = await new Promise((resolve, reject) => {
      let out = '';
      server.stdout.on('data', (d) => {
        out += d;
        const m = /127\.0\.0\.1:(\d+)\//.exec(out);
        if (m) resolve(Number(m[1]));
      });
      server.on('exit', (code) => reject(new Error(`serve_web.py ended (${code}): ${out}`)));
    });
  });

  after(() => {
    server?.kill();
    if (site) fs.rmSync(site, { recursive: true, force: true });
  });

  // name, Accept-Encoding (undefined: no header), the coding sent (undefined: the file itself)
  const cases = [
    ['index.html', 'gzip, deflate, br, zstd', 'br'],
    ['index.html', 'br', 'br'],
    ['index.html', 'gzip', 'gzip'],
    ['index.html', 'x-gzip', 'gzip'],
    ['index.html', undefined, undefined],
    ['index.html', '', undefined],
    ['index.html', 'identity', undefined],
    ['index.html', 'deflate, zstd', undefined],
    ['app.0123abcd.wasm', 'gzip, deflate, br', 'br'],
    ['app.0123abcd.wasm', 'br;q=0, gzip', 'gzip'],
    ['app.0123abcd.wasm', 'gzip;q=0, br;q=0.5', 'br'],
    ['app.0123abcd.wasm', 'br;q=0, gzip;q=0', undefined],
    ['app.0123abcd.wasm', '*', 'br'],
    ['app.0123abcd.wasm', 'br;q=0, *', 'gzip'],
    ['app.0123abcd.wasm', '*;q=0', undefined],
    ['app.0123abcd.wasm', 'BR;Q=1, GZIP', 'br'],
    // A file that has only a gzip copy: gzip for a browser that takes both, never a missing br.
    ['old.0123abcd.js', 'gzip, deflate, br', 'gzip'],
    ['old.0123abcd.js', 'br', undefined],
    // A file without copies is sent as it is, and nothing varies.
    ['icon.png', 'gzip, deflate, br', undefined],
  ];

  test('each Accept-Encoding gets the best copy it allows, which decodes to the file', async () => {
    for (const [name, accept, coding] of cases) {
      const where = `${name} with Accept-Encoding ${JSON.stringify(accept)}`;
      const res = await request('GET', name, accept);
      assert.equal(res.status, 200, where);
      assert.equal(res.headers['content-encoding'], coding, `${where}: encoding`);
      assert.equal(Number(res.headers['content-length']), res.body.length, `${where}: length`);
      const plain = fs.readFileSync(path.join(site, name));
      const body = coding ? decode[coding](res.body) : res.body;
      assert.ok(body.equals(plain), `${where}: the bytes are not the file's`);
      if (coding) assert.ok(res.body.length < plain.length, `${where}: the copy is not smaller`);
      const varies = FILES[name].copies.length > 0;
      assert.equal(res.headers.vary, varies ? 'Accept-Encoding' : undefined, `${where}: Vary`);
    }
  });

  test('the type and caching are the file\'s, whichever copy is sent', async () => {
    for (const accept of ['br', 'gzip', undefined]) {
      const wasm = await request('GET', 'app.0123abcd.wasm', accept);
      assert.equal(wasm.headers['content-type'], 'application/wasm', `wasm with ${accept}`);
      assert.equal(wasm.headers['cache-control'], 'public, max-age=31536000, immutable', `wasm with ${accept}`);
      const page = await request('GET', 'index.html', accept);
      assert.equal(page.headers['content-type'], 'text/html; charset=utf-8', `page with ${accept}`);
      assert.equal(page.headers['cache-control'], 'no-cache', `page with ${accept}`);
    }
  });

  test('HEAD gives the same headers as GET and no body', async () => {
    for (const accept of ['gzip, deflate, br', 'gzip', undefined]) {
      const get = await request('GET', 'app.0123abcd.wasm', accept);
      const head = await request('HEAD', 'app.0123abcd.wasm', accept);
      assert.equal(head.status, 200);
      assert.equal(head.body.length, 0, `HEAD with ${accept} sent a body`);
      for (const h of ['content-encoding', 'content-length', 'content-type', 'vary']) {
        assert.equal(head.headers[h], get.headers[h], `HEAD with ${accept}: ${h}`);
      }
    }
  });
});
