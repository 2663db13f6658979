// SPDX-License-Identifier: GPL-2.0-or-later
// Held keys from the page in a room of the real server, in Debian's chromium, headless,
// on a phone-sized touch screen: the page is player 2 in a three-player match on Open
// Field that a native client drove to; the touch pad's Down held for 2 seconds walks
// player 2 down as a held key walks locally (18 cells), and so does the keyboard's X (its
// Down) held as long. The room repeats what the page holds; the page sends no repeats.
//
//   node page_held_test.mjs PAGE CODE
//
// Prints nothing and exits 0 when every check holds; otherwise names what failed.
import { Browser } from './chromium.mjs';

const [pageUrl, code] = process.argv.slice(2);
const pause = ms => new Promise(r => setTimeout(r, ms));

// Player 2's row on the panel: its Y.
const y2 = page => page.evaluate(`(() => { const m = zandrovia.text.split('\\n')[7].match(/Y=(\\d+)/); return m ? +m[1] : null; })()`);

const controlAt = (page, label) => page.evaluate(`(() => {
  const box = document.querySelectorAll('.pad')[0].querySelector('[aria-label="${label}"]').getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2, id: 1 };
})()`);

// Holds for 2 seconds with press and release, then waits for the last steps to show:
// the cells player 2 walked.
async function held(page, press, release) {
  const before = await y2(page);
  await press();
  await pause(2000);
  await release();
  await pause(600);
  const after = await y2(page);
  if (before === null || after === null) throw new Error(`no position of player 2 on the page: ${await page.evaluate('zandrovia.text')}`);
  return after - before;
}

const browser = await Browser.start({ width: 1067, height: 900 });
let failure = null;
try {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' });
  await page.send('Page.navigate', { url: `${pageUrl}/#${code}` });
  await page.until('window.zandrovia && zandrovia.frames > 0 && zandrovia.join && zandrovia.join.seat === 2', 'seat 2 in the room', 60);
  await page.until('zandrovia.text !== null && zandrovia.text.includes("GO !!")', 'the match starting', 90);
  await page.until('!zandrovia.text.includes("GO !!")', 'the match', 20);
  await pause(500);
  const down = await controlAt(page, 'Down');
  const touch = await held(page, () => page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [down] }),
                           () => page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }));
  const keyboard = await held(page, () => page.press('x'), () => page.release('x'));
  if (process.env.ZANDROVIA_VERBOSE) console.log(`held 2 s: the touch pad walked ${touch}, the keyboard ${keyboard}`);
  // The press and 17 repeats, give or take the moments the room reads the down and the up.
  if (!(touch >= 15 && touch <= 20 && keyboard >= 15 && keyboard <= 20))
    throw new Error(`held for 2 s, player 2 walked ${touch} cells on the touch pad and ${keyboard} on the keyboard (15..20 each)`);
  if (page.errors.length) throw new Error('the page threw: ' + page.errors.join('; '));
} catch (error) {
  failure = error.message;
} finally {
  await browser.close();
}
if (failure) console.log(`FAIL: ${failure}`);
process.exit(failure ? 1 : 0);
