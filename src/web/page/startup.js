// A startup picture's start colour: tried on the module as it is typed,
// refused values marked beside the field while the screen and the report
// stay at the last accepted, and the patched picture's download.
import { ask } from './bridge.js';
import { download, say, showReport } from './controls.js';
import { showScreen, shownBytes } from './screen.js';

const $ = (id) => document.getElementById(id);
let tried = 0;
let trying = Promise.resolve();
let refusal = ''; // why the value in the field is refused, if it is
let shown = null; // the start colour of the picture shown
let name = '';

function markStart(words) {
  refusal = words;
  $('start-message').textContent = words;
  if (words) {
    $('start').setAttribute('aria-invalid', 'true');
    $('start').setAttribute('aria-describedby', 'start-message');
  } else {
    $('start').removeAttribute('aria-invalid');
  }
}

// The startup picture named opened, shown at start colour start.
export function startupOpened(pictureName, start) {
  tried += 1;
  name = pictureName;
  shown = start;
  $('start').value = String(start);
  $('start-slider').value = String(start);
  markStart('');
}

async function tryStart(value, asking) {
  const reply = await ask({ call: 'start', colour: value });
  if (asking !== tried || reply.cancelled) {
    return;
  }
  if (reply.failed) {
    markStart(reply.text);
    say(`Shown: ${name} at start colour ${shown}, the last one accepted.`);
    return;
  }
  markStart('');
  shown = reply.start;
  $('start-slider').value = String(reply.start);
  showReport(reply.text);
  showScreen(reply);
  say(`${name}: start colour ${reply.start}.`);
}

function startTyped() {
  tried += 1;
  trying = tryStart($('start').value, tried);
}

// The patched picture of the start colour in the field, or why none.
async function downloadPatched(rules) {
  await trying;
  if (refusal) {
    say(`Nothing downloaded: ${refusal}`);
    return;
  }
  download(shownBytes(), rules.logo_name, 'application/octet-stream');
}

export function listenForStart(ready) {
  $('start').addEventListener('input', startTyped);
  $('start-slider').addEventListener('input', () => {
    $('start').value = $('start-slider').value;
    startTyped();
  });
  $('download-patched').addEventListener('click', async () => downloadPatched(await ready));
}
