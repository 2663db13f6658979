// The page in Debian's chromium, headless: the first screen on the canvas pixel for pixel
// as a window of the canvas's size shows the headless png picture (at two screen
// densities, in full screen and back), keys reaching the game (the logo after "1"), a
// held key repeating until it is let go, a whole flow from the menu through Help to Exit
// with the network cut off, the browser's own keys kept for the game, the speaker making
// samples after a key (in its worklet, and without worklets on the page's thread), stage
// files dropped and picked going through the game's loader, and the note on a
// phone-sized screen.
//
//   node page_test.mjs WEB_DIR ZANDROVIA WINDOW_SHOT WORK_DIR
//
// Prints nothing and exits 0 when every check holds; otherwise names each that failed.
import { Browser, serve } from './chromium.mjs';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [webDir, zandrovia, windowShot, work] = process.argv.slice(2);

// The first screen as the headless runner's png command draws it.
writeFileSync(join(work, 'first.script'), 'wait 2 = Español\npng first.png\n');
execFileSync(zandrovia, ['--headless', '--script', 'first.script'], { cwd: work });

// Until the text stands on the screen of the last frame, and a moment more: the game
// throws away keys typed while it draws a screen, as it always did.
async function waitText(page, text, seconds = 60) {
  await page.until(`zandrovia.text !== null && zandrovia.text.includes(${JSON.stringify(text)})`, `"${text}" on the screen`, seconds);
  await new Promise(r => setTimeout(r, 200));
}

async function load(page, url) {
  await page.send('Page.navigate', { url });
  await page.until('window.zandrovia && zandrovia.frames > 0', 'a first frame');
  await page.evaluate('zandrovia.watchText()');
  await waitText(page, '2 = Español');
}

// The canvas as a binary PPM, compared by window-shot with the png picture fitted to its
// size. The cursor blinks, and the picture has it shown: after a shot that differs the
// next is taken as soon as the game has drawn another frame (the blink's other phase on
// a still screen), up to twelve shots; one must match. Waiting for the frame rather than
// for a fixed time keeps slow shots from falling into the same phase every time.
async function canvasMatchesPicture(page, name) {
  const verdicts = [];
  for (let attempt = 0; attempt < 12; ++attempt) {
    const shot = await page.evaluate(`(() => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const rgb = new Uint8Array(canvas.width * canvas.height * 3);
      for (let i = 0, j = 0; i < data.length; i += 4, j += 3) { rgb[j] = data[i]; rgb[j + 1] = data[i + 1]; rgb[j + 2] = data[i + 2]; }
      let text = '';
      for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
      return { width: canvas.width, height: canvas.height, data: btoa(text), frames: zandrovia.frames };
    })()`);
    const file = join(work, `${name}.ppm`);
    writeFileSync(file, Buffer.concat([Buffer.from(`P6 ${shot.width} ${shot.height} 255\n`), Buffer.from(shot.data, 'base64')]));
    try {
      execFileSync(windowShot, [file, join(work, 'first.png'), '000000'], { encoding: 'utf8' });
      return;
    } catch (error) {
      verdicts.push(((error.stdout || '') + (error.stderr || '')).trim());
    }
    await page.until(`zandrovia.frames > ${shot.frames}`, `${name}: another frame`);
  }
  throw new Error(`${name}: the canvas is not the window's picture: ${[...new Set(verdicts)].join('; ')}`);
}

async function pickStageFile(page, path) {
  const { root } = await page.send('DOM.getDocument');
  const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#stage-file' });
  await page.send('DOM.setFileInputFiles', { nodeId, files: [path] });
}

// The menu entry the marker stands on.
const menuEntryText = `(zandrovia.text.split('\\n').find(row => row.includes('►')) || '').replace('►', '').trim()`;
const menuEntry = page => page.evaluate(menuEntryText);

// A stage file whose only stage is 60 cells long: the loader calls it corrupt.
const CORRUPT = '1\r\nShort\r\n' + 'F'.repeat(60) + '\r\n';

async function startFromMenu(page) {
  await page.key('1');
  await waitText(page, 'T M');
  await waitText(page, 'Start');
  await page.key('Enter');
}

// Reaching the menu takes the logo and the title, some 17 seconds that keys cannot
// shorten: the checks that need the menu share runs.
const checks = {
  async 'first screen at device pixel ratio 1; offline from here on; browser keys kept; "1", the logo and its sound; a held key; menu, Help, back, Exit'(page, url) {
    await load(page, url);
    await canvasMatchesPicture(page, 'ratio1');
    // Once loaded the page needs no network, the speaker's parts included.
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    if (await page.evaluate('zandrovia.audio.state') !== 'off') throw new Error('sound started before a key reached the page');

    await page.evaluate(`window.kept = []; window.addEventListener('keydown', e => kept.push(e.key + (e.defaultPrevented ? '' : ' passed to the browser')))`);
    for (const key of ['Tab', 'F1', 'F5', 'Space', 'Backspace', 'ArrowDown']) await page.key(key);
    const kept = await page.evaluate('kept');
    const expected = ['Tab', 'F1', 'F5', ' ', 'Backspace', 'ArrowDown'];
    if (JSON.stringify(kept) !== JSON.stringify(expected)) throw new Error(`keys: ${JSON.stringify(kept)}`);
    if (!(await page.evaluate('zandrovia.text.includes("2 = Español")'))) throw new Error('a key other than 1 or 2 left the first screen');

    await page.key('1');
    await waitText(page, 'T M');
    await page.until('zandrovia.audio.sounding > 0', 'sounding samples from the speaker', 10);
    const audio = await page.evaluate('zandrovia.audio');
    if (audio.state !== 'worklet' || audio.notes === 0) throw new Error(`sound: ${JSON.stringify(audio)}`);
    await page.evaluate('document.getElementById("mute").click()');
    const muted = await page.evaluate('[zandrovia.audioGain(), document.getElementById("mute").textContent]');
    if (muted[0] !== 0 || muted[1] !== 'Sound off') throw new Error(`the mute button left ${JSON.stringify(muted)}`);
    if (!(await page.evaluate('window.kept !== undefined'))) throw new Error('the page was reloaded');

    await waitText(page, 'Start');
    // Down held for a second: the game's own repeat moves the marker on and on, and stops
    // when the key is let go.
    const moves = async (ms) => {
      let count = 0, entry = await menuEntry(page);
      for (const end = Date.now() + ms; Date.now() < end; await new Promise(r => setTimeout(r, 15))) {
        const now = await menuEntry(page);
        if (now !== entry) { ++count; entry = now; }
      }
      return count;
    };
    await page.press('ArrowDown');
    const held = await moves(1000);
    await page.release('ArrowDown');
    await new Promise(r => setTimeout(r, 300));   // what was typed before the release is taken
    const after = await moves(700);
    if (held < 4 || after !== 0) throw new Error(`Down held a second moved the marker ${held} times, and ${after} after it was let go`);
    for (let entry = await menuEntry(page); entry !== 'Help';) {
      await page.key('ArrowDown');
      const before = entry;
      await page.until(`(${menuEntryText}) !== ${JSON.stringify(before)}`, 'the marker moving on');
      entry = await menuEntry(page);
    }
    await page.key('Enter');
    await waitText(page, 'GAME RULES');
    await page.key('x');
    await waitText(page, 'Go crowd the keyboard!');
    await page.key('ArrowUp');
    await waitText(page, 'Start');
    await page.key('ArrowUp');   // from Start up to Exit
    await page.key('Enter');
    await page.until('zandrovia.ended === 0', 'the end of the program with status 0');
    if (await page.evaluate('zandrovia.text.trim() !== ""')) throw new Error('Exit did not leave a cleared screen');
    const said = await page.evaluate('document.getElementById("status").textContent');
    if (!said.startsWith('The game has ended.')) throw new Error(`the page says "${said}" after Exit`);
  },

  async 'first screen at device pixel ratio 2'(page, url) {
    await page.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 700, deviceScaleFactor: 2, mobile: false });
    await load(page, url);
    const size = await page.evaluate('[document.getElementById("screen").width, window.devicePixelRatio]');
    if (size[1] !== 2 || size[0] < 1000) throw new Error(`the canvas is not in device pixels: ${size}`);
    await canvasMatchesPicture(page, 'ratio2');

    await page.send('Emulation.clearDeviceMetricsOverride');
  },

  async 'full screen after F11 and back; the window resized'(page, url) {
    await load(page, url);
    // The screen alone on the whole display, then the page as it was.
    const sizeOf = 'document.getElementById("screen").width + "x" + document.getElementById("screen").height';
    const windowed = await page.evaluate(sizeOf);
    await page.send('Page.bringToFront');   // only the tab in front may take the display
    await page.key('F11');
    await page.until('document.fullscreenElement && document.fullscreenElement.id === "frame"', 'full screen after F11');
    await page.until(`${sizeOf} !== ${JSON.stringify(windowed)}`, 'the canvas taking the whole display');
    await canvasMatchesPicture(page, 'fullscreen');
    await page.key('F11');
    await page.until('!document.fullscreenElement', 'the window again after F11');
    await page.until(`${sizeOf} === ${JSON.stringify(windowed)}`, 'the canvas at its size before');
    await canvasMatchesPicture(page, 'windowed');

    // Window sizes that change the canvas but not the picture's place in it, and one that does.
    for (const [width, height] of [[1000, 900], [1010, 890], [1400, 1100]]) {
      const [before, frames] = await page.evaluate(`[${sizeOf}, zandrovia.frames]`);
      await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
      await page.until(`${sizeOf} !== ${JSON.stringify(before)}`, `the canvas resized for ${width} x ${height}`);
      await page.until(`zandrovia.frames > ${frames}`, `a frame of the game after the resize to ${width} x ${height}`);
      await canvasMatchesPicture(page, `resized-${width}`);
    }
    await page.send('Emulation.clearDeviceMetricsOverride');
  },

  async 'stage files dropped on the page and picked with the button go where the loader reads them'(page, url) {
    await load(page, url);
    const dropped = '9 stages, dropped\r\n';
    await page.evaluate(`(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([${JSON.stringify(dropped)}], 'korvax.map'));
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    })()`);
    await page.until('zandrovia.messages.some(m => m.includes("korvax.map") && m.includes("stage file now"))', 'the page taking the dropped file');
    const read = await page.evaluate('new TextDecoder().decode(FS.readFile("KORVAX.MAP"))');
    if (read !== dropped) throw new Error(`the dropped file reads as ${JSON.stringify(read)}`);

    const file = join(work, 'picked.map');
    writeFileSync(file, CORRUPT);
    await pickStageFile(page, file);
    await page.until('zandrovia.messages.some(m => m.includes("picked.map") && m.includes("stage file now"))', 'the page taking the picked file');
    await startFromMenu(page);
    await waitText(page, 'STAGE SELECT');
    await page.key('Enter');
    await waitText(page, 'KORVAX.MAP is corrupt.');
    await page.until('zandrovia.ended === 1', 'the end of the program with status 1');
  },

  async 'without audio worklets the speaker sounds through a script processor'(page, url) {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.AudioWorkletNode;' });
    await load(page, url);
    await page.key('1');   // the logo's tune
    await page.until('zandrovia.audio.sounding > 0', 'sounding samples from the speaker', 10);
    const state = await page.evaluate('zandrovia.audio.state');
    if (state !== 'script processor') throw new Error(`the speaker runs as ${state}`);
  },

  async 'a phone-sized screen says a keyboard is needed'(page, url) {
    await page.send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true });
    await page.send('Page.navigate', { url });
    await page.until('document.readyState === "complete"', 'the page');
    const shown = await page.evaluate('getComputedStyle(document.getElementById("phone")).display !== "none" && document.getElementById("phone").textContent');
    if (!shown || !shown.includes('keyboard')) throw new Error('no note that a keyboard is needed');
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: false });
    await page.send('Emulation.clearDeviceMetricsOverride');
  },
};

// Each check in a tab of its own, all at once: they mostly wait for the game.
const server = await serve(webDir);
const browser = await Browser.start({ width: 1067, height: 900 });
let failures = [];
try {
  failures = (await Promise.all(Object.entries(checks).map(async ([name, check]) => {
    try {
      const page = await browser.newPage();
      await check(page, server.url);
      if (page.errors.length) throw new Error('the page threw: ' + page.errors.join('; '));
      return null;
    } catch (error) {
      return `FAIL: ${name}: ${error.message}`;
    }
  }))).filter(failure => failure);
} finally {
  await browser.close();
  server.close();
}
for (const failure of failures) console.log(failure);
process.exit(failures.length ? 1 : 0);
