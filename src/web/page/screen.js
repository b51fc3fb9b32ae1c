// The startup screen on the page's canvas: each point's palette entry and
// every frame's palette come from the worker; this only looks each point's
// colour up, frame after frame. The player's controls, the zoom and the
// original beside the result are started with it.
import { startCompare } from './compare.js';
import { startZoom } from './zoom.js';

export { showOriginal } from './compare.js';

const $ = (id) => document.getElementById(id);
let rules = null;
let canvas = null;
let image = null;
let animation = { frames: 0 };
let step = 0;
let shownAt = 0;
let playing = true;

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

function draw() {
  if (animation.frames === 0) {
    canvas.clearRect(0, 0, rules.screen_width, rules.screen_height);
    $('frame-shown').textContent = '';
    return;
  }
  const entries = rules.palette_entries;
  const colours = new Uint32Array(animation.palettes.buffer, step * entries * 4, entries);
  lookUp(new Uint32Array(image.data.buffer), colours, animation.entries);
  canvas.putImageData(image, 0, 0);
  $('frame-shown').textContent = `frame ${step + 1} of ${animation.frames}`;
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

// What the worker said of a startup screen, from its first frame; nothing
// when it has no frames.
export function showScreen(shown) {
  animation = shown.frames > 0 ? shown : { frames: 0 };
  step = 0;
  $('screen-section').hidden = animation.frames === 0;
  draw();
}

// The bytes of the startup picture shown.
export function shownBytes() {
  return animation.logo;
}

function play(wanted) {
  playing = wanted;
  $('pause').textContent = playing ? 'Pause' : 'Play';
}

function stepOnce() {
  play(false);
  if (animation.frames > 0) {
    step = (step + 1) % animation.frames;
    draw();
  }
}

// Pause and play, a step at a time, and the speed; an animation asked to
// move less starts paused.
function startPlayer() {
  play(!matchMedia('(prefers-reduced-motion: reduce)').matches);
  $('pause').addEventListener('click', () => play(!playing));
  $('step').addEventListener('click', stepOnce);
  $('speed').addEventListener('input', () => {
    $('speed-shown').textContent = $('speed').value;
  });
}

// The screen's size from the programs' rules, and the animation started.
export function startScreen(given) {
  rules = given;
  $('screen').width = rules.screen_width;
  $('screen').height = rules.screen_height;
  canvas = $('screen').getContext('2d');
  image = new ImageData(rules.screen_width, rules.screen_height);
  warmUp();
  startPlayer();
  startZoom();
  startCompare();
  requestAnimationFrame(tick);
}

