// Before and after: the original picture, as it lands on the 4:3 screen in
// true colour, laid over the startup screen left of a line the user moves
// with the slider, its keys, or by dragging across the screen.

const $ = (id) => document.getElementById(id);

function split(percent) {
  $('stack').style.setProperty('--split', `${percent}%`);
  $('split').setAttribute('aria-valuetext', `${percent}% original, ${100 - percent}% result`);
}

// The line follows a press dragged across the screen.
function dragged(event) {
  const box = $('stack').getBoundingClientRect();
  const percent = Math.round(((event.clientX - box.left) / box.width) * 100);
  $('split').value = String(Math.min(100, Math.max(0, percent)));
  split(Number($('split').value));
}

// The original shown beside the result, or, given null, none.
export function showOriginal(original) {
  const shown = original !== null;
  for (const id of ['original', 'divider', 'compare']) {
    $(id).hidden = !shown;
  }
  $('stack').classList.toggle('comparing', shown);
  if (!shown) {
    return;
  }
  const canvas = $('original');
  canvas.width = original.width;
  canvas.height = original.height;
  const pixels = new Uint8ClampedArray(original.pixels.buffer, original.pixels.byteOffset,
    original.width * original.height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, original.width), 0, 0);
}

export function startCompare() {
  split(Number($('split').value));
  $('split').addEventListener('input', () => split(Number($('split').value)));
  const stack = $('stack');
  stack.addEventListener('pointerdown', (event) => {
    if (stack.classList.contains('comparing') && event.button === 0) {
      stack.setPointerCapture(event.pointerId);
      dragged(event);
    }
  });
  stack.addEventListener('pointermove', (event) => {
    if (stack.hasPointerCapture(event.pointerId)) {
      dragged(event);
    }
  });
}
