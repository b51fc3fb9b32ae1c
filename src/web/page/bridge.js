// The page's bridge to its worker, which runs huespin's code compiled to
// WebAssembly: each request has an id and is answered once, in the order
// asked. A request that makes the slow one under way useless ends the
// worker, whose answers then never come; a new worker is started from the
// code fetched once, and given again what the page had handed over.

let code = null; // the worker's script, the module's script and the module
let worker = null;
let asked = 0;
const waiting = new Map(); // the requests not answered yet, by id
let told = () => {}; // of every change in the requests waiting
let handOverAgain = () => {};

async function fetchCode() {
  const script = async (name) => URL.createObjectURL(
    new Blob([await (await fetch(name)).text()], { type: 'text/javascript' }));
  const [page, module, wasm] = await Promise.all([script('worker.js'), script('huespin.js'),
    fetch('huespin.wasm').then((reply) => reply.arrayBuffer()).then(WebAssembly.compile)]);
  code = { worker: page, module, wasm };
}

function start() {
  worker = new Worker(code.worker);
  worker.onmessage = ({ data }) => {
    const request = waiting.get(data.id);
    waiting.delete(data.id);
    told(waiting.size);
    request.resolve(data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    restart(`The page's code failed: ${event.message}`);
  };
  ask({ call: 'load', script: code.module, wasm: code.wasm });
}

// Sends request, marked slow when a newer one may end it; its answer comes
// as the promise's value, with cancelled set when it never will.
export function ask(request) {
  request.id = ++asked;
  return new Promise((resolve) => {
    waiting.set(request.id, { slow: request.slow, resolve });
    worker.postMessage(request);
    told(waiting.size);
  });
}

// Ends the worker and what it was doing, why being the error of each
// request ended, and starts another.
export function restart(why) {
  worker.terminate();
  for (const request of waiting.values()) {
    request.resolve({ cancelled: true, error: why });
  }
  waiting.clear();
  start();
  handOverAgain();
}

// Ends the slow work under way, if any: whether it did.
export function cancelSlowWork() {
  const slow = [...waiting.values()].some((request) => request.slow);
  if (slow) {
    restart('');
  }
  return slow;
}

// Fetches the code and starts the worker; onWaiting is told how many
// requests wait after each change, and handOver gives a new worker what
// the page had handed over.
export async function startBridge(onWaiting, handOver) {
  told = onWaiting;
  handOverAgain = handOver;
  await fetchCode();
  start();
}
