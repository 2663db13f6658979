// SPDX-License-Identifier: GPL-2.0-or-later
// page_touch.js: the on-screen pads of a touch screen, beside the canvas when the screen
// is wider than tall and below it otherwise. One pad is player 1's: the d-pad on the
// left, Fire and Esc on the right; the choice of two pads gives player 1 the left side and
// player 2 the right, for two sharing a tablet. A control is held while touched and goes
// to the game as a pad's press and release (page_keys.js), so the game's own repeat
// walks a held direction; every finger is its own, so one can walk while another fires.
// In the menus the backend makes Fire Enter and the d-pad the arrows.
//
//   touchScreen()   whether the page shows the pads (body.touch; page_canvas.js makes room)
//   showPads(two)   one player's pad, or two (page_padmode.js shows one on any screen)
import { padControl } from './page_keys.js';

const left = document.getElementById('pad-left');
const right = document.getElementById('pad-right');
const choice = document.getElementById('pads');
const ARROWS = { Up: '▲', Right: '▶', Down: '▼', Left: '◀' };
const CENTRE = 0.2;   // of the d-pad's half width: a touch this near the middle is no direction

const fingers = new Map();   // pointer id: { player, control } it holds
const holds = new Map();     // place: how many fingers hold it

export function touchScreen() {
  return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
}

function hold(player, control, down) {
  const place = `touch${player}.${control}`;
  const count = (holds.get(place) || 0) + (down ? 1 : -1);
  if (count > 0) holds.set(place, count);
  else holds.delete(place);
  if ((down && count === 1) || (!down && count === 0)) padControl(down, player, control, place);
}

function take(pointer, player, control) {
  const had = fingers.get(pointer);
  if (had && had.control === control) return;
  if (had) hold(had.player, had.control, false);
  if (control) {
    fingers.set(pointer, { player, control });
    hold(player, control, true);
  } else {
    fingers.delete(pointer);
  }
}

// The direction under a finger on the d-pad: the axis it is further along from the middle.
function direction(element, event) {
  const box = element.getBoundingClientRect();
  const x = (event.clientX - box.left) / box.width * 2 - 1, y = (event.clientY - box.top) / box.height * 2 - 1;
  if (Math.max(Math.abs(x), Math.abs(y)) < CENTRE) return null;
  return Math.abs(x) > Math.abs(y) ? (x > 0 ? 'Right' : 'Left') : (y > 0 ? 'Down' : 'Up');
}

function button(control, text) {
  const element = document.createElement('button');
  element.type = 'button';
  element.tabIndex = -1;
  element.className = 'control ' + control.toLowerCase();
  element.dataset.control = control;
  element.setAttribute('aria-label', control);
  element.textContent = text;
  return element;
}

// Touch and mouse through pointer events, held on the element that was touched
// (setPointerCapture); a click without a pointer (a screen reader's) presses and lets go.
// The touchstart is refused to the browser as well: left to it, chromium holds the page's
// timers back for 100 ms in case a gesture follows, and the game's next pass with them.
function held(element, player, controlAt) {
  element.addEventListener('touchstart', event => event.preventDefault(), { passive: false });
  element.addEventListener('pointerdown', event => {
    event.preventDefault();
    element.setPointerCapture(event.pointerId);
    take(event.pointerId, player, controlAt(event));
  });
  element.addEventListener('pointermove', event => {
    if (fingers.has(event.pointerId) || element.hasPointerCapture(event.pointerId)) take(event.pointerId, player, controlAt(event));
  });
  for (const end of ['pointerup', 'pointercancel', 'lostpointercapture'])
    element.addEventListener(end, event => take(event.pointerId, player, null));
  element.addEventListener('click', event => {
    if (event.detail !== 0) return;
    const control = event.target.dataset.control;
    if (control) { hold(player, control, true); hold(player, control, false); }
  });
}

function dpad(player) {
  const element = document.createElement('div');
  element.className = 'dpad';
  for (const [control, text] of Object.entries(ARROWS)) element.appendChild(button(control, text));
  held(element, player, event => direction(element, event));
  return element;
}

function buttons(player) {
  const element = document.createElement('div');
  element.className = 'buttons';
  for (const [control, text] of [['Fire', 'Fire'], ['Esc', 'Esc']]) {
    const b = button(control, text);
    held(b, player, () => control);
    element.appendChild(b);
  }
  return element;
}

function group(player, ...parts) {
  const element = document.createElement('div');
  element.className = 'pad';
  element.setAttribute('role', 'group');
  element.setAttribute('aria-label', `Player ${player}`);
  for (const part of parts) element.appendChild(part);
  return element;
}

// One pad split over both sides, or a whole pad on each side.
export function showPads(two) {
  for (const [pointer, finger] of fingers) { fingers.delete(pointer); hold(finger.player, finger.control, false); }
  left.replaceChildren(two ? group(1, dpad(1), buttons(1)) : group(1, dpad(1)));
  right.replaceChildren(two ? group(2, dpad(2), buttons(2)) : group(1, buttons(1)));
  document.body.classList.toggle('two', two);
  choice.textContent = two ? 'One player' : 'Two players';
  window.dispatchEvent(new Event('resize'));   // the canvas makes room for them
}

if (touchScreen()) {
  document.body.classList.add('touch');
  showPads(false);
}
choice.addEventListener('click', () => showPads(!document.body.classList.contains('two')));
window.addEventListener('contextmenu', event => { if (event.target.closest && event.target.closest('.pad')) event.preventDefault(); });
