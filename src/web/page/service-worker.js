// The page's service worker: it keeps a copy of each of the page's files,
// and of the module, so that the page opens and works with no server and
// no network. Online, the server's file wins and the copy is renewed, so
// that a new build is never hidden behind an old copy; the copy answers
// only when the server cannot be reached. It asks nothing of any other
// server. The build fills in the page's files.
'use strict';

const kept = 'huespin-page';
const files = ['./', @HUESPIN_PAGE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kept)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== kept)
      .map((name) => caches.delete(name)))));
});

async function answer(request) {
  const cache = await caches.open(kept);
  try {
    const reply = await fetch(request.url, { cache: 'no-cache' });
    if (reply.ok) {
      await cache.put(request.url, reply.clone());
    }
    return reply;
  } catch (unreachable) {
    const copy = await cache.match(request.url, { ignoreSearch: true });
    if (copy) {
      return copy;
    }
    throw unreachable;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method === 'GET' && new URL(request.url).origin === self.location.origin) {
    event.respondWith(answer(request));
  }
});
