// SPDX-License-Identifier: GPL-2.0-or-later
// page_padmode.js: a room's page as a phone's pad (#CODE?pad) or as the room's screen on
// a television (#CODE?watch). The pad takes a seat as #CODE does but draws no screen and
// makes no sound: one large pad (page_touch.js, the same controls and key path), the
// seat's player in its colour, and what the room is doing. The television shows the
// screen alone, filling the window; a click or the Full screen button takes the display.
//
//   roomMode               'pad', 'watch' or null, from the page's address
//   roomJoined(seat, link) the seat the room gave (0: none, watching), the page's address for the room
//   showRoomState(state)   'joining', 'connected', 'waiting' (the menus), 'playing' (a match), 'ended'
import { probe, say } from './page_probe.js';
import { showPads } from './page_touch.js';
import { toggleFullScreen } from './page_canvas.js';
import { startSound } from './page_sound.js';

export const roomMode = (/^#[^?]+[?](pad|watch)$/.exec(location.hash) || [])[1] || null;

// The players' figures on the board: colours 9, 12, 14 and 0 of the game's palette on
// the grey floor (7), as the display makes them.
const PLAYER_COLOURS = [null, '#5555ff', '#ff5555', '#ffff55', '#000000'];
const FLOOR = '#aaaaaa';
const STATE_TEXT = {
  joining: 'Joining the room ...', connected: 'In the room', waiting: 'Waiting: the menus',
  playing: 'Playing', ended: 'Ended',
};

const pad = probe.padMode = { seat: null, colour: null, state: null };
let info = null;

function part(className, text) {
  const element = document.createElement('div');
  element.className = className;
  element.textContent = text;
  info.appendChild(element);
  return element;
}

export function showRoomState(state) {
  if (!info || !(state in STATE_TEXT)) return;
  pad.state = state;
  info.querySelector('.state').textContent = STATE_TEXT[state];
  info.dataset.state = state;
}

// The television names the address the phones open; the pad, its player.
export function roomJoined(seat, link) {
  if (roomMode === 'watch') say('Phones join as pads at ' + link + '?pad');
  if (!info) return;
  pad.seat = seat;
  pad.colour = PLAYER_COLOURS[seat] || null;
  const figure = info.querySelector('.figure');
  figure.hidden = !seat;
  figure.style.color = pad.colour || '';
  info.querySelector('.seat').textContent = seat ? 'Player ' + seat : 'No seat free: watching';
  showRoomState('connected');
}

function startPad() {
  document.body.classList.add('padmode');
  info = document.createElement('div');
  info.id = 'padinfo';
  info.setAttribute('role', 'status');
  const figure = part('figure', '☺');   // the player's figure on the board
  figure.setAttribute('aria-hidden', 'true');
  figure.style.background = FLOOR;
  figure.hidden = true;
  part('seat', '');
  part('state', '');
  info.appendChild(document.getElementById('status'));   // why the room was left, or could not be joined
  document.getElementById('stage').appendChild(info);
  showPads(false);
  showRoomState('joining');
}

function startWatch() {
  document.body.classList.add('watchmode');
  document.getElementById('frame').addEventListener('click', () => { startSound(); toggleFullScreen(); });
  document.getElementById('full').addEventListener('click', startSound);
  window.dispatchEvent(new Event('resize'));   // the canvas takes the whole window
}

if (roomMode === 'pad') startPad();
if (roomMode === 'watch') startWatch();
