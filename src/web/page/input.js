// How pictures come to the page: the chooser, a drop and a paste. A drop
// or paste with no file in it changes nothing.

const $ = (id) => document.getElementById(id);

// The files a drop or paste carries, in order.
function filesOf(transfer) {
  return transfer ? [...transfer.files] : [];
}

// The chooser shows the name of the file taken, as if it had been chosen.
function showTaken(chooser, file) {
  const taken = new DataTransfer();
  taken.items.add(file);
  chooser.files = taken.files;
}

// Calls open(file, note) for each picture given, note saying what else
// came with it, and takeLayer(file) for one dropped on the layer's chooser.
export function listenForPictures(open, takeLayer) {
  // A chooser forgets its file as it opens again, so that choosing the
  // same file again opens it again.
  $('file').addEventListener('click', () => {
    $('file').value = '';
  });
  $('file').addEventListener('change', (event) => open(event.target.files[0], ''));
  $('layer').addEventListener('change', (event) => takeLayer(event.target.files[0], ''));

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
    const files = filesOf(event.dataTransfer);
    if (files.length === 0) {
      return;
    }
    const note = files.length > 1 ?
      `Took ${files[0].name}, the first of the ${files.length} files dropped.` : '';
    if (event.target === $('layer')) {
      showTaken($('layer'), files[0]);
      takeLayer(files[0], note);
    } else {
      showTaken($('file'), files[0]);
      open(files[0], note);
    }
  });

  document.addEventListener('paste', (event) => {
    const files = filesOf(event.clipboardData);
    if (files.length === 0) {
      return;
    }
    event.preventDefault();
    showTaken($('file'), files[0]);
    open(files[0], '');
  });
}
