// The convert settings on screen: read as the module takes them, set back
// to the programs' defaults, and a refused one marked beside its field.

const $ = (id) => document.getElementById(id);

// The field that holds each setting the module may refuse, and where its
// message goes.
const fields = {
  start: ['convert-start'],
  mode: ['mode'],
  band: ['band-first', 'band-last'],
  animated: ['animated-band', 'animated-layer', 'animated-none'],
};

function animatedPart() {
  return document.querySelector('input[name="animated"]:checked').value;
}

// The settings as the module's page_convert takes them.
export function settings() {
  const part = animatedPart();
  return {
    colour: $('convert-start').value,
    mode: $('mode').value,
    banded: part === 'band' ? 1 : 0,
    first: $('band-first').value,
    last: $('band-last').value,
    layered: part === 'layer' ? 1 : 0,
    reversed: $('reversed').checked ? 1 : 0,
    dither: $('dither').checked ? 1 : 0,
  };
}

// Whether two settings give the same picture: the band's rows count only
// while there is a band.
export function sameSettings(one, other) {
  if (one === null || other === null) {
    return false;
  }
  const rowsCount = one.banded === 1;
  return Object.keys(one).every((key) =>
    (!rowsCount && (key === 'first' || key === 'last')) || one[key] === other[key]);
}

// Every convert setting as the programs' rules have it by default.
export function setDefaults(rules) {
  for (const id of ['convert-start', 'convert-start-slider']) {
    $(id).value = String(rules.start);
  }
  $('mode').value = rules.mode;
  $('band-first').value = String(rules.band_first);
  $('band-last').value = String(rules.band_last);
  $('animated-band').checked = true;
  $('reversed').checked = rules.reversed === 1;
  $('dither').checked = rules.dither === 1;
}

// The message beside the first field of a setting, made when first needed.
function messageOf(setting) {
  if (setting === 'start') {
    return $('convert-start-message');
  }
  const id = `${setting}-message`;
  let message = $(id);
  if (!message) {
    message = document.createElement('p');
    message.id = id;
    message.className = 'message';
    message.setAttribute('role', 'alert');
    const field = $(fields[setting][0]);
    (field.closest('.controls') || field).after(message);
  }
  return message;
}

// Marks the field of setting as refused with words, or, with no setting,
// clears every mark.
export function markRefused(setting, words) {
  for (const [name, ids] of Object.entries(fields)) {
    for (const id of ids) {
      if (name === setting) {
        $(id).setAttribute('aria-invalid', 'true');
      } else {
        $(id).removeAttribute('aria-invalid');
      }
    }
    if (name === setting || $(`${name}-message`) || name === 'start') {
      messageOf(name).textContent = name === setting ? words : '';
    }
  }
  if (setting) {
    $(fields[setting][0]).setAttribute('aria-describedby', messageOf(setting).id);
  }
}
