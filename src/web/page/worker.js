// The page's worker: it runs huespin's code, compiled to WebAssembly, for
// the page, so that the page's thread never waits on it. Each message asks
// for one call and is answered with its id, in the order asked; what the
// code says and makes is passed back as it is. The first call loads the
// code from what the page fetched once, so that a worker started again
// asks nothing of the network.
'use strict';

let huespin = null;

const text = () => huespin.UTF8ToString(huespin._page_text());
const call = (name, types, args) => huespin.ccall(name, 'number', types, args);

function handOver(bytes) {
  const at = huespin._page_buffer(bytes.length);
  huespin.HEAPU8.set(bytes, at);
}

function output(size) {
  const at = huespin._page_output();
  return huespin.HEAPU8.slice(at, at + size);
}

// The startup screen shown: each point's palette entry, every frame's 256
// RGBA colours, and its bytes as a download gives them.
function shown() {
  const frames = huespin._page_frames();
  if (frames === 0) {
    return { frames };
  }
  const rules = JSON.parse(huespin.UTF8ToString(huespin._page_rules()));
  const points = rules.screen_width * rules.screen_height;
  const at = huespin._page_screen();
  const entries = huespin.HEAPU8.slice(at, at + points);
  const frameBytes = rules.palette_entries * 4;
  const palettes = new Uint8Array(frames * frameBytes);
  for (let step = 0; step < frames; ++step) {
    const colours = huespin._page_palette(step);
    palettes.set(huespin.HEAPU8.subarray(colours, colours + frameBytes), step * frameBytes);
  }
  const logo = output(huespin._page_patched());
  return { frames, start: huespin._page_start(), entries, palettes, logo };
}

// The picture to convert as it lands on the screen, true colour; none for
// a startup picture.
function original() {
  const at = huespin._page_original();
  if (at === 0) {
    return {};
  }
  const rules = JSON.parse(huespin.UTF8ToString(huespin._page_rules()));
  const width = rules.picture_width;
  const height = rules.picture_height;
  return { original: { width, height, pixels: huespin.HEAPU8.slice(at, at + width * height * 4) } };
}

// What an open says: what the picture is, its name, whether it is a
// shutdown picture, and what is shown.
function opened(kind) {
  const name = huespin.UTF8ToString(huespin._page_name());
  const status = huespin.UTF8ToString(huespin._page_status());
  const shutdown = huespin._page_shutdown();
  return { kind, name, status, shutdown, text: text(), ...original(), ...shown() };
}

// A file's bytes, or the reason they cannot be had.
async function bytesOf(file) {
  if (call('page_refuses_size', ['string', 'number'], [file.name, file.size])) {
    return { refused: text() };
  }
  try {
    return { bytes: new Uint8Array(await file.arrayBuffer()) };
  } catch (error) {
    return { refused: `${file.name} cannot be read: ${error.message}` };
  }
}

const calls = {
  async load({ script, wasm }) {
    importScripts(script);
    huespin = await HuespinModule({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
        return {};
      },
    });
    return {};
  },
  rules: () => ({ rules: JSON.parse(huespin.UTF8ToString(huespin._page_rules())) }),
  async open({ file, mode }) {
    const read = await bytesOf(file);
    if (read.refused) {
      return read;
    }
    handOver(read.bytes);
    return opened(call('page_open', ['string', 'string'], [file.name, mode]));
  },
  sample: ({ mode }) => opened(call('page_open_sample', ['string'], [mode])),
  photograph: ({ mode }) => opened(call('page_open_photograph', ['string'], [mode])),
  async layer({ file }) {
    const read = await bytesOf(file);
    if (read.refused) {
      return read;
    }
    handOver(read.bytes);
    call('page_set_layer', ['string'], [file.name]);
    return {};
  },
  start({ colour }) {
    const failed = call('page_set_start', ['string'], [colour]);
    return failed ? { failed, text: text() } : { text: text(), ...shown() };
  },
  convert({ colour, mode, banded, first, last, layered, reversed, dither }) {
    const failed = call('page_convert',
      ['string', 'string', 'number', 'string', 'string', 'number', 'number', 'number'],
      [colour, mode, banded, first, last, layered, reversed, dither]);
    if (failed) {
      const field = huespin.UTF8ToString(huespin._page_refused_field());
      const status = huespin.UTF8ToString(huespin._page_status());
      return { failed, field, status, text: text() };
    }
    return { failed, text: text(), ...original(), ...shown() };
  },
  gif() {
    const size = huespin._page_gif();
    return size < 0 ? {} : { gif: output(size) };
  },
};

// The buffers of a reply, handed over rather than copied.
function buffersOf(reply) {
  const values = Object.values(reply);
  if (reply.original) {
    values.push(reply.original.pixels);
  }
  return values.filter((value) => value instanceof Uint8Array).map((value) => value.buffer);
}

let queue = Promise.resolve();
self.onmessage = ({ data }) => {
  queue = queue.then(async () => {
    let reply;
    try {
      reply = await calls[data.call](data);
    } catch (error) {
      reply = { error: String(error) };
    }
    reply.id = data.id;
    self.postMessage(reply, buffersOf(reply));
  });
};
