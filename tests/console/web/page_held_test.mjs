// SPDX-License-Identifier: GPL-2.0-or-later
// Held keys from the page in a room of the real server, in Debian's chromium, headless,
// on a phone-sized touch screen: the page makes a room (#new), takes it into a match on
// the first stage as player 1, and holds its touch pad's Right for 2 seconds, then the
// keyboard's Right as long. The room repeats what the page holds (the page sends no
// repeats), so player 1 walks as a held key walks locally: the press, then after 500 ms
// 10.9 repeats a second while held, 18 cells in 2 seconds. The hold is timed by the
// page's own events, so a slow machine moves the expected count, not the check.
//
//   node page_held_test.mjs PAGE CODE_FILE
//
// CODE_FILE gets the room's code once the match runs. Prints nothing and exits 0 when
// every check holds; otherwise names what failed.
import { Browser } from './chromium.mjs';
import { writeFileSync } from 'node:fs';

const [pageUrl, codeFile] = process.argv.slice(2);
const pause = ms => new Promise(r => setTimeout(r, ms));

const x1 = page => page.evaluate(`(() => { const m = zandrovia.text.split('\\n')[2].match(/X=(\\d+)/); return m ? +m[1] : null; })()`);

const controlAt = (page, label) => page.evaluate(`(() => {
  const box = document.querySelectorAll('.pad')[0].querySelector('[aria-label="${label}"]').getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2, id: 1 };
})()`);

// Holds for 2 seconds with press and release: the cells player 1 walked, and the cells
// the game's repeat gives for as long as the page's events say it was held.
async function held(page, press, release) {
  const before = await x1(page);
  await page.evaluate('heldTimes = []');
  await press();
  await pause(2000);
  await release();
  await pause(600);
  const after = await x1(page);
  const [down, up] = await page.evaluate('heldTimes');
  if (before === null || after === null || up === undefined)
    throw new Error(`no position of player 1 or no events on the page: ${await page.evaluate('zandrovia.text')}`);
  const seconds = (up - down) / 1000;
  return [after - before, seconds < 0.5 ? 1 : 2 + Math.floor((seconds - 0.5) * 10.9)];
}

const browser = await Browser.start({ width: 1067, height: 900 });
let failure = null;
try {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: `window.zandroviaWatchText = true; window.heldTimes = [];
    for (const type of ['touchstart', 'touchend', 'keydown', 'keyup'])
      addEventListener(type, event => { if (!event.repeat) heldTimes.push(event.timeStamp); }, true);` });
  await page.send('Page.navigate', { url: `${pageUrl}/#new` });
  await page.until('window.zandrovia && zandrovia.frames > 0 && zandrovia.join && zandrovia.join.seat === 1', 'seat 1 in a new room', 60);
  await page.intoMatch(20);
  writeFileSync(codeFile, await page.evaluate('zandrovia.join.code'));
  await pause(500);
  const right = await controlAt(page, 'Right');
  const touch = await held(page, () => page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [right] }),
                           () => page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }));
  const keyboard = await held(page, () => page.press('ArrowRight'), () => page.release('ArrowRight'));
  if (process.env.ZANDROVIA_VERBOSE) console.log(`held 2 s: the touch pad walked ${touch[0]} (${touch[1]} due), the keyboard ${keyboard[0]} (${keyboard[1]})`);
  // Give or take a repeat for the moments the room read the down and the up.
  for (const [what, [walked, due]] of [['the touch pad', touch], ['the keyboard', keyboard]])
    if (Math.abs(walked - due) > 1 || walked < 15) throw new Error(`held for 2 s on ${what}, player 1 walked ${walked} cells, not ${due}`);
  if (page.errors.length) throw new Error('the page threw: ' + page.errors.join('; '));
} catch (error) {
  failure = error.message;
} finally {
  await browser.close();
}
if (failure) console.log(`FAIL: ${failure}`);
process.exit(failure ? 1 : 0);
