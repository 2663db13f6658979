// SPDX-License-Identifier: GPL-2.0-or-later
// A party in a room of the real server, in Debian's chromium, headless: a phone opens
// http://HOST:PORT/#new?pad and makes the room as player 1, a television watches it
// (#CODE?watch) and a native headless client joins it as player 2. The phone shows only
// its pad, the player's number and colour and the room's state (its menus, then a
// match), and fits the screen held either way; the television shows the room's screen filling the window and the pads'
// address. With its pad alone the phone chooses the language, goes through the menus
// into a match, moves its player one step with a tap and 18 cells holding Right for 2 s
// (seen by the native client and on the television); then it leaves the match and ends
// the room's game, which all of them hear.
//
//   node page_padmode_test.mjs PAGE ZANDROVIA WORK_DIR
//
// PAGE is http://127.0.0.1:PORT; ZANDROVIA the native client. Prints nothing and exits 0
// when every check holds; otherwise names each that failed.
import { Browser } from './chromium.mjs';
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [pageUrl, zandrovia, work] = process.argv.slice(2);
const pause = ms => new Promise(r => setTimeout(r, ms));
const failures = [];

async function check(what, step) {
  try {
    await step();
    return true;
  } catch (error) {
    failures.push(`FAIL: ${what}: ${error.message}`);
    return false;
  }
}

async function open(page, hash) {
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' });
  await page.send('Page.navigate', { url: `${pageUrl}/${hash}` });
  await page.until('window.zandrovia && zandrovia.join && zandrovia.join.code !== null', `${hash}: in the room`, 60);
  return page.evaluate('zandrovia.join.code');
}

// The phone's page fits its screen: nothing scrolls, every control lies inside it.
async function fits(page, width, height) {
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 3, mobile: true });
  await pause(200);
  const seen = await page.evaluate(`(() => {
    const e = document.documentElement;
    const outside = [...document.querySelectorAll('.pad [aria-label], #padinfo')].filter(c => {
      const b = c.getBoundingClientRect();
      return b.width === 0 || b.left < 0 || b.top < 0 || b.right > innerWidth || b.bottom > innerHeight;
    }).map(c => c.getAttribute('aria-label') || c.id);
    return { scroll: [e.scrollWidth, e.scrollHeight], outside,
             fire: document.querySelector('.pad [aria-label="Fire"]').getBoundingClientRect().width };
  })()`);
  if (seen.scroll[0] > width || seen.scroll[1] > height || seen.outside.length || seen.fire < 60)
    throw new Error(`${width}x${height}: ${JSON.stringify(seen)}`);
}

// One finger on the phone's pad, as page_pads_test.mjs touches it.
async function touch(page, label, type) {
  const at = await page.evaluate(`(() => {
    const box = document.querySelector('.pad [aria-label="${label}"]').getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2, id: 1 };
  })()`);
  await page.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [at] });
}

async function tap(page, label) {
  await touch(page, label, 'touchStart');
  await pause(100);
  await touch(page, label, 'touchEnd');
}

const onTv = (tv, text, seconds = 60) =>
  tv.until(`zandrovia.text && zandrovia.text.includes(${JSON.stringify(text)})`, `"${text}" on the television`, seconds);

// Player 1 is where it starts on the bundled first stage, X=2 Y=2.
const at = x => `X=${String(x).padEnd(3)}Y=2 `;

// The native client, player 2: it waits to see player 1 where the pad took it, then
// stays until the room's game ends, whose status it ends with.
function nativeClient(code) {
  const script = join(work, 'native.script');
  writeFileSync(script, ['wait GO !!', `wait ${at(3)}`, `wait ${at(21)}`, 'run 120', ''].join('\n'));
  const child = spawn(zandrovia, ['--join', `ws://${new URL(pageUrl).host}/${code}`, '--headless', '--script', script],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', chunk => { output += chunk; });
  child.stderr.on('data', chunk => { output += chunk; });
  return { child, done: new Promise(resolve => child.on('exit', status => resolve({ status, output }))) };
}

const phoneBrowser = await Browser.start({ width: 390, height: 844 });
const tvBrowser = await Browser.start({ width: 1280, height: 720 });
let native = null;
try {
  const [phone, tv] = [await phoneBrowser.newPage(), await tvBrowser.newPage()];
  await phone.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await phone.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
  const code = await open(phone, '#new?pad');
  await open(tv, `#${code}?watch`);
  native = nativeClient(code);

  await check('the phone makes the room as player 1 and shows only its pad, the player and the room', async () => {
    await phone.until('zandrovia.padMode.seat === 1 && zandrovia.padMode.state === "waiting"', 'seat 1, the room in its menus', 30);
    const seen = await phone.evaluate(`(() => {
      const info = document.getElementById('padinfo');
      return { hash: location.hash, state: zandrovia.padMode.state, seat: info.querySelector('.seat').textContent,
               colour: getComputedStyle(info.querySelector('.figure')).color, frames: zandrovia.frames,
               shown: ['frame', 'below'].map(id => getComputedStyle(document.getElementById(id)).display),
               labels: [...document.querySelectorAll('.pad [aria-label]')].map(e => e.getAttribute('aria-label')).join(' ') };
    })()`);
    const want = { hash: `#${code}?pad`, state: 'waiting', seat: 'Player 1', colour: 'rgb(85, 85, 255)', frames: 0,
                   shown: ['none', 'none'], labels: 'Up Right Down Left Fire Esc' };
    if (JSON.stringify(seen) !== JSON.stringify(want)) throw new Error(JSON.stringify(seen));
  });
  await check('the pad fits a phone held sideways and upright', async () => {
    await fits(phone, 844, 390);
    await fits(phone, 390, 844);
  });
  await check('the television watches, the screen filling the window', async () => {
    await tv.until('zandrovia.frames > 0', 'a frame', 30);
    const seen = await tv.evaluate(`(() => {
      const canvas = document.getElementById('screen').getBoundingClientRect();
      return { seat: zandrovia.join.seat, hash: location.hash, canvas: [canvas.width === innerWidth, canvas.height === innerHeight],
               scroll: document.documentElement.scrollHeight <= innerHeight,
               help: getComputedStyle(document.getElementById('help')).display,
               full: getComputedStyle(document.getElementById('full')).display !== 'none',
               said: document.getElementById('status').textContent };
    })()`);
    const want = { seat: 0, hash: `#${code}?watch`, canvas: [true, true], scroll: true, help: 'none', full: true,
                   said: `Phones join as pads at ${pageUrl}/#${code}?pad` };
    if (JSON.stringify(seen) !== JSON.stringify(want)) throw new Error(JSON.stringify(seen));
  });

  // The menus as a phone's player 1 goes through them: Left is 1 = English, Fire is Enter.
  const intoMatch = await check('the pad chooses the language and goes through the menus into a match', async () => {
    await onTv(tv, '2 = Español');
    await pause(300);
    await tap(phone, 'Left');
    await onTv(tv, 'Start');
    for (const next of ['STAGE SELECT', 'HOW MANY PLAYERS', 'Press any key', 'GO !!']) {
      await pause(300);
      await tap(phone, 'Fire');
      await onTv(tv, next, 20);
    }
    await tv.until('!zandrovia.text.includes("GO !!")', 'the match', 20);
    await phone.until('zandrovia.padMode.state === "playing"', 'the pad saying the room plays', 10);
    await pause(1000);
  });
  if (intoMatch) {
    await check('a tap moves player 1 one step, held for 2 s it walks 18 cells', async () => {
      await tap(phone, 'Right');
      await onTv(tv, at(3), 5);
      await pause(500);
      await touch(phone, 'Right', 'touchStart');
      await pause(2000);
      await touch(phone, 'Right', 'touchEnd');
      await pause(1000);
      const seen = await tv.evaluate('(zandrovia.text.match(/X=\\d+ +Y=\\d+/) || [""])[0]');
      if (seen !== at(21).trim()) throw new Error(`player 1 is at ${seen}, not ${at(21).trim()}`);
    });
    await check('Esc and Fire leave the match, Up and Fire choose Exit, and all hear the end', async () => {
      await tap(phone, 'Esc');
      await onTv(tv, 'EXIT? [Y/N]', 5);
      await pause(300);
      await tap(phone, 'Fire');
      await onTv(tv, "Gotta blast 'em all", 20);
      await pause(1500);
      await tap(phone, 'Up');
      await pause(300);
      await tap(phone, 'Fire');
      await phone.until('zandrovia.padMode.state === "ended"', 'the pad ended', 30);
      await tv.until('zandrovia.ended === 0', 'the television ended', 30);
      const said = await phone.evaluate('[document.querySelector("#padinfo .state").textContent, document.getElementById("status").textContent]');
      if (JSON.stringify(said) !== '["Ended","The game has ended."]') throw new Error(JSON.stringify(said));
    });
  }
  for (const [name, page] of [['the phone', phone], ['the television', tv]])
    if (page.errors.length) failures.push(`FAIL: ${name} threw: ${page.errors.join('; ')}`);
} finally {
  await Promise.all([phoneBrowser.close(), tvBrowser.close()]);
}
if (native) {
  if (failures.length) native.child.kill();   // it would wait for what did not come
  const { status, output } = await native.done;
  if (status !== 0 && !failures.length) failures.push(`FAIL: the native client, player 2, ended with status ${status}:\n${output}`);
}
for (const failure of failures) console.log(failure);
process.exit(failures.length ? 1 : 0);
