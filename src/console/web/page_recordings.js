// SPDX-License-Identifier: GPL-2.0-or-later
// page_recordings.js: every run of the page records itself (--record) into the file
// system, a whole line flushed at every event, so "Save recording" hands out a whole
// recording up to that moment, in the middle of a run or after its end. The program's
// main runs once in a page, so a recording is played back by a fresh one: the page
// reloads with the recording (and the stage file the player gave, if any) handed over in
// sessionStorage, and the new page runs --replay on it. That starts the program from
// nothing, whatever state the old run was in (in a wait, ended, or refused).
//
//   replaying            whether this page plays a recording handed over
//   runArguments()       --record, or --replay of that recording
//   prepareRun()         before main: the folder and the recording; the stage file to write
//   stageGiven(name, bytes)   a stage file the player gave; whether the game takes it now
//   playRecording(file)  a recording the player gave, played in a fresh page
//   showPlayButton()     offers a normal run after a replay
//   replayMark(mark)     the replay's speed or pause, from the program
import { probe, say } from './page_probe.js';
import { startSound, resumeSound } from './page_sound.js';

const RECORD_DIR = '/recordings';            // outside the game's folder
const RECORD_PATH = RECORD_DIR + '/run.rec';
const HANDOVER_KEY = 'zandrovia.handover';
const saveButton = document.getElementById('save');
const recordingInput = document.getElementById('recording-file');
const playButton = document.getElementById('play');

function toBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

function fromBase64(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

// A file handed over: { name, data } with the bytes in base64.
function handedFile(value) {
  if (!value || typeof value.name !== 'string' || typeof value.data !== 'string') return null;
  return { name: value.name, data: value.data, bytes: fromBase64(value.data) };
}

// What the page before this one handed over, taken once: a reload after it starts as
// usual. { replay, stage }, either of them missing.
function takeHandover() {
  try {
    const text = sessionStorage.getItem(HANDOVER_KEY);
    if (text === null) return {};
    sessionStorage.removeItem(HANDOVER_KEY);
    const value = JSON.parse(text) || {};
    return { replay: handedFile(value.replay), stage: handedFile(value.stage) };
  } catch (error) {
    return {};   // no storage here, or not ours
  }
}

// Starts the page afresh with these files handed over.
function restartWith(value, what) {
  const plain = {};
  for (const key of ['replay', 'stage']) if (value[key]) plain[key] = { name: value[key].name, data: value[key].data };
  try {
    sessionStorage.setItem(HANDOVER_KEY, JSON.stringify(plain));
  } catch (error) {
    say(what + ' cannot be handed to a new run of the page: ' + error.message);
    return;
  }
  location.reload();
}

const handover = takeHandover();
export const replaying = !!handover.replay;
let playerStage = handover.stage;   // the stage file the player gave: { name, data, bytes }
let runStartedAt = new Date();
let runBegun = false;
let stageChangedInRun = false;

// A file name as the file system takes it, in the recordings' folder.
function safeName(name) {
  const base = name.replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._()+ -]/g, '_').slice(0, 100);
  return /^\.*$/.test(base) ? 'recording.rec' : base;
}

const replayPath = replaying ? RECORD_DIR + '/' + safeName(handover.replay.name) : null;

export function runArguments() { return replaying ? ['--replay', replayPath] : ['--record', RECORD_PATH]; }

// Before main: the recordings' folder and the recording to play; returns the stage file
// the player gave, which the game reads instead of the bundled one (null: none).
export function prepareRun() {
  FS.mkdir(RECORD_DIR);
  if (replaying) FS.writeFile(replayPath, handover.replay.bytes);
  runStartedAt = new Date();
  runBegun = true;
  return playerStage || null;
}

// A stage file the player picked or dropped; false when the game must not read it now.
// During a replay the game keeps the file it was recorded with; the new one is kept
// for the next run.
export function stageGiven(name, bytes) {
  playerStage = { name, data: toBase64(bytes), bytes };
  if (replaying) {
    say(name + ' will be the stage file of the next run; the replay keeps its own.');
    return false;
  }
  if (runBegun && probe.ended === null) stageChangedInRun = true;
  return true;
}

// zandrovia-YYYYMMDD-HHMMSS.rec, the moment the run began, local time.
function recordingName() {
  const t = runStartedAt, two = n => String(n).padStart(2, '0');
  return 'zandrovia-' + t.getFullYear() + two(t.getMonth() + 1) + two(t.getDate()) + '-' +
         two(t.getHours()) + two(t.getMinutes()) + two(t.getSeconds()) + '.rec';
}

function saveRecording() {
  let bytes = null;
  try { bytes = FS.readFile(RECORD_PATH); } catch (error) { /* the run has not begun */ }
  if (!bytes || !bytes.length) { say('Nothing is recorded yet.'); return; }
  const name = recordingName();
  const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  say('Saved ' + name + ' (' + bytes.length + ' bytes).' + (stageChangedInRun
      ? ' The stage file was replaced during this run; the recording holds the new one from the Start that read it.'
      : ''));
}

// 64-bit FNV-1a, as the program names a stage file in a recording's header.
function fingerprint(bytes) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);
  return hash.toString(16).padStart(16, '0');
}

// A recording of format 2 carries every stage file its run read after the first, and a
// page's run begins with the bundled file unless the player gave one before it: the
// player's file goes with it only when it is the one the header names.
function stageFor(recording) {
  const text = new TextDecoder().decode(recording.subarray(0, 4096));
  if (!playerStage || !text.startsWith('zandrovia-replay 2\n')) return playerStage;
  const named = /\nstage \S+ ([0-9a-f]{16})\n/.exec(text);
  return named && named[1] !== fingerprint(playerStage.bytes) ? null : playerStage;
}

export function playRecording(file) {
  if (!file) return;
  file.arrayBuffer().then(buffer => {
    const bytes = new Uint8Array(buffer);
    restartWith({ replay: { name: file.name, data: toBase64(bytes) }, stage: stageFor(bytes) }, file.name);
  });
}

export function replayMark(mark) {
  say(handover.replay.name + ': ' + mark + '. Space pauses, + and - change the speed, . steps while paused, Esc ends it.');
}

export function showPlayButton() { playButton.hidden = false; }

// A replay starts without a key or a click on this page: the sound starts now if the
// browser lets it, or else at the first one.
function startReplayPage() {
  document.body.classList.add('replay');
  say('Playing the recording ' + handover.replay.name + ' (REPLAY x1): Space pauses, + and - change the speed, Esc ends it.');
  startSound();
  window.addEventListener('pointerdown', resumeSound);
  window.addEventListener('keydown', resumeSound);
}

saveButton.addEventListener('click', saveRecording);
recordingInput.addEventListener('change', () => { playRecording(recordingInput.files[0]); recordingInput.value = ''; });
playButton.addEventListener('click', () => restartWith({ stage: playerStage }, 'The stage file'));
for (const button of [saveButton, playButton]) button.addEventListener('mouseup', () => button.blur());
if (replaying) startReplayPage();
