// SPDX-License-Identifier: GPL-2.0-or-later
// Key to screen in the page, in Debian's chromium, headless: from the browser's key event
// (its timeStamp) to the end of the frame drawn with player 1's new X on the panel, for
// KEYS arrows (Right and Left in turn) 60..100 ms apart, off the beat of the passes, in a
// two-player match on the first stage. Four ways: the page playing alone; the page as
// player 1 of a room of zandrovia-server on loopback (the room runs the game, the page
// draws); the native client in a terminal (zandrovia --join on a pseudo-terminal, driven
// by bench/join_key_to_screen) as player 1 of such a room, from the key's bytes going into
// the terminal to the terminal holding the whole frame with the new X; and the native
// client headless, from the key's send to the screen with its new X (the lines its script
// prints before and after, stamped here as they come: neither the key's way in nor any
// drawing is counted).
//
//   node bench/web_online_bench.mjs build/web build/rel/zandrovia-server [KEYS]   # default 300
// (join_key_to_screen is looked for in bench/ beside the server: -DZANDROVIA_BENCH=ON)
import { Browser, serve } from '../tests/console/web/chromium.mjs';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = resolve(process.argv[2] || 'build/web');
const serverProgram = resolve(process.argv[3] || 'build/rel/zandrovia-server');
const KEYS = Number(process.argv[4] || 300);
const clientProgram = join(dirname(serverProgram), 'zandrovia');
const terminalProgram = join(dirname(serverProgram), 'bench', 'join_key_to_screen');
const gap = i => 60 + (i * 7) % 40;   // ms between keys, off the beat of the passes
const dataDir = join(dirname(fileURLToPath(import.meta.url)), '..', 'data');
const pause = ms => new Promise(r => setTimeout(r, ms));
const mean = list => list.reduce((a, b) => a + b, 0) / list.length;
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

// Each key's step: the first move after it, if it came before the next key.
function pair(keys, moves) {
  const steps = [];
  let missed = 0;
  for (let i = 0, m = 0; i < keys.length; ++i) {
    while (m < moves.length && moves[m] < keys[i]) ++m;
    if (m < moves.length && (i + 1 === keys.length || moves[m] < keys[i + 1])) steps.push({ key: keys[i], move: moves[m], m });
    else ++missed;
  }
  const latencies = steps.map(s => s.move - s.key).sort((a, b) => a - b);
  return { steps, missed, samples: latencies.length, median: percentile(latencies, 0.5), p99: percentile(latencies, 0.99),
           mean: mean(latencies) };
}

// The server on a port the system picks; resolves with its page's address.
function startServer() {
  const server = spawn(serverProgram, ['--serve', '127.0.0.1:0', '--drain', '0', '--web', webDir],
                       { cwd: dataDir, stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((done, failed) => {
    let said = '';
    server.stderr.on('data', chunk => {
      said += chunk;
      const m = said.match(/serving rooms on ws:\/\/(127\.0\.0\.1:\d+);/);
      if (m) done({ url: `http://${m[1]}`, ws: `ws://${m[1]}`, stop: () => server.kill('SIGTERM') });
    });
    server.on('exit', status => failed(new Error(`the server ended with ${status}: ${said}`)));
  });
}

async function measure(url) {
  const browser = await Browser.start({ width: 1067, height: 900 });
  try {
    const page = await browser.newPage();
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' });
    // Online, where the time goes: when each message left and came on the page's socket.
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `(() => {
      window.sends = []; window.arrivals = [];
      const send = WebSocket.prototype.send;
      WebSocket.prototype.send = function (data) { sends.push(performance.now()); return send.call(this, data); };
      const Socket = WebSocket;
      window.WebSocket = function (...args) {
        const socket = new Socket(...args);
        socket.addEventListener('message', () => arrivals.push(performance.now()));
        return socket;
      };
      window.WebSocket.prototype = Socket.prototype;
    })();` });
    await page.send('Page.navigate', { url });
    await page.intoMatch(10);
    await pause(1000);
    // Every key event as the page's own listener sees it, and every frame that moved player 1:
    // when the frame was on the canvas, not when the text the tests read was made after it.
    await page.evaluate(`(() => {
      window.keyTimes = []; window.keySeen = [];
      addEventListener('keydown', event => { keyTimes.push(event.timeStamp); keySeen.push(performance.now()); }, true);
      window.moves = []; window.moveFrames = [];
      let framed = 0, began = 0;
      const frame = Module.webPage.frame;
      Module.webPage.frame = (...args) => { const at = performance.now(); frame(...args); framed = performance.now(); began = at; };
      let text = zandrovia.text, x = null;
      Object.defineProperty(zandrovia, 'text', { get: () => text, set: value => {
        text = value;
        const m = value.split('\\n')[2].match(/X=(\\d+)/);
        if (m && m[1] !== x) { x = m[1]; moves.push(framed); moveFrames.push(framed - began); }
      } });
    })()`);
    for (let i = 0; i < KEYS; ++i) {
      await page.key(i % 2 ? 'ArrowLeft' : 'ArrowRight');
      await pause(gap(i));
    }
    await pause(300);
    const [keys, seen, moves, frames, sends, arrivals] = await page.evaluate('[keyTimes, keySeen, moves, moveFrames, sends, arrivals]');
    const result = pair(keys, moves), toPage = [], toSend = [], trips = [], toDraw = [], canvas = [];
    keys.forEach((key, i) => toPage.push(seen[i] - key));
    const first = (list, after) => list.find(t => t >= after);
    const last = (list, before) => list.findLast(t => t <= before);
    for (const { key, move, m } of result.steps) {
      canvas.push(frames[m]);
      const sent = first(sends, key), came = last(arrivals, move);
      if (sent !== undefined && sent < move) toSend.push(sent - key);
      if (came !== undefined && came > key) toDraw.push(move - came);
      if (sent !== undefined && came !== undefined && came > sent) trips.push(came - sent);
    }
    for (const list of [toPage, toSend, trips, toDraw, canvas]) list.sort((a, b) => a - b);
    return { ...result, toPage: percentile(toPage, 0.5), toSend: toSend.length ? percentile(toSend, 0.5) : null, trip: trips.length ? percentile(trips, 0.5) : null,
             toDraw: toDraw.length ? percentile(toDraw, 0.5) : null, canvas: percentile(canvas, 0.5) };
  } finally {
    await browser.close();
  }
}

// The native client in a terminal: join_key_to_screen types the keys and reads the frames.
async function measureTerminal(ws) {
  const helper = spawn(terminalProgram, [clientProgram, `${ws}/new`, String(KEYS)], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '', said = '';
  helper.stdout.on('data', chunk => { out += chunk; });
  helper.stderr.on('data', chunk => { said += chunk; });
  const status = await new Promise(done => helper.on('exit', done));
  if (status !== 0) throw new Error(`join_key_to_screen ended with ${status}: ${said}`);
  const { keys, moves } = JSON.parse(out);
  return { ...pair(keys, moves), toSend: null };
}

// The native client's script: the menus as the page takes them, then each key between two
// lines it prints, the wait for player 1's new X between them.
async function measureNative(ws) {
  const dir = mkdtempSync(join(tmpdir(), 'zandrovia-bench-'));
  const lines = ['wait 1 = English', 'key 1', 'wait Start'];
  for (const [key, next] of [['Enter', 'STAGE SELECT'], ['Enter', 'HOW MANY PLAYERS'], ['Enter', 'Press any key'], ['Space', 'GO !!']])
    lines.push('run 0.2', `key ${key}`, `wait ${next}`);
  lines.push('run 2.5');   // the match's opening, and the page's second after it
  for (let i = 0; i < KEYS; ++i) {
    // The key's own trip (some 10 ms) is part of the page's gaps, which run from key to key.
    lines.push('time', `key ${i % 2 ? 'Left' : 'Right'}`, `wait X=${i % 2 ? 2 : 3}  Y=2`, 'time',
               `run ${(Math.max(0, gap(i) - 10) / 1000).toFixed(3)}`);
  }
  writeFileSync(join(dir, 'keys.script'), lines.join('\n') + '\n');
  try {
    const client = spawn(clientProgram, ['--join', `${ws}/new`, '--headless', '--script', join(dir, 'keys.script')],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    // Each time line is stamped as it comes: the script's own clock counts whole milliseconds.
    let out = '', said = '';
    const stamps = [];
    client.stdout.on('data', chunk => {
      const now = performance.now();
      out += chunk;
      for (; out.includes('\n'); out = out.slice(out.indexOf('\n') + 1)) stamps.push(now);
    });
    client.stderr.on('data', chunk => { said += chunk; });
    const status = await new Promise(done => client.on('exit', done));
    if (status !== 0) throw new Error(`the native client ended with ${status}: ${said}`);
    const latencies = [];
    for (let i = 0; i + 1 < stamps.length; i += 2) latencies.push(stamps[i + 1] - stamps[i]);
    latencies.sort((a, b) => a - b);
    return { samples: latencies.length, missed: KEYS - latencies.length, median: percentile(latencies, 0.5),
             p99: percentile(latencies, 0.99), mean: mean(latencies), toSend: null };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const show = (name, r) => console.log(`${name.padEnd(31)} median ${r.median.toFixed(1)} ms, 99th percentile ${r.p99.toFixed(1)} ms, ` +
                                      `mean ${r.mean.toFixed(1)} ms ` +
                                      `(${r.samples} keys moved player 1, ${r.missed} did not)` +
                                      (r.toSend === null ? '' : `; medians: key to the page ${r.toPage.toFixed(1)} ms, to its send ${r.toSend.toFixed(1)} ms, ` +
                                                                `its send to the screen's message ${r.trip.toFixed(1)} ms, ` +
                                                                `the message to its frame ${r.toDraw.toFixed(1)} ms (of which the canvas ${r.canvas.toFixed(1)})`));
console.log(`load ${loadavg().map(l => l.toFixed(1)).join(' ')}`);
const local = await serve(webDir);
try {
  show('the page alone', await measure(local.url));
} finally {
  local.close();
}
const server = await startServer();
try {
  show('the page online', await measure(`${server.url}/#new`));
  if (existsSync(terminalProgram)) show('the native client in a terminal', await measureTerminal(server.ws));
  else console.log(`the native client in a terminal: no ${terminalProgram} (configure with -DZANDROVIA_BENCH=ON)`);
  show('the native client, headless (send to screen arrival)', await measureNative(server.ws));
} finally {
  server.stop();
}
console.log(`load ${loadavg().map(l => l.toFixed(1)).join(' ')}`);
