// SPDX-License-Identifier: GPL-2.0-or-later
// page_lobby.js: the page of a server, before it is in a room: the player's name (from
// ?name= in the page's address, then as typed, kept in localStorage), a room to make
// (public when the box is ticked, on a server with a lobby), and the server's open rooms
// (GET /rooms) with Join and Watch, asked again every few seconds while they show, not
// while the tab is hidden or the page's own match runs.
//
//   playerName()       the name to give the room: visible characters, 16 at most ('' none)
//   cleanName(text)    what the server's name rule keeps of text
//   showLobby(inRoom)  the panel, unless the page is in a room
import { probe } from './page_probe.js';
import { layout } from './page_canvas.js';

const panel = document.getElementById('online');
const nameField = document.getElementById('name');
const publicBox = document.getElementById('public');
const list = document.getElementById('open-rooms');
const REFRESH_MS = 4000;
const NAME_KEY = 'zandrovia.name';
let timer = null;

export const lobby = probe.lobby = { shown: false, rooms: null, asked: 0 };

// Letters, marks, digits, punctuation, symbols and the space: never a control or an
// invisible character that turns text around. The server keeps exactly these too.
export function cleanName(text) {
  const kept = Array.from(String(text).replace(/[^\p{L}\p{M}\p{N}\p{P}\p{S} ]/gu, '').replace(/^ +/, ''));
  return kept.slice(0, 16).join('').replace(/ +$/, '');
}

function storedName() {
  try { return localStorage.getItem(NAME_KEY) || ''; } catch { return ''; }
}

function keepName(name) {
  try { if (name) localStorage.setItem(NAME_KEY, name); else localStorage.removeItem(NAME_KEY); } catch { /* private mode */ }
}

export function playerName() {
  const asked = new URLSearchParams(location.search).get('name');
  return cleanName(nameField.value || asked || storedName());
}

function seatsText(room) {
  const players = room.players.map(p => p.name).join(', ') || 'nobody yet';
  const free = room.free_seats === 1 ? '1 seat free' : room.free_seats + ' seats free';
  const watching = room.watchers ? ', ' + room.watchers + ' watching' : '';
  return players + ' (' + free + watching + (room.state === 'match' ? ', in a match' : ', in the menus') + ')';
}

function button(text, hash, disabled) {
  const b = document.createElement('button');
  b.type = 'button';
  b.tabIndex = -1;
  b.textContent = text;
  b.disabled = disabled;
  b.addEventListener('click', () => { location.hash = hash; });
  return b;
}

// Names are the players' own text: they go in as text, never as markup.
function showRooms(rooms) {
  lobby.rooms = rooms;
  const items = rooms.map(room => {
    const item = document.createElement('li');
    const text = document.createElement('span');
    text.textContent = seatsText(room);
    item.append(text, button('Join', room.code, room.free_seats === 0), button('Watch', room.code + '?watch', false));
    return item;
  });
  if (!items.length) {
    const none = document.createElement('li');
    none.textContent = 'None now: make one, and tick Public room for it to show here.';
    items.push(none);
  }
  list.replaceChildren(...items);
  layout();   // the screen gives the list its room
}

async function askRooms() {
  lobby.asked++;
  try {
    const answer = await fetch('/rooms', { cache: 'no-store' });
    if (!answer.ok) return false;
    const rooms = await answer.json();
    if (!Array.isArray(rooms)) return false;
    showRooms(rooms);
    return true;
  } catch {
    return false;
  }
}

// A match of the page's own game marks its passes: the list waits until it is over.
const playing = () => performance.now() / 1000 - probe.lastPassAt < 2;

function refresh() {
  clearTimeout(timer);
  timer = null;
  if (!lobby.shown || document.hidden) return;
  timer = setTimeout(async () => {
    if (!playing()) await askRooms();
    refresh();
  }, REFRESH_MS);
}

export async function showLobby(inRoom) {
  if (inRoom || location.protocol === 'file:') return;
  nameField.value = playerName();
  nameField.addEventListener('input', () => keepName(cleanName(nameField.value)));
  nameField.addEventListener('keydown', event => { if (event.key === 'Enter' || event.key === 'Escape') nameField.blur(); });
  keepName(nameField.value);
  document.getElementById('new-room').addEventListener('click', () => {
    location.hash = publicBox.checked && lobby.shown ? 'new?public' : 'new';
  });
  const hasLobby = await askRooms();
  // Without a lobby the page still makes rooms, if a server of rooms served it.
  if (!hasLobby && !(await fetch('/healthz', { cache: 'no-store' }).then(r => r.ok, () => false))) return;
  lobby.shown = hasLobby;
  document.getElementById('lobby').hidden = publicBox.parentElement.hidden = !hasLobby;
  panel.hidden = false;
  layout();
  document.addEventListener('visibilitychange', () => { if (!document.hidden) askRooms(); refresh(); });
  refresh();
}
