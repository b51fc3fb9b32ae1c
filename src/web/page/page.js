// The page's own part: it takes the files the user gives, hands them to
// the worker that runs huespin's code compiled to WebAssembly, shows what
// that code says and draws the frames it gives. It computes nothing of the
// pictures itself and holds none of the programs' rules: their defaults,
// limits and choices come from the code. Once loaded, it asks nothing of
// the network.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const screen = $('screen').getContext('2d');
  const kinds = { startup: 0, other: 1, unreadable: 2 };
  const settingsRefused = 2; // what a conversion answers of settings it cannot convert
  // What each fill mode does, told beside its name.
  const modeWords = {
    fill: 'its middle 4:3 part',
    fit: 'all of it, with black bars',
    stretch: 'all of it, reshaped',
  };
  let rules = null;
  let kind = null; // of the file open
  let pictureFile = null; // the picture opened, and the layer taken, which the worker keeps
  let layerFile = null;
  let animation = { frames: 0 };
  let image = null;
  let step = 0;
  let playing = true;
  let shownAt = 0;
  let converting = null;

  // The worker, and the requests it has not answered yet. A request that
  // makes the one under way useless, as a newer picture does, ends the
  // worker; a new one is given the picture and layer again.
  let worker = null;
  let asked = 0;
  const waiting = new Map();
  let scaledMode = null; // the mode the worker's picture is laid out for
  let layerScaled = false;

  // The worker's script, the module's and the module itself, fetched once.
  let code = null;
  async function fetchCode() {
    const script = async (name) => URL.createObjectURL(
      new Blob([await (await fetch(name)).text()], { type: 'text/javascript' }));
    const [worker, module, wasm] = await Promise.all([script('worker.js'), script('huespin.js'),
      fetch('huespin.wasm').then((reply) => reply.arrayBuffer()).then(WebAssembly.compile)]);
    code = { worker, module, wasm };
  }

  function startWorker() {
    worker = new Worker(code.worker);
    worker.onmessage = ({ data }) => {
      const request = waiting.get(data.id);
      waiting.delete(data.id);
      working();
      request.resolve(data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      restart(`The page's code failed: ${event.message}`);
    };
    ask({ call: 'load', script: code.module, wasm: code.wasm });
  }

  function ask(request) {
    request.id = ++asked;
    return new Promise((resolve) => {
      waiting.set(request.id, { call: request.call, slow: request.slow, resolve });
      worker.postMessage(request);
      working();
    });
  }

  // Ends the worker and what it was doing: those answers never come.
  function restart(why) {
    worker.terminate();
    for (const request of waiting.values()) {
      request.resolve({ cancelled: true, error: why });
    }
    waiting.clear();
    startWorker();
    scaledMode = null;
    layerScaled = false;
    if (pictureFile) {
      ask({ call: 'open', file: pictureFile, mode: mode(), slow: true });
      scaledMode = mode();
    }
    if (layerFile) {
      ask({ call: 'layer', file: layerFile });
    }
  }

  function cancelSlowWork() {
    if ([...waiting.values()].some((request) => request.slow)) {
      restart('');
    }
  }

  // Shown while the worker works.
  function working() {
    $('working').hidden = waiting.size === 0;
  }

  function say(message) {
    $('status').textContent = message;
  }

  // A download is offered only while what it would give is what the
  // settings shown ask for.
  function offer(ids, offered) {
    for (const id of ids) {
      $(id).disabled = !offered;
    }
  }
  const patchDownloads = ['download-patched'];
  const convertDownloads = ['download-converted', 'download-gif'];

  function showReport(report) {
    $('report').textContent = report;
    $('report-section').hidden = report === '';
  }

  // Each point's colour in the frame's palette.
  function lookUp(pixels, colours, points) {
    for (let i = 0; i < points.length; ++i) {
      pixels[i] = colours[points[i]];
    }
  }

  // Run cold, the look-up of a whole screen holds the page's thread for
  // tens of milliseconds; run on a few rows as the page loads, it is made
  // fast before the first picture comes.
  function warmUp() {
    const row = rules.screen_width;
    const colours = new Uint32Array(new Uint8Array(rules.palette_entries * 4).buffer);
    for (let times = 0; times < 500; ++times) {
      lookUp(new Uint32Array(row), colours, new Uint8Array(row));
    }
  }

  // The startup screen: each point's colour in the frame's palette.
  function draw() {
    if (animation.frames === 0) {
      screen.clearRect(0, 0, rules.screen_width, rules.screen_height);
      $('frame-shown').textContent = '';
      return;
    }
    const entries = rules.palette_entries;
    const colours = new Uint32Array(animation.palettes.buffer, step * entries * 4, entries);
    lookUp(new Uint32Array(image.data.buffer), colours, animation.entries);
    screen.putImageData(image, 0, 0);
    $('frame-shown').textContent = `frame ${step + 1} of ${animation.frames}`;
  }

  function showAnimation(shown) {
    animation = shown.frames > 0 ? shown : { frames: 0 };
    step = 0;
    $('screen-section').hidden = animation.frames === 0;
    draw();
  }

  function tick(now) {
    const delay = 1000 / Number($('speed').value);
    if (playing && animation.frames > 1 && now - shownAt >= delay) {
      step = (step + 1) % animation.frames;
      shownAt = now;
      draw();
    }
    requestAnimationFrame(tick);
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function mode() {
    return $('mode').value;
  }

  // Opening a file: the latest chosen is the one shown.
  async function open(file) {
    if (!file) {
      return;
    }
    await ready;
    clearTimeout(converting);
    pictureFile = null;
    cancelSlowWork();
    pictureFile = file;
    kind = null;
    say(`Reading ${file.name}…`);
    scaledMode = mode();
    layerScaled = false;
    const reply = await ask({ call: 'open', file, mode: scaledMode, slow: true });
    if (reply.cancelled || file !== pictureFile) {
      return;
    }
    if (reply.error || reply.refused) {
      pictureFile = null;
      if (reply.error) {
        restart('');
      }
      say(reply.refused || reply.error);
      return;
    }
    kind = reply.kind;
    $('startup').hidden = kind !== kinds.startup;
    $('convert').hidden = kind !== kinds.other;
    if (kind === kinds.startup) {
      $('start').value = String(reply.start);
      $('start-slider').value = String(reply.start);
      $('start-message').textContent = '';
      offer(patchDownloads, true);
      showReport(reply.text);
      say(`${file.name} is a startup picture that Windows 95 shows.`);
      showAnimation(reply);
    } else if (kind === kinds.other) {
      say(`${file.name} can be made into a startup picture.`);
      showReport('');
      showAnimation(reply);
      convertNow();
    } else {
      pictureFile = null;
      showReport(reply.text);
      say(`${file.name} is neither a startup picture Windows 95 shows nor a picture to convert.`);
      showAnimation(reply);
    }
  }

  // A startup picture's start colour, with huespin's rules and messages.
  let startTried = 0;
  async function tryStart(value) {
    const tried = ++startTried;
    const reply = await ask({ call: 'start', colour: value });
    if (tried !== startTried || reply.cancelled) {
      return;
    }
    if (reply.failed) {
      $('start-message').textContent = reply.text;
      offer(patchDownloads, false);
      return;
    }
    $('start-message').textContent = '';
    offer(patchDownloads, true);
    $('start-slider').value = String(reply.start);
    showReport(reply.text);
    showAnimation(reply);
  }

  // Converting, with the settings as they stand, a little after the last
  // change, so that a slider's run converts once.
  function convertSoon() {
    offer(convertDownloads, false);
    clearTimeout(converting);
    converting = setTimeout(convertNow, 150);
  }

  function animatedPart() {
    return document.querySelector('input[name="animated"]:checked').value;
  }

  // The settings as the converter's options name them.
  function settings() {
    const part = animatedPart();
    return {
      colour: $('convert-start').value,
      mode: mode(),
      band: part === 'band' ? `${$('band-first').value}-${$('band-last').value}` : 'none',
      layered: part === 'layer' ? 1 : 0,
      reversed: $('reversed').checked ? 1 : 0,
      dither: $('dither').checked ? 1 : 0,
    };
  }

  let convertAsked = 0;
  async function convertNow() {
    if (kind !== kinds.other) {
      return;
    }
    const message = $('convert-start-message');
    offer(convertDownloads, false);
    if (animatedPart() === 'layer' && !layerFile) {
      message.textContent = 'Choose the picture to animate.';
      return;
    }
    const wanted = settings();
    // Laying the picture out again is slow: what is under way is useless then.
    const slow = wanted.mode !== scaledMode || (wanted.layered === 1 && !layerScaled);
    if (slow) {
      cancelSlowWork();
    }
    if (wanted.mode !== scaledMode) {
      layerScaled = false;
    }
    scaledMode = wanted.mode;
    layerScaled = layerScaled || wanted.layered === 1;
    const asking = ++convertAsked;
    const name = pictureFile.name;
    say('Converting…');
    const reply = await ask({ call: 'convert', ...wanted, slow: true });
    if (asking !== convertAsked || reply.cancelled) {
      return;
    }
    if (reply.error) {
      say(reply.error);
      restart(reply.error);
      return;
    }
    const refused = reply.failed === settingsRefused;
    message.textContent = refused ? reply.text.trim() : '';
    showReport(refused ? $('report').textContent : reply.text);
    offer(convertDownloads, !reply.failed);
    if (!refused) {
      $('convert-start-slider').value = wanted.colour;
      say(reply.failed ? 'The picture could not be converted.' :
        `${name}, made into a startup picture: ${wanted.mode}.`);
      showAnimation(reply);
    } else {
      say(`${name} can be made into a startup picture.`);
    }
  }

  // Takes file as the animated picture, or, without one, the one taken
  // before; one that cannot be read is told and changes nothing.
  async function takeLayer(file) {
    await ready;
    if (file) {
      offer(convertDownloads, false);
      // Taken at once, so that a worker started meanwhile is given it.
      const before = layerFile;
      layerFile = file;
      layerScaled = false;
      const reply = await ask({ call: 'layer', file });
      if (reply.refused) {
        layerFile = before;
        say(reply.refused);
        return;
      }
      $('animated-layer').checked = true;
    }
    convertNow();
  }

  // The programs' defaults and choices, set into the controls.
  function takeRules() {
    for (const name of rules.modes) {
      $('mode').append(new Option(`${name}: ${modeWords[name] || name}`, name));
    }
    $('screen').width = rules.screen_width;
    $('screen').height = rules.screen_height;
    image = new ImageData(rules.screen_width, rules.screen_height);
    for (const id of ['convert-start', 'convert-start-slider']) {
      $(id).value = String(rules.start);
    }
    for (const id of ['start-slider', 'convert-start-slider']) {
      $(id).max = String(rules.largest_colour);
    }
    for (const id of ['band-first', 'band-last']) {
      $(id).max = String(rules.lowest_row);
    }
    $('band-first').value = String(rules.band_first);
    $('band-last').value = String(rules.band_last);
    for (const element of document.querySelectorAll('.largest-colour')) {
      element.textContent = String(rules.largest_colour);
    }
    $('speed').value = String(rules.frames_per_second);
    $('speed-shown').textContent = $('speed').value;
    for (const id of ['download-patched', 'download-converted']) {
      $(id).textContent = `Download ${rules.logo_name}`;
    }
  }

  // The controls. A chooser forgets its file as it opens again, so that
  // choosing the same file again opens it again.
  $('file').addEventListener('click', () => {
    $('file').value = '';
  });
  $('file').addEventListener('change', (event) => open(event.target.files[0]));
  const drop = $('drop');
  for (const name of ['dragenter', 'dragover']) {
    document.addEventListener(name, (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
  }
  document.addEventListener('dragleave', () => drop.classList.remove('over'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const file = event.dataTransfer.files[0];
    if (event.target === $('layer')) {
      takeLayer(file);
    } else {
      $('file').value = '';
      open(file);
    }
  });

  $('pause').addEventListener('click', () => {
    playing = !playing;
    $('pause').textContent = playing ? 'Pause' : 'Play';
  });
  $('step').addEventListener('click', () => {
    playing = false;
    $('pause').textContent = 'Play';
    if (animation.frames > 0) {
      step = (step + 1) % animation.frames;
      draw();
    }
  });
  $('speed').addEventListener('input', () => {
    $('speed-shown').textContent = $('speed').value;
  });

  $('start').addEventListener('input', () => tryStart($('start').value));
  $('start-slider').addEventListener('input', () => {
    $('start').value = $('start-slider').value;
    tryStart($('start').value);
  });
  for (const id of ['download-patched', 'download-converted']) {
    $(id).addEventListener('click', () => {
      download(animation.logo, rules.logo_name, 'application/octet-stream');
    });
  }

  $('convert-start').addEventListener('input', convertSoon);
  $('convert-start-slider').addEventListener('input', () => {
    $('convert-start').value = $('convert-start-slider').value;
    convertSoon();
  });
  for (const id of ['mode', 'band-first', 'band-last', 'reversed', 'dither',
    'animated-band', 'animated-none']) {
    $(id).addEventListener('change', convertSoon);
  }
  for (const id of ['band-first', 'band-last']) {
    $(id).addEventListener('input', convertSoon);
  }
  $('animated-layer').addEventListener('change', () => takeLayer(null));
  $('layer').addEventListener('change', (event) => takeLayer(event.target.files[0]));
  $('download-gif').addEventListener('click', async () => {
    const asking = convertAsked;
    say('Making the GIF…');
    const reply = await ask({ call: 'gif', slow: true });
    if (reply.gif && asking === convertAsked) {
      say(`${pictureFile.name}, made into a startup picture: ${mode()}.`);
      download(reply.gif, rules.gif_name, 'image/gif');
    }
  });

  // The worker loads while the controls already listen: a file given
  // meanwhile opens once it is there.
  const ready = fetchCode().then(() => {
    startWorker();
    return ask({ call: 'rules' });
  }).then((reply) => {
    if (reply.error) {
      throw new Error(reply.error);
    }
    rules = reply.rules;
    takeRules();
    warmUp();
    say('Open a picture to begin.');
    requestAnimationFrame(tick);
  }).catch((error) => {
    say(`The page's code could not be loaded: ${error.message}`);
    throw error;
  });
})();
