// SPDX-License-Identifier: GPL-2.0-or-later
// page_stages.js: the stage file where the game reads it, in /play of the in-memory file
// system: the bundled KORVAX.MAP, or one the player dropped on the page or picked with
// its button. A file dropped is a recording instead when it looks like one.
//
//   prepareStages()   before main: the stage file handed over, or the bundled one fetched
import { say } from './page_probe.js';
import { join } from './page_join.js';
import { replaying, prepareRun, stageGiven, playRecording } from './page_recordings.js';

const STAGE_FILE = 'KORVAX.MAP';
const RECORDING_MAGIC = 'zandrovia-replay';  // how every recording begins
const WORK_DIR = '/play';
const stageInput = document.getElementById('stage-file');

// A stage file from the player replaces the bundled one; the game reads it at the next
// Start, with its own checks and messages. The old file is unlinked first, so that a
// stage list open on the screen keeps reading the file it opened.
function useStageFile(file) {
  if (!file) return;
  if (join.wanted) { say('The room plays the stages of its server.'); return; }
  file.arrayBuffer().then(buffer => {
    if (!stageGiven(file.name, new Uint8Array(buffer))) return;
    const path = WORK_DIR + '/' + STAGE_FILE;
    try { FS.unlink(path); } catch (error) { /* there was none */ }
    FS.writeFile(path, new Uint8Array(buffer));
    say(file.name + ' (' + buffer.byteLength + ' bytes) is the stage file now; it is read at the next Start.');
  });
}

// A file dropped on the page is a recording when it begins as one, or has a
// recording's name (a broken one is then refused by the game with its own message);
// anything else is a stage file, which has no mark of its own.
function takeDroppedFile(file) {
  if (!file) return;
  file.slice(0, RECORDING_MAGIC.length).arrayBuffer().then(head => {
    const begins = String.fromCharCode.apply(null, new Uint8Array(head)) === RECORDING_MAGIC;
    if (begins || /\.rec$/i.test(file.name)) playRecording(file);
    else useStageFile(file);
  });
}

// Before main; a stage file the player gave, handed over with a reload, is written
// instead of the bundled one, which is then not fetched.
export function prepareStages() {
  FS.mkdir(WORK_DIR);
  FS.chdir(WORK_DIR);
  const given = prepareRun();
  if (given) {
    FS.writeFile(WORK_DIR + '/' + STAGE_FILE, given.bytes);
    say(given.name + ' is the stage file' + (replaying ? '.' : ' now.'));
    return;
  }
  addRunDependency('stages');
  fetch(STAGE_FILE).then(r => r.ok ? r.arrayBuffer() : Promise.reject(r.status)).then(buffer => {
    FS.writeFile(WORK_DIR + '/' + STAGE_FILE, new Uint8Array(buffer));
  }).catch(() => say('The bundled ' + STAGE_FILE + ' could not be loaded; drop one on the page.'))
    .finally(() => removeRunDependency('stages'));
}

stageInput.addEventListener('change', () => { useStageFile(stageInput.files[0]); stageInput.value = ''; });
window.addEventListener('dragover', event => { event.preventDefault(); event.dataTransfer.dropEffect = 'copy'; });
window.addEventListener('drop', event => {
  event.preventDefault();
  takeDroppedFile(event.dataTransfer.files[0]);
});
