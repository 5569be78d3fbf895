// The service worker of the browser build: it keeps one build's files, so that the game opens and
// plays with no network. The records are not here; they stay in IndexedDB.
//
// scripts/build_web.sh writes the build's files and their SHA-256 digests into FILES and a
// version made from them into VERSION. Each build has a cache of its own. A new build's worker
// fills its cache in the background and takes over once no page of the old build is open (the
// browser's own rule), so a page never mixes the files of two builds; then it removes the old
// caches.
"use strict";

const VERSION = "unbuilt";
const FILES = {};
const CACHE_PREFIX = "kirdam-site-";
const CACHE = CACHE_PREFIX + VERSION;
// A name with a content hash never changes, so the browser's HTTP cache may supply it.
const HASHED = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");

// Every file of the build, each checked against its digest: a server that already holds another
// build fails the install, and the worker in charge stays.
async function precache() {
  const fetched = await Promise.all(Object.entries(FILES).map(async ([name, digest]) => {
    const response = await fetch(name, { cache: HASHED.test(name) ? "default" : "no-cache" });
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const got = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
    if (got !== digest) throw new Error(`${name}: not the file of build ${VERSION}`);
    return [name, response];
  }));
  const cache = await caches.open(CACHE);
  await Promise.all(fetched.map(([name, response]) => cache.put(name, response)));
}

self.addEventListener("install", (event) => {
  event.waitUntil(precache());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((n) => n.startsWith(CACHE_PREFIX) && n !== CACHE)
      .map((n) => caches.delete(n)));
    // The first visit's page came from the network; from now on it is served from here too.
    await self.clients.claim();
  })());
});

// The file of the site a URL names ("" is the page itself), or null outside the worker's scope.
function siteName(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  return name === "" ? "index.html" : name;
}

async function fromCache(name, request) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(name);
  return hit || fetch(request);
}

// A page of the game opens from the cache; any other page in the scope comes from the network,
// and without one the game's page stands in for it.
async function navigate(name, request) {
  if (Object.hasOwn(FILES, name)) return fromCache(name, request);
  try {
    return await fetch(request);
  } catch (e) {
    const page = await (await caches.open(CACHE)).match("index.html");
    if (page) return page;
    throw e;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const name = siteName(new URL(request.url));
  if (name === null) return;
  if (request.mode === "navigate") {
    event.respondWith(navigate(name, request));
  } else if (Object.hasOwn(FILES, name)) {
    event.respondWith(fromCache(name, request));
  }
});
