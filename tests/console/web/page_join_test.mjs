// SPDX-License-Identifier: GPL-2.0-or-later
// The page in a room of the real server, in Debian's chromium, headless: opened from
// the server as http://HOST:PORT/#CODE it joins the room a native client made, as player
// 2; its keys (its player's own, and player 1's arrows) move player 2 in the match; it
// shows the screens the native client printed, in the match and on the title; the end
// of the room's game is said. Rooms that cannot be joined show why; a page that makes
// its own room (#new) takes the room's address, comes back to its seat on a reload, and
// says so when the server goes away. A page keeps its seat's token, and a room it ends
// by Exit offers a new room whose link it copies or shows.
//
//   node page_join_test.mjs PAGE CODE NATIVE_SCREENS READY_FILE
//
// PAGE is http://127.0.0.1:PORT, CODE the native client's room, NATIVE_SCREENS the file
// its screen commands print to; READY_FILE is written once only the server's stop is
// awaited. Prints nothing and exits 0 when every check holds; otherwise names each that
// failed.
import { Browser } from './chromium.mjs';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';

const [pageUrl, code, nativeScreens, readyFile] = process.argv.slice(2);
const sleep = ms => new Promise(r => setTimeout(r, ms));

async function open(page, hash) {
  await page.send('Page.navigate', { url: 'about:blank' });   // a load of its own, never a jump within the page
  await page.until('location.href === "about:blank"', 'a blank tab');
  await page.send('Page.navigate', { url: `${pageUrl}/${hash}` });
  await page.until('window.zandrovia && zandrovia.frames > 0', 'a first frame');
  await page.evaluate('zandrovia.watchText()');
}

// Every screen the page shows from now on, to be matched with what the native client
// printed at some moment: both show the room's screen as its updates come.
const recordScreens = page => page.evaluate(`(() => {
  let text = zandrovia.text;
  window.screensSeen = new Set([text]);
  Object.defineProperty(zandrovia, 'text', { get: () => text, set: value => { text = value; screensSeen.add(value); } });
})()`);

const onScreen = (page, text, what, seconds = 60) =>
  page.until(`zandrovia.text.includes(${JSON.stringify(text)})`, what || `"${text}" on the page`, seconds);

const statusText = page => page.evaluate('document.getElementById("status").textContent');
const helpText = page => page.evaluate('document.getElementById("help").textContent');

// The screens the native client printed: 25 rows and "--" each.
async function nativeScreen(index) {
  for (const end = Date.now() + 90000; Date.now() < end; await sleep(50)) {
    const screens = existsSync(nativeScreens) ? readFileSync(nativeScreens, 'utf8').split('--\n') : [];
    if (screens.length > index + 1) return screens[index];
  }
  throw new Error(`the native client printed no screen ${index + 1}`);
}

async function sameScreen(page, index, what) {
  const screen = await nativeScreen(index);
  if (!(await page.evaluate(`screensSeen.has(${JSON.stringify(screen)})`)))
    throw new Error(`the page never showed the native client's ${what}:\n${screen}\nthe page shows:\n${await page.evaluate('zandrovia.text')}`);
}

let ownRoom = null;   // the page in a room of its own, there when the server stops

const checks = {
  async 'player 2 in the native client\'s room: joins, moves, shows the same screens, hears the end'(page) {
    await open(page, `#${code}`);
    await page.until('zandrovia.join.seat === 2', 'seat 2 in the room', 60);
    await recordScreens(page);
    const help = await helpText(page);
    for (const part of [`player 2 in the room ws://`, `/${code}.`, `${pageUrl}/#${code}`, `zandrovia --join ws://`])
      if (!help.includes(part)) throw new Error(`the line under the screen says "${help}"`);
    // Keys typed before the match's start are thrown away, as on one keyboard.
    await page.until('[...screensSeen].some(text => text.includes("GO !!"))', 'the match starting on the page', 90);
    await sleep(1000);
    await page.key('a');              // player 2's own key
    await onScreen(page, 'X=98 Y=69', 'player 2 one step left after A');
    await page.key('ArrowLeft');      // player 1's key at player 2's keyboard
    await onScreen(page, 'X=97 Y=69', 'player 2 one more step left after Left');
    await sameScreen(page, 0, 'match screen');
    await sameScreen(page, 1, 'title screen');
    await page.until('zandrovia.ended === 0', 'the end of the room\'s game with status 0', 60);
    const said = await statusText(page);
    if (said !== 'The game has ended.') throw new Error(`the page says "${said}" at the end`);
  },

  async 'rooms that cannot be joined say why'(page) {
    const cases = [
      ['#0123456789abcdef', 'no such room here (it may have ended)'],
      ['#nonsense', "'nonsense' is not a room"],
    ];
    for (const [hash, reason] of cases) {
      await open(page, hash);
      await page.until('zandrovia.ended !== null', `the end of the program for ${hash}`, 30);
      const said = await statusText(page);
      if (!said.startsWith('Cannot join') || !said.includes(reason)) throw new Error(`${hash}: the page says "${said}"`);
    }
  },

  async 'a page that makes a room: its address, the seat again after a reload, the server gone'(page) {
    ownRoom = page;
    await open(page, '#new');
    await page.until('zandrovia.join.seat === 1', 'seat 1 in a new room', 60);
    const made = await page.evaluate('[location.hash, zandrovia.join.code]');
    if (made[0] !== `#${made[1]}` || !/^[0-9a-z]{16}$/.test(made[1])) throw new Error(`the page's address after #new: ${made}`);
    await onScreen(page, '1 = English');
    await page.evaluate('window.beforeReload = true');
    await page.send('Page.reload');
    await page.until('!window.beforeReload && window.zandrovia && zandrovia.join.seat === 1', 'seat 1 again after a reload', 60);
    const again = await page.evaluate('zandrovia.join.code');
    if (again !== made[1]) throw new Error(`the reload joined ${again}, not ${made[1]}`);
  },

  async 'a page keeps its seat\'s token for the room; a room ended by Exit offers a new room, its link to pass on'(page) {
    await open(page, '#new');
    await page.until('zandrovia.join.seat === 1', 'seat 1 in a new room', 60);
    const first = await page.evaluate('zandrovia.join.code');
    // The token comes in a message of its own after the welcome, maybe a pump later.
    const kept = `sessionStorage.getItem('zandrovia-seat-' + zandrovia.join.code)`;
    await page.until(`${kept} !== null`, 'a token kept for the seat', 10).catch(() => {});
    const token = await page.evaluate(kept);
    if (!/^[0-9a-f]{32}$/.test(token || '')) throw new Error(`the tab keeps "${token}" for its seat`);
    await page.until('zandrovia.join.state.startsWith("Menus: 1 person")', 'the room\'s state on its line', 30);
    await onScreen(page, '1 = English');
    await page.key('1');
    await onScreen(page, 'Start', 'the menu', 60);
    await sleep(300);
    await page.key('ArrowUp');   // from Start up to Exit
    await page.key('Enter');
    await page.until('zandrovia.ended === 0', 'the end of the room\'s game', 30);
    if (await page.evaluate('document.getElementById("new-room").hidden')) throw new Error('no New room after Exit');
    await page.evaluate('window.beforeNewRoom = true; document.getElementById("new-room").click()');
    await page.until('!window.beforeNewRoom && window.zandrovia && zandrovia.join.seat === 1 && zandrovia.join.copied !== null',
                     'seat 1 in the new room, its link copied or shown', 60);
    const [code, link, copied, shown] = await page.evaluate(
      '[zandrovia.join.code, zandrovia.join.link, zandrovia.join.copied, document.getElementById("new-link").value]');
    if (code === first || !link.endsWith('#' + code)) throw new Error(`the new room ${code} (link ${link}) after ${first}`);
    if (!copied && shown !== link) throw new Error(`the link shown is "${shown}", not ${link}`);
  },
};

const browser = await Browser.start({ width: 1067, height: 900 });
let failures = [];
try {
  failures = (await Promise.all(Object.entries(checks).map(async ([name, check]) => {
    try {
      const page = await browser.newPage();
      await check(page);
      if (page.errors.length) throw new Error('the page threw: ' + page.errors.join('; '));
      return null;
    } catch (error) {
      return `FAIL: ${name}: ${error.message}`;
    }
  }))).filter(failure => failure);
  // The made room lives on; its page says so when the server stops.
  writeFileSync(readyFile, '');
  try {
    await ownRoom.until('zandrovia.ended !== null', 'the end after the server stopped', 30);
    const said = await statusText(ownRoom);
    if (said !== 'Left the room: the server is stopping; the room ended with it.')
      throw new Error(`the page says "${said}"`);
  } catch (error) {
    failures.push(`FAIL: the server stopping: ${error.message}`);
  }
} finally {
  await browser.close();
}
for (const failure of failures) console.log(failure);
process.exit(failures.length ? 1 : 0);
