// The converted picture's downloads under the names Windows reads:
// LOGO.SYS, and, while the settings make a still picture, the two
// shutdown pictures, LOGOW.SYS and LOGOS.SYS, the same bytes.
import { download } from './controls.js';
import { shownBytes } from './screen.js';

const $ = (id) => document.getElementById(id);

// Each button, and the rule that names what it downloads.
const buttons = [
  ['download-converted', 'logo_name'],
  ['download-logow', 'shutting_down_name'],
  ['download-logos', 'safe_to_turn_off_name'],
];

// The shutdown pictures are offered for a still picture only.
function offerStill() {
  $('still-downloads').hidden = !$('animated-none').checked;
}

// downloadConverted(give) converts the settings on screen if they are not
// what is shown, then calls give.
export function listenForDownloads(ready, downloadConverted) {
  for (const [id, rule] of buttons) {
    $(id).addEventListener('click', async () => {
      const name = (await ready)[rule];
      downloadConverted(() => download(shownBytes(), name, 'application/octet-stream'));
    });
  }
  for (const id of ['animated-band', 'animated-layer', 'animated-none', 'reset-settings']) {
    $(id).addEventListener(id === 'reset-settings' ? 'click' : 'change', offerStill);
  }
  ready.then(offerStill, () => {});
}
