// SPDX-License-Identifier: GPL-2.0-or-later
// The page against a hostile server (tests/net/hostile_server.py in its page mode, which
// serves the page too), in Debian's chromium, headless: a flood of screens is left with
// the message that says so, far-future notes neither grow the page nor stop its sound,
// silence keeps the page in the room, alive, and a close with the connection held open
// ends the room for the page when it arrives. Memory is the tab's JavaScript heap and the
// game's WebAssembly memory, sampled all along.
//
//   node page_hostile_test.mjs screen=URL notes=URL silence=URL halfclose=URL
//
// Each URL is a fake server's page (http://127.0.0.1:PORT/) in that mode, then after a
// comma its output, where it writes a line for each client's close and each connection
// that ended: notes=http://127.0.0.1:PORT/,OUT. Prints one line of figures per case and exits
// 0 when every check holds; otherwise names each that failed.
import { Browser } from './chromium.mjs';
import { readFileSync } from 'node:fs';

const servers = Object.fromEntries(process.argv.slice(2).map(arg => {
  const [mode, rest] = arg.split('=');
  const [url, out] = rest.split(',');
  return [mode, { url, out }];
}));
const CODE = '0123456789abcdef';
const HEAP_MAX = 48 << 20;   // the tab's JavaScript heap, in use, at most (some 10 MB idle)
const WASM_MAX = 64 << 20;   // the game's memory, grown to at most (it starts at 16 MB)
const sleep = ms => new Promise(r => setTimeout(r, ms));

async function open(page, mode) {
  await page.send('Performance.enable');
  await page.send('Page.navigate', { url: `${servers[mode].url}#${CODE}` });
  await page.until('window.zandrovia && zandrovia.frames > 0', 'a first frame', 20);
  await page.evaluate('zandrovia.watchText()');
}

// The page's memory now: [JavaScript heap in use, WebAssembly memory], in bytes.
async function memory(page) {
  const { metrics } = await page.send('Performance.getMetrics');
  const heap = metrics.find(m => m.name === 'JSHeapUsedSize').value;
  return [heap, await page.evaluate('typeof wasmMemory === "object" ? wasmMemory.buffer.byteLength : 0')];
}

// Samples memory every 100 ms while then() runs; the peaks, checked against the bounds.
async function bounded(page, what, then) {
  const peak = [0, 0];
  let running = true;
  const sampling = (async () => {
    while (running) {
      const now = await memory(page).catch(() => [0, 0]);
      peak[0] = Math.max(peak[0], now[0]);
      peak[1] = Math.max(peak[1], now[1]);
      await sleep(100);
    }
  })();
  try { await then(); } finally { running = false; await sampling; }
  if (peak[0] > HEAP_MAX) throw new Error(`${what}: the JavaScript heap reached ${mb(peak[0])}`);
  if (peak[1] > WASM_MAX) throw new Error(`${what}: the game's memory grew to ${mb(peak[1])}`);
  return `heap ${mb(peak[0])}, wasm ${mb(peak[1])}`;
}

const mb = bytes => (bytes / 1048576).toFixed(1) + ' MB';
const statusText = page => page.evaluate('document.getElementById("status").textContent');

// How long the page takes to answer now, in ms: its thread is the game's.
async function answers(page) {
  const start = Date.now();
  await page.evaluate('1');
  return Date.now() - start;
}

// The page's answer, in time, half a second on.
async function responsive(page, what) {
  await sleep(500);
  const took = await answers(page);
  if (took > 250) throw new Error(`${what}: the page took ${took} ms to answer`);
  return took;
}

const closedConnections = mode => readFileSync(servers[mode].out, 'utf8').split('\n').filter(line => line.startsWith('close')).length;

const checks = {
  async 'a flood of screens: left with the reason, memory bounded, the page answers'(page) {
    let said = '';
    const figures = await bounded(page, 'the screen flood', async () => {
      await open(page, 'screen');
      await page.until('zandrovia.ended !== null', 'the page leaving the flood', 20);
      said = await statusText(page);
    });
    if (!/^Left the room: the server sent more than (1 MB faster than this page could show it|2 MB a second, far more than a room sends)\. Reload this page/.test(said))
      throw new Error(`after the flood the page says "${said}"`);
    const took = await answers(page);
    if (took > 250) throw new Error(`after the flood the page took ${took} ms to answer`);
    return `screen flood: ${figures}; "${said.slice(15, 60)}..."`;
  },

  async 'far-future notes: memory bounded, the sound goes on, the tab closes at once'(page, browser) {
    let figures, audio, took;
    figures = await bounded(page, 'far-future notes', async () => {
      await open(page, 'notes');
      await page.key('Space');   // the sound starts at the first key
      await page.until('zandrovia.audio.state === "worklet"', 'the speaker started', 10);
      await sleep(4000);
      const before = await page.evaluate('JSON.stringify(zandrovia.audio)');
      await sleep(2500);
      audio = [JSON.parse(before), await page.evaluate('zandrovia.audio')];
      took = await responsive(page, 'under far-future notes');
    });
    if (await page.evaluate('zandrovia.ended') !== null) throw new Error(`the page left: "${await statusText(page)}"`);
    // A note to sound now comes once a second among some 6000 far ones a second, which
    // are dropped before the speaker: a few notes, and samples sounding still.
    const [early, late] = audio;
    const notes = late.notes - early.notes;
    if (notes < 1 || notes > 5) throw new Error(`the speaker took ${notes} notes in 2.5 s: ${JSON.stringify(audio)}`);
    if (late.state !== 'worklet' || !(late.sounding > early.sounding)) throw new Error(`the sound stopped: ${JSON.stringify(audio)}`);
    // Closing the tab under the flood: gone, and its connection with it, within a second.
    const closedBefore = closedConnections('notes');
    const start = Date.now();
    await page.send("Page.close");
    for (; closedConnections('notes') === closedBefore; await sleep(20))
      if (Date.now() - start > 1000) throw new Error('the connection outlived the closed tab by a second');
    return `far-future notes: ${figures}, ${notes} notes sounded, answers in ${took} ms; closed in ${Date.now() - start} ms`;
  },

  async 'silence: the page stays in the room and answers; a reload leaves at once'(page) {
    await open(page, 'silence');
    await page.until('zandrovia.text.includes("HOSTILE")', 'the server\'s screen', 10);
    const closedBefore = closedConnections('silence');
    await sleep(12000);   // past the 10 s after which a native client leaves
    if (await page.evaluate('zandrovia.ended') !== null) throw new Error(`the page left: "${await statusText(page)}"`);
    const took = await responsive(page, 'in silence');
    if (!(await page.evaluate('document.getElementById("help").textContent')).startsWith('You are player 1 in the room'))
      throw new Error('the line under the screen no longer names the room');
    const start = Date.now();
    await page.send('Page.navigate', { url: 'about:blank' });
    for (; closedConnections('silence') === closedBefore; await sleep(20))
      if (Date.now() - start > 1000) throw new Error('the connection outlived the page by a second');
    return `silence: still in the room after 12 s, answers in ${took} ms; left in ${Date.now() - start} ms`;
  },

  async 'a close with the connection held open: left when it arrives, with the server\'s words'(page) {
    await open(page, 'halfclose');
    const start = Date.now();
    await page.until('zandrovia.ended !== null', 'the end after the close', 10);
    const took = Date.now() - start;
    const said = await statusText(page);
    // The browser tells the close's words only once the connection is let go (some 2 s
    // later here): the page leaves without them.
    if (!said.startsWith('Left the room: the server closed the connection. Reload this page')) throw new Error(`the page says "${said}"`);
    if (took > 2000) throw new Error(`the page left ${took} ms after its first frame; the close came after 1 s`);
    return `half-close: left ${took} ms after the first frame (the close is sent 1 s after the welcome)`;
  },
};

const browser = await Browser.start({ width: 1067, height: 900 });
const failures = [];
try {
  // One after another: the tabs of one browser share a JavaScript heap.
  for (const [name, check] of Object.entries(checks)) {
    try {
      const page = await browser.newPage();
      console.log(await check(page, browser));
      if (page.errors.length) throw new Error('the page threw: ' + page.errors.join('; '));
    } catch (error) {
      failures.push(`FAIL: ${name}: ${error.message}`);
    }
  }
} finally {
  await browser.close();
}
for (const failure of failures) console.log(failure);
process.exit(failures.length ? 1 : 0);
