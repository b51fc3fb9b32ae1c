// The page's own part: it reads the files the user gives, hands their bytes
// to huespin's code compiled to WebAssembly, shows what that code says and
// draws the frames it makes. It computes nothing of the pictures itself,
// and, once loaded, asks nothing of the network.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const width = 640;
  const height = 480;
  const screen = $('screen').getContext('2d');
  const kinds = { startup: 0, other: 1, unreadable: 2 };
  const modes = ['fill', 'fit', 'stretch'];
  // Far more than any picture the programs convert needs; a larger file
  // would not fit in the module's memory beside what it makes of it.
  const largestFile = 512 * 1024 * 1024;
  const defaultStart = '236';
  let huespin = null;
  let kind = null; // of the file open
  let layerName = ''; // of the animated picture taken, which the module keeps
  // Files are read one after another as chosen; only the last chosen of
  // each kind is taken, however long the others take to read.
  let pictureChoice = 0;
  let layerChoice = 0;
  let frames = 0;
  let step = 0;
  let playing = true;
  let shownAt = 0;
  let converting = null;
  let pictureName = 'picture';

  // Calls into the module.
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

  // The startup screen.
  function draw() {
    if (frames === 0) {
      screen.clearRect(0, 0, width, height);
      $('frame-shown').textContent = '';
      return;
    }
    const at = huespin._page_frame(step);
    if (at === 0) {
      return;
    }
    const pixels = new Uint8ClampedArray(huespin.HEAPU8.slice(at, at + width * height * 4).buffer);
    screen.putImageData(new ImageData(pixels, width, height), 0, 0);
    $('frame-shown').textContent = `frame ${step + 1} of ${frames}`;
  }

  function restart() {
    frames = huespin._page_frames();
    step = 0;
    $('screen-section').hidden = frames === 0;
    draw();
  }

  function tick(now) {
    const delay = 1000 / Number($('speed').value);
    if (playing && frames > 1 && now - shownAt >= delay) {
      step = (step + 1) % frames;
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

  // A file's bytes, or null when they cannot be had, which is told.
  async function bytesOf(file) {
    if (file.size > largestFile) {
      say(`${file.name} is larger than 512 MiB, more than this page opens.`);
      return null;
    }
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      say(`${file.name} cannot be read: ${error.message}`);
      return null;
    }
  }

  // Opening a file.
  async function open(file) {
    if (!file) {
      return;
    }
    const choice = ++pictureChoice;
    await ready;
    say(`Reading ${file.name}…`);
    const bytes = await bytesOf(file);
    if (!bytes || choice !== pictureChoice) {
      return;
    }
    clearTimeout(converting);
    handOver(bytes);
    pictureName = file.name;
    kind = call('page_open', ['string'], [file.name]);
    $('startup').hidden = kind !== kinds.startup;
    $('convert').hidden = kind !== kinds.other;
    if (kind === kinds.startup) {
      const start = huespin._page_start();
      $('start').value = String(start);
      $('start-slider').value = String(start);
      $('start-message').textContent = '';
      offer(patchDownloads, true);
      showReport(text());
      say(`${file.name} is a startup picture that Windows 95 shows.`);
      restart();
    } else if (kind === kinds.other) {
      say(`${file.name} can be made into a startup picture.`);
      showReport('');
      restart();
      convertNow();
    } else {
      showReport(text());
      say(`${file.name} is neither a startup picture Windows 95 shows nor a picture to convert.`);
      restart();
    }
  }

  // A startup picture's start colour, with huespin's rules and messages.
  function tryStart(value) {
    const colour = call('page_colour', ['string'], [value]);
    if (colour < 0) {
      $('start-message').textContent = text();
      offer(patchDownloads, false);
      return;
    }
    $('start-message').textContent = '';
    offer(patchDownloads, true);
    $('start-slider').value = String(colour);
    call('page_set_start', ['number'], [colour]);
    showReport(text());
    restart();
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

  // Why the settings cannot be converted, or '' when they can; colour is
  // the start colour read, or -1 when it was refused.
  function settingsProblem(colour, part) {
    if (colour < 0) {
      return text();
    }
    if (colour === 0 && part !== 'none') {
      return 'Start colour 0 animates nothing; choose "None: a still picture" for a still one.';
    }
    const rows = [$('band-first').value, $('band-last').value];
    if (part === 'band' && !rows.every((row) => /^[0-9]+$/.test(row) && Number(row) <= 399)) {
      return 'The band takes rows from 0 to 399.';
    }
    if (part === 'band' && Number(rows[0]) > Number(rows[1])) {
      return 'The band\'s first row cannot be below its last.';
    }
    if (part === 'layer' && layerName === '') {
      return 'Choose the picture to animate.';
    }
    return '';
  }

  function convertNow() {
    if (kind !== kinds.other) {
      return;
    }
    const message = $('convert-start-message');
    const colour = call('page_colour', ['string'], [$('convert-start').value]);
    const part = animatedPart();
    message.textContent = settingsProblem(colour, part);
    offer(convertDownloads, false);
    if (message.textContent !== '') {
      return;
    }
    const first = Number($('band-first').value);
    const last = Number($('band-last').value);
    $('convert-start-slider').value = String(colour);
    say('Converting…');
    const typed = $('convert-start').value;
    const failed = call('page_convert',
      ['number', 'number', 'number', 'number', 'number', 'number', 'number', 'string'],
      [colour, Number($('mode').value), part === 'band' ? first : -1, last,
        part === 'layer' ? 1 : 0, $('reversed').checked ? 1 : 0, $('dither').checked ? 1 : 0,
        typed === defaultStart ? '' : typed]);
    showReport(text());
    offer(convertDownloads, !failed);
    say(failed ? 'The picture could not be converted.' :
      `${pictureName}, made into a startup picture: ${modes[Number($('mode').value)]}.`);
    restart();
  }

  // Takes file as the animated picture, or, without one, the one taken
  // before; one that cannot be read is told and changes nothing.
  async function takeLayer(file) {
    const choice = ++layerChoice;
    await ready;
    if (file) {
      const bytes = await bytesOf(file);
      if (!bytes || choice !== layerChoice) {
        return;
      }
      offer(convertDownloads, false);
      handOver(bytes);
      call('page_set_layer', ['string'], [file.name]);
      layerName = file.name;
      $('animated-layer').checked = true;
    }
    convertNow();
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
    if (frames > 0) {
      step = (step + 1) % frames;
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
  $('download-patched').addEventListener('click', () => {
    download(output(huespin._page_patched()), 'LOGO.SYS', 'application/octet-stream');
  });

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
  $('download-converted').addEventListener('click', () => {
    download(output(huespin._page_patched()), 'LOGO.SYS', 'application/octet-stream');
  });
  $('download-gif').addEventListener('click', () => {
    const size = huespin._page_gif();
    if (size >= 0) {
      download(output(size), 'LOGO.gif', 'image/gif');
    }
  });

  // The module loads while the controls already listen: a file given
  // meanwhile opens once it is there.
  const ready = HuespinModule().then((module) => {
    huespin = module;
    say('Open a picture to begin.');
    requestAnimationFrame(tick);
  }, (error) => {
    say(`The page's code could not be loaded: ${error}`);
    throw error;
  });
})();
