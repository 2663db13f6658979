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
//   notice(kind, text), keepToken(code, token), roomOver()      what the server told
//
// A seat's token is kept in sessionStorage by room code: a reload of this tab comes back
// to its own seat, which the server holds for it a while after a drop. A room ended by
// Exit offers a new room on the same server, whose link is copied to pass on.
import { probe, say } from './page_probe.js';
import { playerName } from './page_lobby.js';
import { roomJoined, showRoomState } from './page_padmode.js';

const helpLine = document.getElementById('help');
export const join = probe.join = { wanted: null, code: null, address: null, link: null, seat: null, endText: null,
                                   line: '', state: '', notice: '', copied: null };
const TOKEN_KEY = 'zandrovia-seat-', COPY_KEY = 'zandrovia-copy-link';

function storage() {
  try { return window.sessionStorage; } catch (error) { return null; }  // a page without storage plays on without it
}

// The room part of #CODE[?watch] with the tab's token for that room, when it has one.
function withToken(wanted) {
  const [code, query] = wanted.split('?');
  const token = query === undefined && storage() ? storage().getItem(TOKEN_KEY + code) : null;
  return token && /^[0-9a-f]{32}$/.test(token) ? code + '?token=' + token : wanted;
}

export function joinArguments() {
  join.wanted = location.hash.slice(1) || null;
  if (!join.wanted) return [];
  document.getElementById('stage-file').parentElement.hidden = true;
  // The room's run is the server's to record.
  document.getElementById('save').hidden = document.getElementById('recording-file').parentElement.hidden = true;
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  // A pad is a seat like any other: the room never hears of ?pad.
  return nameArguments('--join', scheme + location.host + '/' + withToken(join.wanted.replace(/[?]pad$/, '')));
}

// #new?public asks the server to list the new room; the name goes along with any room.
function nameArguments(option, address) {
  const made = address.replace(/\/new[?]public$/, '/new');
  const name = playerName();
  return [option, made, ...(made !== address ? ['--public'] : []), ...(name ? ['--name', name] : [])];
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
  join.line = who + ' in the room ' + address + '. Others join at ' + join.link +
              ' or with zandrovia --join ' + address + '.' + keys;
  showLine();
  say(seat ? 'Online: player ' + seat : 'Online: watching');
  roomJoined(seat, join.link);
  if (storage() && storage().getItem(COPY_KEY)) {   // this room was made with New room
    storage().removeItem(COPY_KEY);
    copyLink(join.link);
  }
}

function showLine() {
  helpLine.textContent = [join.line, join.state, join.notice].filter(Boolean).join(' ');
}

// The server's word: the room's state (menus or a match, who plays whom), or a notice
// for this seat (why it watches, that it drives the menus).
export function notice(kind, text) {
  if (kind === 1) join.state = text; else join.notice = text;
  if (kind === 1) showRoomState(/^Match/.test(text) ? 'playing' : 'waiting');
  showLine();
}

export function keepToken(code, token) {
  if (storage()) storage().setItem(TOKEN_KEY + code, token);
}

// The link goes to the clipboard where the browser allows it, else it shows selected.
function copyLink(link) {
  const shown = document.getElementById('new-link');
  const show = () => {
    join.copied = false;
    shown.value = link;
    shown.hidden = false;
    shown.select();
  };
  if (!navigator.clipboard) return show();
  navigator.clipboard.writeText(link).then(() => { join.copied = true; say('The link of this room is copied: pass it on.'); }, show);
}

// The room ended by Exit: New room makes another on the same server.
export function roomOver() {
  const button = document.getElementById('new-room');
  button.hidden = false;
  button.addEventListener('click', () => {
    if (storage()) storage().setItem(COPY_KEY, '1');
    location.hash = '#new';  // the page reloads into a new room
  });
}

export function left(text) {
  join.endText = text;
  showRoomState('ended');
}

window.addEventListener('hashchange', () => location.reload());   // another room asked for
