// The page's own part: it takes the pictures the user gives, hands them
// to the worker that runs huespin's code compiled to WebAssembly, shows
// what that code says and draws the frames it gives. It computes nothing
// of the pictures itself and holds none of the programs' rules: their
// defaults, limits, choices and messages come from the code. Once loaded,
// it asks nothing of the network.
import { ask, cancelSlowWork, restart, startBridge } from './bridge.js';
import { download, say, showReport, takeRules } from './controls.js';
import { listenForDownloads } from './downloads.js';
import { listenForPictures } from './input.js';
import { showOriginal, showScreen, startScreen } from './screen.js';
import { markRefused, sameSettings, setDefaults, settings } from './settings.js';
import { listenForStart, startupOpened } from './startup.js';

const $ = (id) => document.getElementById(id);
let rules = null;
let kind = null; // of the picture open
let source = null; // the picture open, { file } or { built }, and the layer taken,
let layerFile = null; // which the worker keeps
let pictureName = '';
let note = ''; // what the status adds of how the picture came
let converting = null;
let scaledMode = null; // the mode the worker's picture is laid out for
let layerScaled = false;
let shownSettings = null; // the settings of the result shown
let keptSettings = null; // settings whose picture could not be made: the last result stays
let keptWhy = ''; // and why it could not
let conversion = null; // the one under way: { wanted, promise }
let convertAsked = 0;

function mode() {
  return $('mode').value;
}

function openRequest(layout) {
  const request = source.file ? { call: 'open', file: source.file } : { call: source.built };
  return { ...request, mode: layout, slow: true };
}

// A new worker is given the picture and the layer again.
function handOverAgain() {
  scaledMode = null;
  layerScaled = false;
  shownSettings = null;
  conversion = null;
  if (source) {
    scaledMode = mode();
    ask(openRequest(scaledMode));
  }
  if (layerFile) {
    ask({ call: 'layer', file: layerFile });
  }
}

// Shown while the worker works.
function working(waiting) {
  $('working').hidden = waiting === 0;
}

// Opening a picture: the latest given is the one shown.
async function openPicture(given, howItCame) {
  await ready;
  clearTimeout(converting);
  // A file refused unread leaves the worker's picture as it was, unless
  // the work on it was ended.
  const before = { source, kind, scaledMode };
  source = null;
  const ended = cancelSlowWork();
  source = given;
  kind = null;
  say(`Reading ${given.file ? given.file.name : 'the picture'}…`);
  scaledMode = mode();
  const reply = await ask(openRequest(scaledMode));
  if (reply.cancelled || given !== source) {
    return;
  }
  if (reply.refused && !ended) {
    ({ source, kind, scaledMode } = before);
  }
  if (reply.error || reply.refused) {
    if (given === source) {
      source = null;
      restart('');
    }
    say(reply.refused || reply.error);
    return;
  }
  showOpened(reply, howItCame);
}

function showOpened(reply, howItCame) {
  layerScaled = false;
  shownSettings = null;
  keptSettings = null;
  conversion = null;
  kind = reply.kind;
  pictureName = reply.name;
  note = howItCame ? ` ${howItCame}` : '';
  $('startup').hidden = kind !== rules.kinds.startup || reply.shutdown === 1;
  $('convert').hidden = kind !== rules.kinds.other;
  showOriginal(reply.original || null);
  showScreen(reply);
  if (kind === rules.kinds.startup) {
    startupOpened(pictureName, reply.start);
    showReport(reply.text);
    say(`${pictureName} is ${reply.shutdown === 1 ? 'a shutdown picture that Windows shows still'
      : 'a startup picture that Windows 95 shows'}.${note}`);
  } else if (kind === rules.kinds.other) {
    say(`${pictureName} can be made into a startup picture.${note}`);
    showReport('');
    convertNow();
  } else {
    source = null;
    showReport(reply.text);
    say(`${reply.status || reply.text.split('\n')[0]}${note}`);
  }
}

// Converting, with the settings as they stand, a little after the last
// change, so that a slider's run converts once.
function convertSoon() {
  clearTimeout(converting);
  converting = setTimeout(convertNow, 150);
}

// Makes the result of the settings on screen, unless it is shown or under
// way already: resolves to whether it is shown, and why not.
function convertNow() {
  clearTimeout(converting);
  if (rules === null || kind !== rules.kinds.other) {
    return Promise.resolve({ shown: false, why: 'Open a picture to convert first.' });
  }
  const wanted = settings();
  if (conversion && sameSettings(conversion.wanted, wanted)) {
    return conversion.promise;
  }
  // With another under way, what is shown is about to change: ask again.
  if (conversion === null && sameSettings(wanted, shownSettings)) {
    markRefused(null);
    sayMade(pictureName, wanted);
    return Promise.resolve({ shown: true, why: '' });
  }
  // The picture of these settings could not be made: the one shown is of
  // others, and no download gives it for these.
  if (conversion === null && sameSettings(wanted, keptSettings)) {
    markRefused(null);
    say(`${keptWhy}. The last picture made stays.`);
    return Promise.resolve({ shown: false, why: keptWhy });
  }
  if (wanted.layered === 1 && !layerFile) {
    const why = 'Choose the picture to animate.';
    markRefused('animated', why);
    return Promise.resolve({ shown: false, why });
  }
  conversion = { wanted, promise: convert(wanted) };
  return conversion.promise;
}

async function convert(wanted) {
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
  const name = pictureName;
  say('Converting…');
  const reply = await ask({ call: 'convert', ...wanted, slow: true });
  if (conversion && conversion.wanted === wanted) {
    conversion = null;
  }
  if (asking !== convertAsked || reply.cancelled) {
    return conversion ? conversion.promise : { shown: false, why: reply.error || '' };
  }
  if (reply.error) {
    say(reply.error);
    restart(reply.error);
    return { shown: false, why: reply.error };
  }
  return showConverted(wanted, name, reply);
}

function showConverted(wanted, name, reply) {
  if (reply.failed === rules.settings_refused) {
    markRefused(reply.field, reply.text);
    say(shownSettings ? `Shown: ${name} as the last settings accepted make it.` :
      `${name} can be made into a startup picture.`);
    return { shown: false, why: reply.text };
  }
  markRefused(null);
  if (reply.failed) {
    keptSettings = wanted;
    keptWhy = reply.status || reply.text.split('\n')[0];
    say(shownSettings ? `${keptWhy}. The last picture made stays.` : keptWhy);
    return { shown: false, why: keptWhy };
  }
  shownSettings = wanted;
  keptSettings = null;
  $('convert-start-slider').value = wanted.colour;
  showReport(reply.text);
  showOriginal(reply.original || null);
  showScreen(reply);
  sayMade(name, wanted);
  return { shown: true, why: '' };
}

// What the screen shows, with how the picture came the first time only.
function sayMade(name, made) {
  say(`${name}, made into a startup picture: ${made.mode}.${note}`);
  note = '';
}

// Takes file as the animated picture, or, without one, the one taken
// before; one that cannot be read is told and changes nothing.
async function takeLayer(file, howItCame) {
  await ready;
  if (file) {
    note = howItCame ? ` ${howItCame}` : '';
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
    if (shownSettings && shownSettings.layered === 1) {
      shownSettings = null;
    }
    keptSettings = null;
    conversion = null;
    $('animated-layer').checked = true;
  }
  convertNow();
}

// A download of the settings on screen: converted first when they are
// not what is shown.
async function downloadConverted(give) {
  const outcome = await convertNow();
  if (!outcome.shown) {
    say(outcome.why ? `Nothing downloaded: ${outcome.why}` : 'Nothing downloaded.');
    return;
  }
  await give();
}

// The controls.
listenForPictures((file, howItCame) => file && openPicture({ file }, howItCame), takeLayer);
$('try-sample').addEventListener('click', () => openPicture({ built: 'sample' }, ''));
$('try-photograph').addEventListener('click', () => openPicture({ built: 'photograph' }, ''));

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
$('reset-settings').addEventListener('click', () => {
  setDefaults(rules);
  convertNow();
});
$('download-gif').addEventListener('click', () => downloadConverted(async () => {
  const asking = convertAsked;
  say('Making the GIF…');
  const reply = await ask({ call: 'gif', slow: true });
  if (reply.gif && asking === convertAsked) {
    sayMade(pictureName, shownSettings);
    download(reply.gif, rules.gif_name, 'image/gif');
  }
}));

// The worker loads while the controls already listen: a picture given
// meanwhile opens once it is there.
const ready = startBridge(working, handOverAgain).then(() => ask({ call: 'rules' })).then((reply) => {
  if (reply.error) {
    throw new Error(reply.error);
  }
  rules = reply.rules;
  takeRules(rules);
  setDefaults(rules);
  startScreen(rules);
  say('Open a picture to begin.');
  return rules;
}).catch((error) => {
  say(`The page's code could not be loaded: ${error.message}`);
  throw error;
});
listenForStart(ready);
listenForDownloads(ready, downloadConverted);
