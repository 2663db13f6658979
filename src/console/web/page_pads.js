// SPDX-License-Identifier: GPL-2.0-or-later
// page_pads.js: gamepads (the Gamepad API's standard mapping). Each pad, in the order
// connected, is player 1, 2, 3, 4's; one connected later takes the lowest player without
// a pad, and one that goes lets its controls go. The pads are read at every display
// refresh, and what changed goes to the game as a pad's presses and releases
// (page_keys.js): the backend makes them the player's keys in a match and the menus'
// keys elsewhere, and the game's own repeat repeats them while held. Without a pad they
// are looked for twice a second.
//
//   padsAtWake(wakesAt)   the program sleeps until wakesAt (performance ms; Infinity: not at all)
//   probe.pads      the players the pads steer, by the pad's index (for the tests)
//   probe.padCost   milliseconds spent reading pads, and the refreshes that read them
//   probe.padLooks  looks without a pad: at the program's wake-ups, and on a timer of their own
import { probe } from './page_probe.js';
import { padControl } from './page_keys.js';

const DEAD_ZONE = 0.5;   // of the left stick's travel, so that a resting stick never walks
const PRESSED = 0.5;     // how far an analogue button (the right trigger) goes down to press

const players = new Map();   // pad index: { player, held: Set of controls }
probe.pads = {};
probe.padCost = { ms: 0, refreshes: 0 };
probe.padLooks = { atWake: 0, ownTimer: 0 };

const button = (pad, i) => pad.buttons[i] !== undefined && (pad.buttons[i].pressed || pad.buttons[i].value > PRESSED);
const axis = (pad, i) => pad.axes[i] || 0;

// The controls held on a pad of the standard mapping: d-pad 12..15 or the left stick;
// A / Cross (0) and the right trigger (7) fire; B / Circle (1) and Back (8) are Esc;
// Start (9) is Enter.
function controlsOf(pad) {
  const held = new Set();
  if (button(pad, 12) || axis(pad, 1) < -DEAD_ZONE) held.add('Up');
  if (button(pad, 15) || axis(pad, 0) > DEAD_ZONE) held.add('Right');
  if (button(pad, 13) || axis(pad, 1) > DEAD_ZONE) held.add('Down');
  if (button(pad, 14) || axis(pad, 0) < -DEAD_ZONE) held.add('Left');
  if (button(pad, 0) || button(pad, 7)) held.add('Fire');
  if (button(pad, 1) || button(pad, 8)) held.add('Esc');
  if (button(pad, 9)) held.add('Enter');
  return held;
}

function lowestFreePlayer() {
  const taken = new Set([...players.values()].map(p => p.player));
  for (let player = 1; player <= 4; ++player) if (!taken.has(player)) return player;
  return 0;
}

function letGo(entry, controls) {
  for (const control of controls) {
    padControl(false, entry.player, control, `pad${entry.player}.${control}`);
    entry.held.delete(control);
  }
}

function readPads() {
  const started = performance.now();
  const pads = navigator.getGamepads ? navigator.getGamepads() : [];
  const present = new Set();
  for (const pad of pads) {
    if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
    present.add(pad.index);
    let entry = players.get(pad.index);
    if (!entry) {
      const player = lowestFreePlayer();
      if (!player) continue;   // a fifth pad steers nobody until one goes
      entry = { player, held: new Set() };
      players.set(pad.index, entry);
      probe.pads[pad.index] = player;
    }
    const now = controlsOf(pad);
    letGo(entry, new Set([...entry.held].filter(c => !now.has(c))));
    for (const control of now) {
      if (entry.held.has(control)) continue;
      entry.held.add(control);
      padControl(true, entry.player, control, `pad${entry.player}.${control}`);
    }
  }
  for (const [index, entry] of players) {
    if (present.has(index)) continue;
    letGo(entry, new Set(entry.held));
    players.delete(index);
    delete probe.pads[index];
  }
  probe.padCost.ms += performance.now() - started;
  probe.padCost.refreshes++;
  if (probe.ended !== null) {
    stopLooking();
  } else if (present.size > 0) {
    withoutPads = false;
    stopTimer();
    requestAnimationFrame(readPads);
  } else {
    withoutPads = true;
    lastLook = started;
    planTimer();
  }
}

// With no pad, the page asks for no animation frame (the browser then draws nothing
// while the screen stands still) and looks for one every half second; a pad connecting
// says so at once, and the look finds one the browser did not announce. The look rides
// on the program's wake-ups, which come anyway (ten a second on a still screen): it is
// taken at the last one before it falls due, and a timer of its own is set only when
// the program sleeps past that. Once the program has ended a pad reaches nothing (the
// page reloads to play again): the looks stop, and so does the browser's own polling of
// the pads, which runs as long as the page listens for them.
const LOOK_WITHOUT_PADS = 500;   // ms
let withoutPads = false;
let lastLook = 0;
let nextWake = Infinity;         // when the program's sleep ends
let lookTimer = 0, timerDue = 0;

function stopTimer() {
  if (lookTimer) clearTimeout(lookTimer);
  lookTimer = 0;
  timerDue = 0;
}

function planTimer() {
  const due = lastLook + LOOK_WITHOUT_PADS;
  if (nextWake <= due) { stopTimer(); return; }
  if (lookTimer && timerDue === due) return;
  stopTimer();
  timerDue = due;
  lookTimer = setTimeout(() => { lookTimer = 0; timerDue = 0; probe.padLooks.ownTimer++; readPads(); },
                         Math.max(0, due - performance.now()));
}

function stopLooking() {
  withoutPads = false;
  stopTimer();
  removeEventListener('gamepadconnected', padConnected);
}

export function padsAtWake(wakesAt) {
  nextWake = wakesAt;
  if (probe.ended !== null) { stopLooking(); return; }
  if (!withoutPads) return;
  if (wakesAt <= lastLook + LOOK_WITHOUT_PADS) { planTimer(); return; }
  probe.padLooks.atWake++;
  readPads();   // the wake after this one would be late for the look
}

function padConnected() {
  if (!withoutPads) return;
  withoutPads = false;
  stopTimer();
  requestAnimationFrame(readPads);
}
addEventListener('gamepadconnected', padConnected);

requestAnimationFrame(readPads);
