// picname's service worker: keeps one whole build of the site in a cache named after its version
// and serves every file of it from there, so the game starts and plays without the network.
// tools/web/build writes the build's version into this file, so every build has a new worker.
// Install fetches the build's file list (picname-files.json) and every file on it, checks each
// against the list's size and SHA-256, and fails (the browser retries later) when anything is
// missing or belongs to another build. Each is taken from the browser's HTTP cache first, where
// the page has just put it (the worker registers once the page's files are in), so a first visit
// downloads each file once; what the cache holds of another build fails the check and is fetched
// again from the server, so the cache never mixes two builds. A new worker waits until no page of the old build is open
// (no skipWaiting, no claim): a page runs on one build from its first file to its last.
'use strict';

const VERSION = '@PICNAME_VERSION@';
const CACHE = 'picname-' + VERSION;
const LIST = 'picname-files.json';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchFrom(path, cache) {
  // only-if-cached answers from the HTTP cache or not at all (it must stay on this origin).
  const mode = cache === 'only-if-cached' ? 'same-origin' : undefined;
  const response = await fetch(new Request(path, { cache, mode }));
  if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
  return response;
}

// The file's response and body as check(body) accepts them: what the HTTP cache holds (however
// old: the check says whether it belongs to this build), else from the server. The page itself
// was most likely loaded as its folder's URL, so index.html is looked for under that too. Throws
// with check's reason when the server's copy fails it too.
async function fetchChecked(path, check, read) {
  const tries = path === 'index.html' ? [['./', 'only-if-cached']] : [];
  tries.push([path, 'force-cache'], [path, 'reload']);
  let why = null;
  for (const [url, cache] of tries) {
    let response;
    try {
      response = await fetchFrom(url, cache);
    } catch (e) {
      if (cache === 'only-if-cached') continue;  // not in the cache under that URL
      throw e;
    }
    const body = await read(response);
    why = await check(body);
    if (why === null) return [response, body];
  }
  throw new Error(why);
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
  let list = null;
  const [listResponse, listText] = await fetchChecked(LIST, (text) => {
    try {
      list = JSON.parse(text);
    } catch (e) {
      return LIST + ': not a file list (' + e.message + ')';
    }
    return list.version === VERSION ? null
        : 'the site now holds build ' + list.version + ', this worker is ' + VERSION;
  }, (response) => response.text());
  const cache = await caches.open(CACHE);
  const entries = [[LIST, plain(listResponse, listText)]];
  // A few at a time: the list has a file for each asset.
  let next = 0;
  const worker = async () => {
    while (next < list.files.length) {
      const file = list.files[next++];
      const [response, body] = await fetchChecked(file.path, async (bytes) => {
        if (bytes.byteLength !== file.bytes) return file.path + ': ' + bytes.byteLength + ' bytes, the list says ' + file.bytes;
        if (file.sha256 && hex(await crypto.subtle.digest('SHA-256', bytes)) !== file.sha256) {
          return file.path + ': content differs from the list (another build?)';
        }
        return null;
      }, (r) => r.arrayBuffer());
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
