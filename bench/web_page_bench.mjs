// SPDX-License-Identifier: GPL-2.0-or-later
// The page in Debian's chromium, headless, measured:
//   - the size of what a player's browser fetches, raw and gzipped (level 9);
//   - the time from the start of the page's load to its first frame and to the first
//     screen ("2 = Español" on it), over LOADS loads;
//   - pass pacing in a real two-player match: the length of every pass (from the first
//     poll after its wait on the rest "p64" at tempo 255 to the next, nominal
//     60/255 x 4/64 s), passes that sounded a cue left out; the frames a second the
//     canvas got meanwhile; with both players idle, then with player 1 walking.
//
//   node bench/web_page_bench.mjs build/web [SECONDS]     # seconds of each match phase, default 20
import { Browser, serve } from '../tests/console/web/chromium.mjs';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const webDir = process.argv[2] || 'build/web';
const matchSeconds = Number(process.argv[3] || 20);   // each of the two match phases
const LOADS = 5;
const NOMINAL = 60 / 255 * 4 / 64 * 1000;   // ms

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
const ms = x => x.toFixed(3) + ' ms';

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

  // A two-player match on the first stage, as a player starts it.
  const key = async (name, after) => { await page.key(name); if (after) await new Promise(r => setTimeout(r, after)); };
  const waitText = async text => {
    await page.until(`zandrovia.text.includes(${JSON.stringify(text)})`, `"${text}"`, 60);
    await new Promise(r => setTimeout(r, 200));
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
} finally {
  await browser.close();
  server.close();
}
