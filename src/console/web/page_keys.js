// SPDX-License-Identifier: GPL-2.0-or-later
// page_keys.js: the keyboard. Presses and releases are kept for the game in order, each
// with the moment the browser saw it; F11 and Alt+Enter are the page's (full screen).
//
//   takeKey()       the oldest key kept, or undefined
//   keyWaiting()    whether one is kept
//   onKey(wake)     wake() at the next key kept (null: no longer)
//   padControl(down, player, control, place)   a pad's control pressed or let go (page_pads.js, page_touch.js)
import { probe } from './page_probe.js';
import { toggleFullScreen } from './page_canvas.js';
import { startSound, resumeSound } from './page_sound.js';

const keys = [];
const KEY_LIMIT = 256;
const KEY_DOWN = 0, KEY_UP = 1, KEYS_LOST = 2, PAD_DOWN = 3, PAD_UP = 4;   // as web_backend.cpp takes them
let keyWake = null;    // ends an idle sleep when a key comes

function modifiers(event) {
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
         (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0);
}

// Every key goes to the game while the page has the keyboard, the keys the browser
// would use itself (Tab, F1, F5, Space, Backspace ...) included; combinations with
// Ctrl or the system key stay the browser's as well. The game makes its own key repeat
// from presses and releases: the browser's repeats are not passed on.
// A text field of the page (the player's name) takes its own keys.
const typing = event => event.target instanceof HTMLInputElement && event.target.type === 'text';

function keyDown(event) {
  startSound();
  if (event.isComposing || probe.ended !== null || typing(event)) return;
  if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
    event.preventDefault();
    if (!event.repeat) toggleFullScreen();
    return;
  }
  if (event.metaKey) return;
  if (!event.ctrlKey || event.altKey) event.preventDefault();
  if (!event.repeat) keep({ kind: KEY_DOWN, key: event.key, code: event.code, modifiers: modifiers(event), at: event.timeStamp });
}

function keyUp(event) {
  if (probe.ended === null && !typing(event)) keep({ kind: KEY_UP, key: event.key, code: event.code, modifiers: 0, at: event.timeStamp });
}

// The page lost the keyboard: it will not hear the releases.
function keysLost() {
  if (probe.ended === null) keep({ kind: KEYS_LOST, key: '', code: '', modifiers: 0, at: performance.now() });
}

function keep(event) {
  keys.push(event);
  if (keys.length > KEY_LIMIT) keys.shift();
  if (keyWake) keyWake();
}

// The backend makes the key of a control ("Up" ... "Fire", "Enter", "Esc") for the
// player; place tells each held control apart, as event.code tells keys.
export function padControl(down, player, control, place) {
  if (down) { startSound(); resumeSound(); }
  if (probe.ended === null) keep({ kind: down ? PAD_DOWN : PAD_UP, key: control, code: place, modifiers: player, at: performance.now() });
}

export function takeKey() { return keys.shift(); }

export function keyWaiting() { return keys.length > 0; }

export function onKey(wake) { keyWake = wake; }

window.addEventListener('keydown', keyDown);
window.addEventListener('keyup', keyUp);
window.addEventListener('blur', keysLost);
document.addEventListener('visibilitychange', () => { if (document.hidden) keysLost(); });
