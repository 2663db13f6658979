// SPDX-License-Identifier: GPL-2.0-or-later
// page_join.js: a room of the server that served the page. Opened as
// http://HOST:PORT/#CODE (#new makes a room, #CODE?watch watches, #CODE?pad is a phone's
// pad, page_padmode.js) the page plays that room
// instead of a game of its own: the program starts as --join ws://HOST:PORT/CODE (wss://
// on an https page), which checks the room part. The line under the screen then names
// the room and the seat.
//
//   join               zandrovia.join: the room asked for (wanted), then the room joined
//   joinArguments()    the program's arguments for the room, or none without one
//   joining(address), joined(code, address, seat), left(text)   the session's news
import { probe, say } from './page_probe.js';
import { roomJoined, showRoomState } from './page_padmode.js';

const helpLine = document.getElementById('help');
export const join = probe.join = { wanted: null, code: null, address: null, link: null, seat: null, endText: null };

export function joinArguments() {
  join.wanted = location.hash.slice(1) || null;
  if (!join.wanted) return [];
  document.getElementById('stage-file').parentElement.hidden = true;
  // The room's run is the server's to record.
  document.getElementById('save').hidden = document.getElementById('recording-file').parentElement.hidden = true;
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  // A pad is a seat like any other: the room never hears of ?pad.
  return ['--join', scheme + location.host + '/' + join.wanted.replace(/[?]pad$/, '')];
}

export function joining(address) {
  helpLine.textContent = 'Joining ' + address + ' ...';
}

// In the room: the page's address becomes the room's, so that reloading it (or passing
// it on) comes back to this room, never to another new one.
export function joined(code, address, seat) {
  const mode = (/[?](watch|pad)$/.exec(join.wanted) || [''])[0];
  history.replaceState(null, '', '#' + code + mode);
  Object.assign(join, { code, address, seat, link: location.origin + location.pathname + '#' + code });
  const who = seat ? 'You are player ' + seat : 'You are watching';
  const keys = seat === 1 ? ' You drive the menus; play with the arrows and Enter, or player 1\'s own keys.'
             : seat ? ' Play with the arrows and Enter, or player ' + seat + '\'s own keys.' : '';
  helpLine.textContent = who + ' in the room ' + address + '. Others join at ' + join.link +
                         ' or with zandrovia --join ' + address + '.' + keys;
  say(seat ? 'Online: player ' + seat : 'Online: watching');
  roomJoined(seat, join.link);
}

export function left(text) {
  join.endText = text;
  showRoomState('ended');
}

window.addEventListener('hashchange', () => location.reload());   // another room asked for
