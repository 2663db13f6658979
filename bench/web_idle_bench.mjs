// SPDX-License-Identifier: GPL-2.0-or-later
// What the page spends, in Debian's chromium, headless, while a screen waits for a key:
// the stage selection, the player count, the first Help page, "Press any key", the exit
// question (its prompt changes colour on music) and the page after the program ended
// (the menu's Exit). Each screen stands still for 4 s, then over 10 s:
//   - wake-ups a second: timers, animation frames and messages the page asks for
//     (setTimeout, setInterval, requestAnimationFrame, postMessage to a port or worker);
//     animation frames apart, as a page that asks for none while nothing changes lets
//     the browser stop drawing;
//   - CPU of one core: the renderer processes (every thread, from /proc schedstat), and
//     the whole browser beside it.
// Given the page of another build, it runs the same screens there after each and prints
// the ratios (this build / the other). First, the floor in the same browser: a blank page,
// a page with just a canvas of the game's size, the same with a cell drawn on it four
// times a second (what the cursor's blink costs any page) and a page with ten empty
// timers a second (what the idle sleeps cost any page); each screen's renderer CPU over
// the blank page's is the page's own share. Between them, what a frame's cost depends on:
// the cell on a canvas of 64 x 48, a small element shown and hidden instead, and the cell
// on an OffscreenCanvas, as the page draws. The screen's text, which the benchmark reads
// to find its way, is no longer asked for once the screen stands (a player's page never
// asks for it).
//
//   node bench/web_idle_bench.mjs build/web [OTHER_BUILD/web]
//   ZANDROVIA_IDLE_SCREEN=exit node bench/web_idle_bench.mjs ...   the screens whose name holds it
//   ZANDROVIA_IDLE_THREADS=1 node bench/web_idle_bench.mjs ...     and each one's busiest threads
import { Browser, serve } from '../tests/console/web/chromium.mjs';
import { readFileSync, readdirSync } from 'node:fs';

const webDir = process.argv[2] || 'build/web';
const otherDir = process.argv[3] || process.env.ZANDROVIA_BASELINE_WEB || '';
const SETTLE = 4000, MEASURED = 10000;   // ms

// Counts what the page asks for, before its own scripts run.
const COUNTING = `(() => {
  const asked = window.zandroviaAsked = { timers: 0, frames: 0, messages: 0 };
  const wrap = (owner, name, counter) => {
    const original = owner[name];
    owner[name] = function (...args) { asked[counter]++; return original.apply(this, args); };
  };
  wrap(window, 'setTimeout', 'timers');
  wrap(window, 'setInterval', 'timers');
  wrap(window, 'requestAnimationFrame', 'frames');
  wrap(MessagePort.prototype, 'postMessage', 'messages');
  wrap(Worker.prototype, 'postMessage', 'messages');
})();`;

// Every process of the browser, and which of them render pages.
function processesOf(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (error) { /* gone meanwhile */ }
  }
  const all = [], renderers = [];
  const visit = pid => {
    all.push(pid);
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) renderers.push(pid);
    } catch (error) { /* gone meanwhile */ }
    for (const child of children.get(pid) || []) visit(child);
  };
  visit(root);
  return { all, renderers };
}

// Seconds run so far by every thread of these processes.
function cpuSeconds(pids) {
  let ns = 0;
  for (const pid of pids) {
    try {
      for (const task of readdirSync(`/proc/${pid}/task`))
        ns += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
    } catch (error) { /* gone meanwhile */ }
  }
  return ns / 1e9;
}

// CPU seconds by thread name ("renderer Compositor", "browser Gamepad polling"), summed
// over the processes of a kind.
function threadSeconds(pids) {
  const seconds = new Map();
  for (const pid of pids) {
    try {
      const kind = (readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/) || [, 'browser'])[1];
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        const name = `${kind} ${readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim()}`;
        const ns = Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
        seconds.set(name, (seconds.get(name) || 0) + ns / 1e9);
      }
    } catch (error) { /* gone meanwhile */ }
  }
  return seconds;
}
const THREADS = Boolean(process.env.ZANDROVIA_IDLE_THREADS);

const SCREENS = [
  { name: 'stage selection', keys: ['1', 'Start', 'Enter', 'STAGE SELECT'] },
  { name: 'player count', keys: ['1', 'Start', 'Enter', 'STAGE SELECT', 'Enter', 'HOW MANY PLAYERS'] },
  { name: 'help page', keys: ['1', 'Start', 'ArrowDown', 'ArrowDown', 'Enter', 'RULES'] },
  { name: 'press any key', keys: ['1', 'Start', 'Enter', 'STAGE SELECT', 'Enter', 'HOW MANY PLAYERS', 'Enter', 'Press any key'] },
  { name: 'exit question', keys: ['1', 'Start', 'Enter', 'STAGE SELECT', 'Enter', 'HOW MANY PLAYERS', 'Enter', 'Press any key',
                                 'Space', 'GO !!', 1500, 'Escape', 'EXIT?'] },
  { name: 'after the end', keys: ['1', 'Start', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 1500] },
];
const KEYS = new Set(['1', 'Enter', 'Space', 'Escape', 'ArrowDown']);
const dataPage = script => 'data:text/html,' + encodeURIComponent(`<body style="margin:0"><script>${script}</script>`);
const canvasOf = (width, height, offscreen = false) => `const element = document.body.appendChild(document.createElement('canvas'));
  element.width = ${width}; element.height = ${height};
  const canvas = ${offscreen ? 'element.transferControlToOffscreen()' : 'element'};
  const context = canvas.getContext('2d', { alpha: false });
  context.fillStyle = '#0000aa'; context.fillRect(0, 0, canvas.width, canvas.height);`;
const CANVAS = canvasOf(1067, 800);
const blinking = change => `let on = false;
  const blink = () => { on = !on; ${change} setTimeout(blink, 250); };
  blink();`;
const CELL = blinking(`context.fillStyle = on ? '#aaaaaa' : '#0000aa'; context.fillRect(16, 16, 26, 32);`);
const FLOORS = [
  { name: 'blank page', url: 'about:blank' },
  { name: 'a canvas', url: dataPage(CANVAS) },
  { name: 'a cell 4 times/s', url: dataPage(CANVAS + CELL) },
  { name: '... on 64 x 48', url: dataPage(canvasOf(64, 48) + CELL) },
  { name: 'an element 4/s', url: dataPage(`const cell = document.body.appendChild(document.createElement('div'));
    cell.style.cssText = 'position: absolute; left: 16px; top: 16px; width: 26px; height: 32px; background: #aaaaaa';` +
    blinking(`cell.style.visibility = on ? 'visible' : 'hidden';`)) },
  { name: '... offscreen', url: dataPage(canvasOf(1067, 800, true) + CELL) },
  { name: '10 timers/s', url: dataPage('const tick = () => setTimeout(tick, 100); tick();') },
];
const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

async function measure(browser, url, screen) {
  const page = await browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' + COUNTING });
  await page.send('Page.navigate', { url });
  if (screen.keys) {
    await page.until('window.zandrovia && zandrovia.text && zandrovia.text.includes("2 = Español")', 'the first screen');
    for (const step of screen.keys) {
      if (typeof step === 'number') await pause(step);
      else if (KEYS.has(step)) await page.key(step);
      else await page.until(`zandrovia.text.includes(${JSON.stringify(step)})`, `"${step}"`, 60);
    }
    await page.evaluate('zandrovia.text = null');
  }
  await pause(SETTLE);
  const { all, renderers } = processesOf(browser.child.pid);
  const asked = () => page.evaluate('JSON.stringify(zandroviaAsked)').then(JSON.parse);
  const before = { asked: await asked(), renderer: cpuSeconds(renderers), browser: cpuSeconds(all), at: performance.now(),
                   threads: THREADS && threadSeconds(all) };
  await pause(MEASURED);
  const after = { asked: await asked(), renderer: cpuSeconds(renderers), browser: cpuSeconds(all), at: performance.now(),
                  threads: THREADS && threadSeconds(all) };
  await page.send('Page.close').catch(() => {});
  const seconds = (after.at - before.at) / 1000;
  const rate = counter => (after.asked[counter] - before.asked[counter]) / seconds;
  const busiest = !THREADS ? '' : [...after.threads]
    .map(([name, s]) => [name, 100 * (s - (before.threads.get(name) || 0)) / seconds])
    .sort((a, b) => b[1] - a[1]).slice(0, 6).map(([name, p]) => `${name} ${p.toFixed(2)} %`).join(', ');
  return {
    busiest,
    wakeups: rate('timers') + rate('frames') + rate('messages'),
    frames: rate('frames'),
    timers: rate('timers'),
    messages: rate('messages'),
    renderer: 100 * (after.renderer - before.renderer) / seconds,
    browser: 100 * (after.browser - before.browser) / seconds,
  };
}

const show = (m, own = '') => `${m.wakeups.toFixed(1).padStart(6)} wake-ups/s (${m.timers.toFixed(1)} timers, ` +
                  `${m.messages.toFixed(1)} messages, ${m.frames.toFixed(1)} frames), ` +
                  `renderer ${m.renderer.toFixed(2)} %, browser ${m.browser.toFixed(2)} %${own}` +
                  (m.busiest ? `\n${''.padEnd(20)}busiest: ${m.busiest}` : '');
const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : '-');

const server = await serve(webDir);
const other = otherDir ? await serve(otherDir) : null;
const browser = await Browser.start({ width: 1067, height: 900 });
try {
  console.log(`Idle page, each screen still for ${SETTLE / 1000} s, then ${MEASURED / 1000} s measured` +
              (other ? `; this build, then ${otherDir}` : '') + ':');
  let blank = 0;
  for (const floor of FLOORS) {
    const m = await measure(browser, floor.url, floor);
    if (floor.url === 'about:blank') blank = m.renderer;
    console.log(`  ${floor.name.padEnd(16)} ${show(m)}`);
  }
  const own = m => ` (own ${(m.renderer - blank).toFixed(2)} %)`;
  for (const screen of SCREENS.filter(s => s.name.includes(process.env.ZANDROVIA_IDLE_SCREEN || ''))) {
    const now = await measure(browser, server.url, screen);
    console.log(`  ${screen.name.padEnd(16)} ${show(now, own(now))}`);
    if (!other) continue;
    const before = await measure(browser, other.url, screen);
    console.log(`  ${''.padEnd(16)} ${show(before, own(before) + '  (other build)')}`);
    console.log(`  ${''.padEnd(16)} ratio: wake-ups ${ratio(now.wakeups, before.wakeups)}, ` +
                `renderer ${ratio(now.renderer, before.renderer)}, browser ${ratio(now.browser, before.browser)}`);
  }
  console.log(`Load average at the end: ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
} finally {
  await browser.close();
  server.close();
  if (other) other.close();
}
