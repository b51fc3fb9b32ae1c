// The page's own part: it takes the files the user gives, hands them to
// the worker that runs huespin's code compiled to WebAssembly, shows what
// that code says and draws the frames it gives. It computes nothing of the
// pictures itself and holds none of the programs' rules: their defaults,
// limits and choices come from the code. Once loaded, it asks nothing of
// the network.
import { ask, cancelSlowWork, restart, startBridge } from './bridge.js';
import { download, offer, say, showReport, takeRules } from './controls.js';
import { showScreen, shownBytes, startScreen } from './screen.js';

const $ = (id) => document.getElementById(id);
let rules = null;
let kind = null; // of the file open
let pictureFile = null; // the picture opened, and the layer taken, which the worker keeps
let layerFile = null;
let converting = null;
let scaledMode = null; // the mode the worker's picture is laid out for
let layerScaled = false;

// A new worker is given the picture and the layer again.
function handOverAgain() {
  scaledMode = null;
  layerScaled = false;
  if (pictureFile) {
    scaledMode = mode();
    ask({ call: 'open', file: pictureFile, mode: scaledMode, slow: true });
  }
  if (layerFile) {
    ask({ call: 'layer', file: layerFile });
  }
}

// Shown while the worker works.
function working(waiting) {
  $('working').hidden = waiting === 0;
}

const patchDownloads = ['download-patched'];
const convertDownloads = ['download-converted', 'download-gif'];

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
  // A file refused unread leaves the worker's picture as it was, unless
  // the work on it was ended.
  const before = { pictureFile, kind, scaledMode };
  pictureFile = null;
  const ended = cancelSlowWork();
  pictureFile = file;
  kind = null;
  say(`Reading ${file.name}…`);
  scaledMode = mode();
  const reply = await ask({ call: 'open', file, mode: scaledMode, slow: true });
  if (reply.cancelled || file !== pictureFile) {
    return;
  }
  if (reply.refused && !ended) {
    ({ pictureFile, kind, scaledMode } = before);
  }
  if (reply.error || reply.refused) {
    if (file === pictureFile) {
      pictureFile = null;
      restart('');
    }
    say(reply.refused || reply.error);
    return;
  }
  layerScaled = false;
  kind = reply.kind;
  $('startup').hidden = kind !== rules.kinds.startup;
  $('convert').hidden = kind !== rules.kinds.other;
  if (kind === rules.kinds.startup) {
    $('start').value = String(reply.start);
    $('start-slider').value = String(reply.start);
    $('start-message').textContent = '';
    offer(patchDownloads, true);
    showReport(reply.text);
    say(`${file.name} is a startup picture that Windows 95 shows.`);
    showScreen(reply);
  } else if (kind === rules.kinds.other) {
    say(`${file.name} can be made into a startup picture.`);
    showReport('');
    showScreen(reply);
    convertNow();
  } else {
    pictureFile = null;
    showReport(reply.text);
    say(`${file.name} is neither a startup picture Windows 95 shows nor a picture to convert.`);
    showScreen(reply);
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
  showScreen(reply);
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
  if (rules === null || kind !== rules.kinds.other) {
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
  const refused = reply.failed === rules.settings_refused;
  message.textContent = refused ? reply.text.trim() : '';
  showReport(refused ? $('report').textContent : reply.text);
  offer(convertDownloads, !reply.failed);
  if (!refused) {
    $('convert-start-slider').value = wanted.colour;
    say(reply.failed ? 'The picture could not be converted.' :
      `${name}, made into a startup picture: ${wanted.mode}.`);
    showScreen(reply);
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

$('start').addEventListener('input', () => tryStart($('start').value));
$('start-slider').addEventListener('input', () => {
  $('start').value = $('start-slider').value;
  tryStart($('start').value);
});
for (const id of ['download-patched', 'download-converted']) {
  $(id).addEventListener('click', () => {
    download(shownBytes(), rules.logo_name, 'application/octet-stream');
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
const ready = startBridge(working, handOverAgain).then(() => ask({ call: 'rules' })).then((reply) => {
  if (reply.error) {
    throw new Error(reply.error);
  }
  rules = reply.rules;
  takeRules(rules);
  startScreen(rules);
  say('Open a picture to begin.');
}).catch((error) => {
  say(`The page's code could not be loaded: ${error.message}`);
  throw error;
});
