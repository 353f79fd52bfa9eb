// picname's service worker: keeps one whole build of the site in a cache named after its version
// and serves every file of it from there, so the game starts and plays without the network.
// tools/web/build writes the build's version into this file, so every build has a new worker.
// Install fetches the build's file list (picname-files.json) and every file on it, checks each
// against the list's size and SHA-256, and fails (the browser retries later) when anything is
// missing or belongs to another build. A new worker waits until no page of the old build is open
// (no skipWaiting, no claim): a page runs on one build from its first file to its last.
'use strict';

const VERSION = '@PICNAME_VERSION@';
const CACHE = 'picname-' + VERSION;
const LIST = 'picname-files.json';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchExact(path) {
  const response = await fetch(new Request(path, { cache: 'no-store' }));
  if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
  return response;
}

// The response as the cache keeps it: the body as it arrived (decoded, if the server compressed it
// for the wire), without the headers that described the compressed one.
function plain(response, body) {
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(body, { status: response.status, statusText: response.statusText, headers });
}

async function precache() {
  const listResponse = await fetchExact(LIST);
  const listText = await listResponse.text();
  const list = JSON.parse(listText);
  if (list.version !== VERSION) {
    throw new Error('the site now holds build ' + list.version + ', this worker is ' + VERSION);
  }
  const cache = await caches.open(CACHE);
  const entries = [[LIST, plain(listResponse, listText)]];
  // A few at a time: the list has a file for each asset.
  let next = 0;
  const worker = async () => {
    while (next < list.files.length) {
      const file = list.files[next++];
      const response = await fetchExact(file.path);
      const body = await response.arrayBuffer();
      if (body.byteLength !== file.bytes) throw new Error(file.path + ': ' + body.byteLength + ' bytes, the list says ' + file.bytes);
      if (file.sha256 && hex(await crypto.subtle.digest('SHA-256', body)) !== file.sha256) {
        throw new Error(file.path + ': content differs from the list (another build?)');
      }
      entries.push([file.path, plain(response, body)]);
    }
  };
  await Promise.all([worker(), worker(), worker(), worker()]);
  // Written only once everything checked out: a half-filled cache of this version never exists.
  await Promise.all(entries.map(([path, response]) => cache.put(path, response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache().catch(async (e) => {
    await caches.delete(CACHE);
    throw e;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('picname-') && name !== CACHE) await caches.delete(name);
    }
  })());
});

// Path of a request inside the site, relative to the worker's folder ('' for the folder itself).
function sitePath(request) {
  const url = new URL(request.url);
  const base = new URL('./', self.registration.scope);
  if (url.origin !== base.origin || !url.pathname.startsWith(base.pathname)) return null;
  return decodeURIComponent(url.pathname.slice(base.pathname.length));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  let path = sitePath(request);
  if (path === null) return;
  if (path === '' || request.mode === 'navigate') path = path === '' || path.endsWith('/') ? 'index.html' : path;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(path);
    if (hit) return hit;
    // Not part of this build: the network, as without a worker.
    return fetch(request);
  })());
});
