// SPDX-License-Identifier: GPL-2.0-or-later
// Gamepads and touch in the page, in Debian's chromium, headless: a gamepad given to the
// page (navigator.getGamepads replaced before it loads) and the on-screen pads touched
// (Input.dispatchTouchEvent) choose the language, go through the menus, walk player 1,
// fire while walking and bring up the exit prompt with Esc; two touch pads walk two
// players at once; a phone-sized screen shows the pads and does not scroll sideways.
//
//   node page_pads_test.mjs WEB_DIR
//
// Prints nothing and exits 0 when every check holds; otherwise names each that failed.
import { Browser, serve } from './chromium.mjs';

const [webDir] = process.argv.slice(2);
const pause = ms => new Promise(r => setTimeout(r, ms));

// Until the text stands on the screen of the last frame, and a moment more: the game
// throws away keys typed while it draws a screen.
async function waitText(page, text, seconds = 60) {
  await page.until(`zandrovia.text !== null && zandrovia.text.includes(${JSON.stringify(text)})`, `"${text}" on the screen`, seconds);
  await pause(200);
}

// Where players 1 and 2 stand, as the panel shows it: [[x, y], [x, y]].
const positions = page => page.evaluate(`[...zandrovia.text.matchAll(/X=(\\d+) +Y=(\\d+)/g)].map(m => [+m[1], +m[2]])`);
// Player 1's window, the left of the top rows.
const window1 = page => page.evaluate(`zandrovia.text.split('\\n').slice(0, 11).map(row => row.slice(0, 27)).join('\\n')`);

async function open(page, url, setup) {
  if (setup) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: setup });
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' });
  await page.send('Page.navigate', { url });
  await page.until('window.zandrovia && zandrovia.frames > 0', 'a first frame');
  await waitText(page, '2 = Español');
}

// From the first screen into a match, each step one press of `tap` (Left, then Fire for
// every Enter) as the player's control would be.
async function intoMatch(page, tap) {
  await tap('Left');   // 1 = English
  await waitText(page, 'T M');
  await waitText(page, 'Start');
  for (const next of ['STAGE SELECT', 'HOW MANY PLAYERS', 'Press any key', 'GO !!']) {
    await tap('Fire');
    await waitText(page, next);
  }
  await pause(1500);   // the keys of the match, once it runs
}

// Walks while firing (both held), then Esc: player 1 steps on, its window shows the
// shot, and the exit prompt comes up; Y from the keyboard leaves the match.
async function walkFireAndLeave(page, hold, letGo, tap) {
  const [start] = await positions(page);
  await hold('Right');
  await page.until(`(${JSON.stringify(start)})[0] < [...zandrovia.text.matchAll(/X=(\\d+)/g)][0][1]`, 'player 1 walking right', 5);
  const [walked] = await positions(page);
  const before = await window1(page);
  await hold('Fire');
  await pause(700);
  await letGo('Fire');
  await letGo('Right');
  await pause(300);
  const [stopped] = await positions(page);
  await pause(700);
  const [still] = await positions(page);
  if (walked[1] !== start[1] || still[0] !== stopped[0]) throw new Error(`walking: ${JSON.stringify([start, walked, stopped, still])}`);
  if (await window1(page) === before && stopped[0] === walked[0]) throw new Error('firing while walking showed nothing');
  await tap('Esc');
  await waitText(page, 'EXIT? [Y/N]', 5);
  await page.key('y');
  await waitText(page, 'Start');
}

// A gamepad of the standard mapping, its buttons and axes set by the test.
const PAD = `(() => {
  const pad = { index: 0, id: 'test pad', connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  window.testPads = [pad, null, null, null];
  navigator.getGamepads = () => window.testPads;
})();`;
const BUTTONS = { Fire: 0, Esc: 1, Left: 14 };
const padSet = (page, control, on) => control === 'Right'
  ? page.evaluate(`testPads[0].axes[0] = ${on ? 0.9 : 0.1}`)   // the stick, past its dead zone and back within it
  : page.evaluate(`Object.assign(testPads[0].buttons[${BUTTONS[control]}], { pressed: ${on}, value: ${on ? 1 : 0} })`);

// The middle of an on-screen control of pad `pad` (0: the left one).
const controlAt = (page, pad, label) => page.evaluate(`(() => {
  const box = document.querySelectorAll('.pad')[${pad}].querySelector('[aria-label="${label}"]').getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
})()`);

// Fingers on the screen: each touch event names every finger still down, and a finger
// missing from a move has been lifted.
function touches(page) {
  const down = new Map();
  let ids = 0;
  const send = type => page.send('Input.dispatchTouchEvent', { type, touchPoints: [...down.values()] });
  return {
    async hold(pad, label) {
      down.set(`${pad}${label}`, Object.assign(await controlAt(page, pad, label), { id: ++ids }));
      await send('touchStart');
    },
    async letGo(pad, label) {
      down.delete(`${pad}${label}`);
      await send(down.size ? 'touchMove' : 'touchEnd');
    },
    async tap(pad, label) {
      await this.hold(pad, label);
      await pause(120);
      await this.letGo(pad, label);
      await pause(120);
    },
  };
}

async function touchScreen(page, width, height) {
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 2, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
}

const NO_PAD = `window.testPads = [null, null, null, null]; navigator.getGamepads = () => window.testPads;`;
const padLooks = page => page.evaluate('Object.assign({}, zandrovia.padLooks)');

const checks = {
  async 'without a pad the look rides on the program\'s wake-ups, finds a pad the browser did not announce and stops after the end'(page, url) {
    await open(page, url, NO_PAD);
    const before = await padLooks(page);
    await pause(2000);
    const still = await padLooks(page);
    if (!(still.atWake - before.atWake >= 3 && still.ownTimer === before.ownTimer))
      throw new Error(`looks for a pad on the first screen: ${JSON.stringify(before)} then ${JSON.stringify(still)}`);
    if (await page.evaluate('zandrovia.audio.state') !== 'off') throw new Error('sound started before a press');
    await page.evaluate(PAD);   // connected, and no event says so
    await page.until('JSON.stringify(zandrovia.pads) === \'{"0":1}\'', 'the pad seen', 2);
    await padSet(page, 'Left', true);   // 1 = English
    await page.until('zandrovia.audio.state !== "off"', 'the sound woken by the pad\'s first press', 2);
    await padSet(page, 'Left', false);
    await waitText(page, 'Start');
    await page.evaluate('testPads[0] = null');
    await page.until('JSON.stringify(zandrovia.pads) === "{}"', 'the pad gone');
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) await page.key(key);   // Exit
    await page.until('zandrovia.ended !== null', 'the end');
    const ended = await padLooks(page);
    await pause(1500);
    const after = await padLooks(page);
    if (!(after.ownTimer === ended.ownTimer && after.atWake === ended.atWake))
      throw new Error(`looks for a pad after the end: ${JSON.stringify(ended)} then ${JSON.stringify(after)}`);
  },

  async 'a gamepad chooses the language, goes through the menus, walks and fires player 1 and brings up the exit prompt'(page, url) {
    await open(page, url, PAD);
    const tap = async control => { await padSet(page, control, true); await pause(120); await padSet(page, control, false); await pause(120); };
    await intoMatch(page, tap);
    if (JSON.stringify(await page.evaluate('zandrovia.pads')) !== '{"0":1}') throw new Error(`pads: ${JSON.stringify(await page.evaluate('zandrovia.pads'))}`);
    await walkFireAndLeave(page, c => padSet(page, c, true), c => padSet(page, c, false), tap);
    // A pad that goes lets go of what it held: player 1 stops.
    await page.evaluate('testPads[0].axes[0] = -0.9');
    await pause(150);
    await page.evaluate('testPads[0] = null');
    await page.until('JSON.stringify(zandrovia.pads) === "{}"', 'the pad gone');
  },

  async 'on a phone the pad fits without scrolling sideways; touch walks, fires while walking and brings up the exit prompt'(page, url) {
    await touchScreen(page, 390, 844);
    await open(page, url);
    const fit = await page.evaluate(`[document.documentElement.scrollWidth, innerWidth,
      [...document.querySelectorAll('.pad [aria-label]')].map(e => e.getAttribute('aria-label')).join(' '),
      getComputedStyle(document.getElementById('pad-left')).display]`);
    if (fit[0] > 390 || fit[1] !== 390) throw new Error(`the page is ${fit[0]} px wide in a ${fit[1]} px screen`);
    if (fit[2] !== 'Up Right Down Left Fire Esc') throw new Error(`the pad's controls: ${fit[2]}`);
    // A touchstart the page leaves to the browser holds the page's timers, and the game, back
    // 100 ms while chromium waits for a gesture: every touch of the pad is the page's own.
    await page.evaluate(`window.touchesLeft = 0;
      addEventListener('touchstart', event => { if (!event.defaultPrevented) ++touchesLeft; }, { passive: true })`);
    const fingers = touches(page);
    const side = label => label === 'Fire' || label === 'Esc' ? 1 : 0;   // one player's pad: the d-pad left, Fire and Esc right
    await intoMatch(page, label => fingers.tap(side(label), label));
    await walkFireAndLeave(page, label => fingers.hold(side(label), label), label => fingers.letGo(side(label), label),
                           label => fingers.tap(side(label), label));
    const left = await page.evaluate('touchesLeft');
    if (left) throw new Error(`${left} touches of the pad left to the browser`);
  },

  async 'two touch pads on a tablet walk players 1 and 2 at once'(page, url) {
    await touchScreen(page, 1024, 768);
    await open(page, url);
    await page.evaluate('document.getElementById("pads").click()');
    const groups = await page.evaluate(`[...document.querySelectorAll('.pad')].map(p => p.getAttribute('aria-label') + ': ' +
      [...p.querySelectorAll('[aria-label]')].map(e => e.getAttribute('aria-label')).join(' '))`);
    if (JSON.stringify(groups) !== JSON.stringify(['Player 1: Up Right Down Left Fire Esc', 'Player 2: Up Right Down Left Fire Esc']))
      throw new Error(`two pads: ${JSON.stringify(groups)}`);
    const fingers = touches(page);
    await intoMatch(page, label => fingers.tap(0, label));
    const [one, two] = await positions(page);
    await fingers.hold(0, 'Right');
    await fingers.hold(1, 'Left');
    await page.until(`(() => { const p = [...zandrovia.text.matchAll(/X=(\\d+)/g)].map(m => +m[1]);
      return p[0] >= ${one[0] + 2} && p[1] <= ${two[0] - 2}; })()`, 'both players walking', 5);
    await fingers.letGo(1, 'Left');
    await fingers.letGo(0, 'Right');
  },
};

// Each check in a browser of its own, all at once: a tab behind another gets no display
// refreshes, and the pads are read at those.
const server = await serve(webDir);
let failures = [];
try {
  failures = (await Promise.all(Object.entries(checks).map(async ([name, check]) => {
    const browser = await Browser.start({ width: 1067, height: 900 });
    try {
      const page = await browser.newPage();
      await page.send('Target.activateTarget', { targetId: (await page.send('Target.getTargetInfo')).targetInfo.targetId });
      await check(page, server.url);
      if (page.errors.length) throw new Error('the page threw: ' + page.errors.join('; '));
      return null;
    } catch (error) {
      return `FAIL: ${name}: ${error.message}`;
    } finally {
      await browser.close();
    }
  }))).filter(failure => failure);
} finally {
  server.close();
}
for (const failure of failures) console.log(failure);
process.exit(failures.length ? 1 : 0);
