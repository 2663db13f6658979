// SPDX-License-Identifier: GPL-2.0-or-later
// The page in Debian's chromium, headless, measured:
//   - the size of what a player's browser fetches, raw and gzipped (level 9);
//   - the time from the start of the page's load to its first frame and to the first
//     screen ("2 = Español" on it), over LOADS loads;
//   - pass pacing in a real two-player match: the length of every pass (from the first
//     poll after its wait on the rest "p64" at tempo 255 to the next, nominal
//     60/255 x 4/64 s), passes that sounded a cue left out; the frames a second the
//     canvas got meanwhile; with both players idle, then with player 1 walking;
//   - pads and touch, in loads of their own afterwards: what reading the gamepads costs a
//     display refresh with none, one and four connected (navigator.getGamepads replaced
//     before the load, as the pad test does), and key to screen in a match from a key,
//     a gamepad's d-pad and a touch of the on-screen pad (Input.dispatchTouchEvent):
//     from the moment the page got the input (the event's timeStamp; for a gamepad,
//     when its state was set) to the frame that shows player 1 a step on, KEY_PRESSES
//     presses of each.
//
//   node bench/web_page_bench.mjs build/web [SECONDS]     # seconds of each match phase, default 20
import { Browser, serve } from '../tests/console/web/chromium.mjs';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const webDir = process.argv[2] || 'build/web';
const matchSeconds = Number(process.argv[3] || 20);   // each of the two match phases
const LOADS = 5;
const PAD_SECONDS = 5;   // of refreshes, for each count of pads
const KEY_PRESSES = 20;
const NOMINAL = 60 / 255 * 4 / 64 * 1000;   // ms

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
const ms = x => x.toFixed(3) + ' ms';

const pause = ms => new Promise(r => setTimeout(r, ms));

// A two-player match on the first stage, as a player starts it.
async function intoMatch(page) {
  const key = async (name, after) => { await page.key(name); if (after) await pause(after); };
  const waitText = async text => {
    await page.until(`zandrovia.text.includes(${JSON.stringify(text)})`, `"${text}"`, 60);
    await pause(200);
  };
  await key('1');
  await waitText('Start');
  await key('Enter');
  await waitText('STAGE SELECT');
  await key('Enter');
  await waitText('HOW MANY PLAYERS');
  await key('Enter');
  await waitText('Press any key');
  await key('Space');
  await waitText('GO !!');
  await page.until('!zandrovia.text.includes("GO !!")', 'the match', 10);
}

// Test gamepads of the standard mapping, nothing pressed, given to the page before it loads.
const testPads = count => `(() => {
  const pad = index => ({ index, id: 'bench pad', connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                          buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) });
  window.testPads = [0, 1, 2, 3].map(i => i < ${count} ? pad(i) : null);
  navigator.getGamepads = () => window.testPads;
})();`;

// A load of the page with setup run before its own scripts, up to the first screen.
async function load(page, url, setup) {
  const { identifier } = await page.send('Page.addScriptToEvaluateOnNewDocument', { source: setup });
  await page.send('Page.navigate', { url });
  await page.until('window.zandrovia && zandrovia.text && zandrovia.text.includes("2 = Español")', 'the first screen');
  await page.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
}

// Key to screen, KEY_PRESSES times: press(direction) gives the input to the page and
// returns when the browser got it (performance.now() there) and, for an event, when the
// page's handler ran; the lag ends at the first screen after it whose player 1 stands
// elsewhere. Right and Left in turn, each let go before the game's repeat would start.
async function keyToScreen(page, press, release) {
  await page.evaluate(`(() => {
    let text = zandrovia.text;
    window.benchSeen = [];
    Object.defineProperty(zandrovia, 'text', { configurable: true, get: () => text, set: value => {
      text = value;
      const x = /X=(\\d+)/.exec(value);
      benchSeen.push([performance.now(), x ? +x[1] : null]);
    } });
  })()`);
  const lags = [], handling = [];
  for (let i = 0; i < KEY_PRESSES; ++i) {
    const direction = i % 2 ? 'Left' : 'Right';
    const x = await page.evaluate('+/X=(\\d+)/.exec(zandrovia.text)[1]');
    const [at, handled] = [].concat(await press(direction));
    if (handled !== undefined) handling.push(handled - at);
    const moved = `benchSeen.find(([t, x]) => t >= ${at} && x !== null && x !== ${x})`;
    await page.until(moved, `player 1 moving ${direction}`, 5);
    lags.push((await page.evaluate(moved))[0] - at);
    await release(direction);
    await pause(300);
  }
  lags.sort((a, b) => a - b);
  handling.sort((a, b) => a - b);
  return `median ${ms(percentile(lags, 0.5))}, slowest ${ms(lags[lags.length - 1])}` + (handling.length
    ? `; the page's handler ran after a median ${ms(percentile(handling, 0.5))}, slowest ${ms(handling[handling.length - 1])}` : '');
}

console.log('Sizes (bytes, raw / gzip -9):');
let raw = 0, zipped = 0;
for (const name of ['zandrovia.wasm', 'zandrovia.js', 'speaker.wasm', 'speaker_worklet.js', 'page.js', 'index.html', 'KORVAX.MAP']) {
  const bytes = readFileSync(join(webDir, name));
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  zipped += gz;
  console.log(`  ${name.padEnd(20)} ${String(bytes.length).padStart(8)} / ${String(gz).padStart(7)}`);
}
console.log(`  ${'all'.padEnd(20)} ${String(raw).padStart(8)} / ${String(zipped).padStart(7)}`);

const server = await serve(webDir);
const browser = await Browser.start({ width: 1067, height: 900 });
try {
  const page = await browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' });
  await page.send('Network.enable');
  await page.send('Network.setCacheDisabled', { cacheDisabled: true });
  const frames = [], screens = [];
  for (let i = 0; i < LOADS; ++i) {
    await page.send('Page.navigate', { url: server.url });
    await page.until('window.zandrovia && zandrovia.text && zandrovia.text.includes("2 = Español")', 'the first screen');
    const [frame, screen] = await page.evaluate('[zandrovia.firstFrameAt, zandrovia.textChangedAt]');
    frames.push(frame);
    screens.push(screen);
  }
  frames.sort((a, b) => a - b);
  screens.sort((a, b) => a - b);
  console.log(`Load to first frame (${LOADS} loads from loopback, no cache): median ${ms(percentile(frames, 0.5))}, ` +
              `slowest ${ms(frames[frames.length - 1])}`);
  console.log(`Load to first screen: median ${ms(percentile(screens, 0.5))}, slowest ${ms(screens[screens.length - 1])}`);

  await intoMatch(page);
  // Idle, then with player 1 walking back and forth (a key every 60 ms): the screen
  // changes, and the canvas with it.
  for (const walking of [false, true]) {
    let walker = null;
    if (walking) {
      let step = 0;
      walker = setInterval(() => { page.key(step++ % 20 < 10 ? 'ArrowRight' : 'ArrowLeft').catch(() => {}); }, 60);
    }
    await page.evaluate('zandrovia.recordPasses()');
    const framesBefore = await page.evaluate('zandrovia.frames');
    await new Promise(r => setTimeout(r, matchSeconds * 1000));
    const [passes, framesAfter] = await page.evaluate('[zandrovia.passes, zandrovia.frames]');
    if (walker) clearInterval(walker);
    const lengths = [];
    let withCue = 0;
    for (let i = 1; i < passes.length; ++i) {
      if (passes[i][1] > 0) { ++withCue; continue; }
      lengths.push((passes[i][0] - passes[i - 1][0]) * 1000);
    }
    lengths.sort((a, b) => a - b);
    console.log(`Pass pacing, ${walking ? 'player 1 walking' : 'idle'}: ${lengths.length} passes in ${matchSeconds} s ` +
                `(nominal ${ms(NOMINAL)}; ${withCue} with a cue left out):`);
    console.log(`  pass length median ${ms(percentile(lengths, 0.5))}, 99th percentile ${ms(percentile(lengths, 0.99))}, ` +
                `longest ${ms(lengths[lengths.length - 1])}`);
    console.log(`  frames drawn: ${((framesAfter - framesBefore) / matchSeconds).toFixed(1)} a second`);
  }

  // Pads are read at display refreshes, which a tab gets only while it is shown.
  await page.send('Target.activateTarget', { targetId: (await page.send('Target.getTargetInfo')).targetInfo.targetId });
  console.log(`Reading gamepads at every display refresh (${PAD_SECONDS} s on the first screen):`);
  for (const count of [0, 1, 4]) {
    // None: the browser's own navigator.getGamepads, with no pad connected.
    await load(page, server.url, count ? testPads(count) : '');
    const before = await page.evaluate('Object.assign({}, zandrovia.padCost)');
    await pause(PAD_SECONDS * 1000);
    const after = await page.evaluate('Object.assign({}, zandrovia.padCost)');
    const refreshes = after.refreshes - before.refreshes;
    console.log(`  ${count} pad(s): ${(1000 * (after.ms - before.ms) / refreshes).toFixed(1)} µs a refresh, ` +
                `${(refreshes / PAD_SECONDS).toFixed(1)} refreshes a second`);
  }

  console.log(`Key to screen in a match, ${KEY_PRESSES} presses, from the input to the frame that shows the step:`);
  await load(page, server.url, testPads(1));
  await intoMatch(page);
  await pause(1000);
  const CODES = { Right: 'ArrowRight', Left: 'ArrowLeft' };
  // The moment the page got the next such event, kept for later (evaluating a promise would wait for it).
  const eventAt = kind => `void (window.benchInput = new Promise(resolve =>
    addEventListener('${kind}', e => resolve([e.timeStamp, performance.now()]), { once: true, capture: true })))`;
  const keyDown = direction => page.evaluate(eventAt('keydown')).then(() => page.press(CODES[direction]))
    .then(() => page.evaluate('benchInput'));
  console.log(`  a key: ${await keyToScreen(page, keyDown, direction => page.release(CODES[direction]))}`);
  const BUTTONS = { Right: 15, Left: 14 };
  const padSet = (direction, on) => page.evaluate(`(() => {
    Object.assign(testPads[0].buttons[${BUTTONS[direction]}], { pressed: ${on}, value: ${on ? 1 : 0} });
    return performance.now();
  })()`);
  console.log(`  a gamepad's d-pad: ${await keyToScreen(page, d => padSet(d, true), d => padSet(d, false))}`);

  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await load(page, server.url, '');
  await intoMatch(page);
  await pause(1000);
  const touchAt = direction => page.evaluate(`(() => {
    const box = document.querySelector('.pad [aria-label="${direction}"]').getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2, id: 1 };
  })()`);
  const touchDown = async direction => {
    await page.evaluate(eventAt('pointerdown'));
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [await touchAt(direction)] });
    return page.evaluate('benchInput');
  };
  const touchUp = () => page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  console.log(`  a touch of the on-screen pad: ${await keyToScreen(page, touchDown, touchUp)}`);
} finally {
  await browser.close();
  server.close();
}
