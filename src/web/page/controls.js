// The page's controls as the programs' rules set them, and what it says
// and offers.

const $ = (id) => document.getElementById(id);

// What each fill mode does, told beside its name.
const modeWords = {
  fill: 'its middle 4:3 part',
  fit: 'all of it, with black bars',
  stretch: 'all of it, reshaped',
};

// The programs' defaults and choices, set into the controls.
export function takeRules(rules) {
  for (const name of rules.modes) {
    $('mode').append(new Option(`${name}: ${modeWords[name] || name}`, name));
  }
  for (const id of ['start-slider', 'convert-start-slider']) {
    $(id).max = String(rules.largest_colour);
  }
  for (const id of ['band-first', 'band-last']) {
    $(id).max = String(rules.lowest_row);
  }
  for (const element of document.querySelectorAll('.largest-colour')) {
    element.textContent = String(rules.largest_colour);
  }
  $('speed').value = String(rules.frames_per_second);
  $('speed-shown').textContent = $('speed').value;
  for (const id of ['download-patched', 'download-converted']) {
    $(id).textContent = `Download ${rules.logo_name}`;
  }
  $('download-logow').textContent = `Download ${rules.shutting_down_name}`;
  $('download-logos').textContent = `Download ${rules.safe_to_turn_off_name}`;
}

export function say(message) {
  $('status').textContent = message;
}

export function showReport(report) {
  $('report').textContent = report;
  $('report-section').hidden = report === '';
}

export function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
