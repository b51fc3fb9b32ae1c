// The startup screen's size: fitted to the room there is, or 1 or 2 CSS
// px a point, and full screen on its own box (Esc leaves).

const $ = (id) => document.getElementById(id);

function zoomed() {
  $('screen-box').dataset.zoom = document.querySelector('input[name="zoom"]:checked').value;
}

function toldFullScreen() {
  const full = document.fullscreenElement === $('screen-box');
  $('full-screen').textContent = full ? 'Leave full screen' : 'Full screen';
}

export function startZoom() {
  for (const radio of document.querySelectorAll('input[name="zoom"]')) {
    radio.addEventListener('change', zoomed);
  }
  zoomed();
  $('full-screen').hidden = !document.fullscreenEnabled;
  $('full-screen').addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      $('screen-box').requestFullscreen();
    }
  });
  document.addEventListener('fullscreenchange', toldFullScreen);
  // Where the browser leaves Esc to the page, it still leaves full screen.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && document.fullscreenElement) {
      document.exitFullscreen();
    }
  });
}
