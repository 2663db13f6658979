// SPDX-License-Identifier: GPL-2.0-or-later
// page_people.js: who is in the room, on the line under the room's: the seats with their
// players' names, the watchers, and for a few seconds who joined or left. The server
// sends the list whenever it changes (the roster); names are shown as text only.
//
//   roster(text)   the server's list: a "SEAT<tab>NAME" line a person, "+N" for watchers not named
import { probe } from './page_probe.js';
import { layout } from './page_canvas.js';

const line = document.getElementById('people');
const NEWS_MS = 5000;
let known = null;          // the labels of the last roster, to tell who came and went
let news = [];
let newsTimer = null;

export const people = probe.people = { roster: [], more: 0, news: [] };

const label = p => p.name || (p.seat ? 'Player ' + p.seat : 'a watcher');

function show() {
  const seats = people.roster.filter(p => p.seat).map(p => 'player ' + p.seat + (p.name ? ' ' + p.name : ''));
  const watchers = people.roster.filter(p => !p.seat).map(p => p.name || 'someone');
  if (people.more) watchers.push(people.more + ' more');
  let text = 'In the room: ' + (seats.join(', ') || 'no players');
  if (watchers.length) text += '; watching: ' + watchers.join(', ');
  if (news.length) text += '. ' + news.join('. ') + '.';
  line.textContent = text;
  if (line.hidden) {
    line.hidden = false;
    layout();
  }
}

// The labels of a that are not in b, as many times as a has more of them.
function missing(a, b) {
  const rest = [...b];
  return a.filter(x => {
    const at = rest.indexOf(x);
    if (at < 0) return true;
    rest.splice(at, 1);
    return false;
  });
}

export function roster(text) {
  const lines = text.split('\n').filter(Boolean);
  people.more = 0;
  people.roster = [];
  for (const l of lines) {
    if (l[0] === '+') people.more = Number(l.slice(1));
    else people.roster.push({ seat: Number(l.slice(0, l.indexOf('\t'))), name: l.slice(l.indexOf('\t') + 1) });
  }
  const labels = people.roster.map(label);
  if (known) {
    const said = [...missing(labels, known).map(n => n + ' joined'), ...missing(known, labels).map(n => n + ' left')];
    if (said.length) {
      news = said;
      people.news.push(...said);
      clearTimeout(newsTimer);
      newsTimer = setTimeout(() => { news = []; show(); }, NEWS_MS);
    }
  }
  known = labels;
  show();
}
