// SPDX-License-Identifier: GPL-2.0-or-later
// page_probe.js: what the tests and benchmarks read, as window.zandrovia: when the first
// frame came, the sound made, the screen's text, the passes of a match; and the line
// under the screen, whose every message the probe keeps too.
//
//   probe             window.zandrovia; the other modules fill in its fields
//   say(text)         the line under the screen
//   probeGain(gain)   the gain node whose value audioGain() reports
//   noteAsked()       a note the game sounded, heard or not
//   passed(at)        the backend's mark of a pass of a match
//   wantsText(), screenText(text)   the rows the backend passes when asked for them
const statusLine = document.getElementById('status');
let gainNode = null;
let passNotes = 0;   // notes since the last pass

export const probe = window.zandrovia = {
  firstFrameAt: 0, frames: 0, ended: null, messages: [],
  // The screen's rows as of the last frame once watchText() is called (or from the start
  // when the page is opened with window.zandroviaWatchText set), and when they last changed.
  text: window.zandroviaWatchText ? '' : null, textChangedAt: 0,
  watchText() { if (this.text === null) this.text = ''; },
  audio: { state: 'off', frames: 0, sounding: 0, notes: 0 },
  audioGain() { return gainNode ? gainNode.gain.value : null; },   // what reaches the speakers
  // Once recordPasses() is called: for every pass of a match, when it polled after its
  // wait on music (performance seconds) and how many notes it sounded before.
  passes: null, lastPassAt: -Infinity,
  recordPasses() { this.passes = []; },
};

export function say(text) {
  statusLine.textContent = text;
  probe.messages.push(text);
}

export function probeGain(gain) { gainNode = gain; }

export function noteAsked() {
  probe.audio.notes++;
  passNotes++;
}

export function passed(at) {
  probe.lastPassAt = at;   // a match is being played
  if (!probe.passes) return;
  probe.passes.push([at, passNotes]);
  passNotes = 0;
}

export function wantsText() { return probe.text !== null; }

export function screenText(text) {
  if (text !== probe.text) probe.textChangedAt = performance.now();
  probe.text = text;
}
