// Keeps the page for use without the network: its service worker holds a
// copy of every file of the page and the module, taken from this same
// server, and answers from it only when the server cannot be reached.
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('service-worker.js').catch(() => {
    // Without it the page works as before, online only.
  });
}
