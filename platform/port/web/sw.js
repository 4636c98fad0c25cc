// The installed game's files, for a start with no network. One cache per
// build (scripts/web-build writes the version and the files in): a new build
// fills a cache of its own, and only once it has every file does it take
// over and remove the old one, so a page never mixes two builds' files.
var VERSION = '/*NIGHTJAR_VERSION*/';
var FILES = /*NIGHTJAR_FILES*/[];
var CACHE = 'nightjar-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE)
    .then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('nightjar-') === 0 && n !== CACHE; })
                            .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// This build's files from its cache (the page's options in the address do
// not matter), anything else from the network.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET' || new URL(event.request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) { return hit || fetch(event.request); });
  }));
});
