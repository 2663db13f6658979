// SPDX-License-Identifier: GPL-2.0-or-later
// The page in Debian's chromium, headless: the first screen on the canvas pixel for pixel
// as a window of the canvas's size shows the headless png picture (at two screen
// densities, in full screen and back), keys reaching the game (the logo after "1"), a
// held key repeating until it is let go, a whole flow from the menu through Help to Exit
// with the network cut off, the browser's own keys kept for the game, the speaker making
// samples after a key (in its worklet, and without worklets on the page's thread), stage
// files dropped and picked going through the game's loader; runs of the page saved through its button (mid-match and after Exit) that the
// native program replays, and recordings played back in the page: a native one to the
// native final screen, one against another stage file, Esc ending one, a broken one.
//
//   node page_test.mjs WEB_DIR ZANDROVIA WINDOW_SHOT WORK_DIR
//
// Prints nothing and exits 0 when every check holds; otherwise names each that failed.
import { Browser, boxOf, serve } from './chromium.mjs';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [webDir, zandrovia, windowShot, work] = process.argv.slice(2);

// The first screen as the headless runner's png command draws it.
writeFileSync(join(work, 'first.script'), 'wait 2 = Español\npng first.png\n');
execFileSync(zandrovia, ['--headless', '--script', 'first.script'], { cwd: work });

// Recordings: the bundled stage file in a folder of its own, where the native program
// records and replays; a run recorded there headless (into a match, with music) for the
// page to play back, and its final screen.
const stages = join(work, 'stages');
mkdirSync(stages);
copyFileSync(join(webDir, 'KORVAX.MAP'), join(stages, 'KORVAX.MAP'));
writeFileSync(join(stages, 'native.script'), ['wait 2 = Español', 'key 1', 'wait Start', 'run 0.1', 'key Enter',
  'wait STAGE SELECT', 'key Enter', 'wait HOW MANY PLAYERS', 'key Enter', 'wait Press any key', 'run 0.1', 'key Space',
  'wait GO !!', 'run 0.5', 'key Right', 'key Right', 'key Down', 'run 1', ''].join('\n'));
execFileSync(zandrovia, ['--headless', '--script', 'native.script', '--record', 'native.rec'], { cwd: stages });
const nativeRecording = readFileSync(join(stages, 'native.rec'));
const nativeEnd = replayNatively('native.rec').screen;

// The native program's headless replay of a recording to its end: it must exit 0 (the
// recording read whole, no step gone another way, the final fingerprint as recorded).
function replayNatively(name) {
  const run = spawnSync(zandrovia, ['--headless', '--replay', name, '--to-end'], { cwd: stages, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`the native replay of ${name} ended with ${run.status}: ${run.stderr.trim()}`);
  return { screen: run.stdout.slice(0, run.stdout.indexOf('--\n')), fingerprint: run.stdout.match(/fingerprint (\w+)/)[1] };
}

// Downloads land in DOWNLOADS named by their id; every browser event is kept here.
const downloads = join(work, 'downloads');
mkdirSync(downloads);
const browserEvents = [];

// "Save recording" clicked; the file the browser saved, and the name the page gave it.
async function saveRecording(page) {
  const { frameTree } = await page.send('Page.getFrameTree');
  const from = browserEvents.length;
  await page.evaluate('document.getElementById("save").click()');
  const event = (method, test) => browserEvents.slice(from).find(e => e.method === method && test(e.params));
  for (const end = Date.now() + 20000; ; await new Promise(r => setTimeout(r, 20))) {
    const begun = event('Browser.downloadWillBegin', p => p.frameId === frameTree.frame.id);
    if (begun && event('Browser.downloadProgress', p => p.guid === begun.params.guid && p.state === 'completed')) {
      const name = begun.params.suggestedFilename;
      if (!/^zandrovia-\d{8}-\d{6}\.rec$/.test(name)) throw new Error(`the recording is offered as "${name}"`);
      const text = readFileSync(join(downloads, begun.params.guid), 'latin1');
      return { name, text };
    }
    if (Date.now() > end) throw new Error('no download after "Save recording"');
  }
}

// Saves the page's recording into the stage folder and has the native program replay it.
async function saveAndReplay(page, as) {
  const { text } = await saveRecording(page);
  writeFileSync(join(stages, as), text, 'latin1');
  return Object.assign(replayNatively(as), { text });
}

// Until the expression holds, through the page's reloads (an evaluation may find the
// page between two documents).
async function untilReloaded(page, expression, what, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    try {
      if (await page.evaluate(`window.zandrovia !== undefined && (${expression})`)) return;
    } catch (error) { /* between documents */ }
    if (Date.now() > end) throw new Error(`${what}: not within ${seconds} s`);
    await new Promise(r => setTimeout(r, 50));
  }
}

// A file of these bytes dropped on the page under this name.
async function drop(page, name, bytes) {
  await page.evaluate(`(() => {
    const transfer = new DataTransfer();
    const raw = atob(${JSON.stringify(Buffer.from(bytes).toString('base64'))});
    transfer.items.add(new File([Uint8Array.from(raw, c => c.charCodeAt(0))], ${JSON.stringify(name)}));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  })()`);
}

const statusText = 'document.getElementById("status").textContent';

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

// What the browser shows of the canvas, as a binary PPM, compared by window-shot with the
// png picture fitted to the canvas's size. The cursor blinks, and the picture has it shown: after a shot that differs the
// next is taken as soon as the game has drawn another frame (the blink's other phase on
// a still screen, or a later frame after a random pause), up to twelve shots; one must match. Waiting for the frame rather than
// for a fixed time keeps slow shots from falling into the same phase every time.
async function canvasMatchesPicture(page, name) {
  const verdicts = [];
  for (let attempt = 0; attempt < 12; ++attempt) {
    const [width, height, frames] = await page.evaluate('[document.getElementById("screen").width, document.getElementById("screen").height, zandrovia.frames]');
    const shot = await page.shot('#screen');
    const file = join(work, `${name}.ppm`);
    writeFileSync(file, Buffer.concat([Buffer.from(`P6 ${shot.width} ${shot.height} 255\n`), shot.rgb]));
    try {
      if (shot.width !== width || shot.height !== height) throw new Error(`shown at ${shot.width} x ${shot.height}, not the canvas's ${width} x ${height}`);
      execFileSync(windowShot, [file, join(work, 'first.png'), '000000'], { encoding: 'utf8' });
      return;
    } catch (error) {
      verdicts.push(((error.stdout || '') + (error.stderr || '') || error.message).trim());
    }
    await page.until(`zandrovia.frames > ${frames}`, `${name}: another frame`);
    // A loaded machine can take every shot at the same point of the blink; a random pause
    // of up to a blink's half period keeps the shots from locking onto one phase.
    await new Promise(resolve => setTimeout(resolve, Math.random() * 250));
  }
  throw new Error(`${name}: the canvas is not the window's picture: ${[...new Set(verdicts)].join('; ')}`);
}

// What the browser shows of the canvas against the last frame the program handed the
// page (its fitted picture, place and border), both taken with the page's thread paused so
// that no frame comes between them. A frame drawn in the task the pause stopped may not be
// shown yet: up to eight tries, one must match.
async function shownIsProgramFrame(page, name) {
  await page.send('Debugger.enable');
  const verdicts = [];
  try {
    for (let attempt = 0; attempt < 8; ++attempt) {
      const paused = page.next('Debugger.paused');
      await page.send('Debugger.pause');
      const { callFrames } = await paused;
      try {
        const { result } = await page.send('Debugger.evaluateOnCallFrame', { callFrameId: callFrames[0].callFrameId, returnByValue: true,
          expression: `[zandrovia.lastFrame(), ${boxOf('#screen')}, document.getElementById('screen').width, document.getElementById('screen').height]` });
        const [frame, box, width, height] = result.value;
        const shot = await page.shotOf(box);
        const verdict = shot.width !== width || shot.height !== height
          ? `shown at ${shot.width} x ${shot.height}, not the canvas's ${width} x ${height}` : frameDiffers(shot, frame);
        if (!verdict) return;
        verdicts.push(verdict);
      } finally {
        await page.send('Debugger.resume');
      }
      await new Promise(resolve => setTimeout(resolve, Math.random() * 250));
    }
  } finally {
    await page.send('Debugger.disable');
  }
  throw new Error(`${name}: the browser does not show the program's frame: ${[...new Set(verdicts)].join('; ')}`);
}

// Why the shot is not the frame (each picture line repeated down its place, the border
// around it), or '' when it is.
function frameDiffers(shot, frame) {
  const picture = Buffer.from(frame.rgba, 'base64');
  const border = [frame.border >> 16, (frame.border >> 8) & 255, frame.border & 255];
  let wrong = 0, first = '';
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      const inside = x >= frame.x && x < frame.x + frame.placeWidth && y >= frame.y && y < frame.y + frame.placeHeight;
      const from = inside ? 4 * (Math.floor((y - frame.y) * frame.height / frame.placeHeight) * frame.width +
                                 Math.floor((x - frame.x) * frame.width / frame.placeWidth)) : -1;
      const want = inside ? [picture[from], picture[from + 1], picture[from + 2]] : border;
      const at = 3 * (y * shot.width + x);
      if (shot.rgb[at] === want[0] && shot.rgb[at + 1] === want[1] && shot.rgb[at + 2] === want[2]) continue;
      if (!wrong++) first = `${x},${y} is ${[...shot.rgb.subarray(at, at + 3)]}, not ${want}`;
    }
  }
  return wrong ? `${wrong} pixels of ${shot.width} x ${shot.height} differ, first ${first}` : '';
}

async function pickFile(page, selector, path) {
  const { root } = await page.send('DOM.getDocument');
  const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector });
  await page.send('DOM.setFileInputFiles', { nodeId, files: [path] });
}

const pickStageFile = (page, path) => pickFile(page, '#stage-file', path);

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
    // The whole run, Exit included, as the native program replays it.
    const { text } = await saveAndReplay(page, 'page-exit.rec');
    if (!/\n\d+ [\d.]+ end exit 0 \w+\n$/.test(text)) throw new Error(`the recording saved after Exit ends "${text.slice(-80)}"`);
  },

  async 'a run of the page saved mid-match replays natively'(page, url) {
    await load(page, url);
    await startFromMenu(page);
    await waitText(page, 'STAGE SELECT');
    await page.key('Enter');
    await waitText(page, 'HOW MANY PLAYERS');
    await page.key('Enter');
    await waitText(page, 'Press any key');
    await page.key('Space');
    await waitText(page, 'GO !!');
    await new Promise(r => setTimeout(r, 1500));   // the keys of the match, once it runs
    for (const key of ['ArrowRight', 'ArrowRight', 'w', 'ArrowDown']) await page.key(key);
    await new Promise(r => setTimeout(r, 500));
    const { text } = await saveAndReplay(page, 'page-match.rec');
    if (!/ key Right\n/.test(text) || / end /.test(text)) throw new Error('the recording saved mid-match is not the run so far');
    if (await page.evaluate('zandrovia.ended !== null')) throw new Error('saving ended the run');
  },

  // A stage file of another content dropped before the match: the recording carries it,
  // and both replays read it from there to the recorded end.
  async 'a run with a dropped stage file, saved after Exit, replays to the same fingerprint in the page and natively'(page, url) {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' });
    await load(page, url);
    await drop(page, 'korvax.map', readFileSync(new URL('../../net/stage/KORVAX.MAP', import.meta.url)));
    await page.until('zandrovia.messages.some(m => m.includes("korvax.map") && m.includes("stage file now"))', 'the dropped stage file taken');
    await startFromMenu(page);
    for (const [text, key] of [['STAGE SELECT', 'Enter'], ['HOW MANY PLAYERS', 'Enter'], ['Press any key', ' ']]) {
      await waitText(page, text);
      await page.key(key);
    }
    await waitText(page, 'GO !!');
    await new Promise(r => setTimeout(r, 1500));
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowDown']) await page.key(key);
    await new Promise(r => setTimeout(r, 500));
    await page.key('Escape');
    await waitText(page, 'EXIT? [Y/N]');
    await page.key('y');
    await waitText(page, 'Start', 90);
    await page.key('ArrowUp');
    await page.key('Enter');
    await page.until('zandrovia.ended === 0', 'the end of the program with status 0');
    const { text, fingerprint } = await saveAndReplay(page, 'page-dropped.rec');
    const recorded = text.match(/\n\d+ [\d.]+ end exit 0 (\w+)\n$/);
    if (!/\n\d+ [\d.]+ stage /.test(text)) throw new Error('the recording does not carry the dropped stage file');
    if (!recorded || recorded[1] !== fingerprint)
      throw new Error(`the native replay ends on ${fingerprint}, the recording on ${recorded && recorded[1]}`);
    await load(page, url);
    await drop(page, 'page-dropped.rec', Buffer.from(text, 'latin1'));
    await untilReloaded(page, 'document.body.classList.contains("replay") && zandrovia.frames > 0', 'the replay in the page starting');
    await untilReloaded(page, 'zandrovia.ended !== null', 'the end of the replay in the page', 120);
    const [ended, said] = await page.evaluate(`[zandrovia.ended, ${statusText}]`);
    if (ended !== 0 || said !== 'The replay has ended.') throw new Error(`the replay in the page ended with ${ended}: "${said}"`);
  },

  async 'a native recording picked plays back to the native final screen; then the game plays again'(page, url) {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' });
    await load(page, url);
    await pickFile(page, '#recording-file', join(stages, 'native.rec'));
    await untilReloaded(page, 'document.body.classList.contains("replay") && zandrovia.frames > 0', 'the replay starting');
    await untilReloaded(page, 'zandrovia.ended !== null', 'the end of the replay');
    const [ended, text, said, notes] = await page.evaluate(`[zandrovia.ended, zandrovia.text, ${statusText}, zandrovia.audio.notes]`);
    if (ended !== 0 || said !== 'The replay has ended.') throw new Error(`the replay ended with ${ended}: "${said}"`);
    if (text !== nativeEnd) throw new Error(`the replay's last screen:\n${text}\nthe native one:\n${nativeEnd}`);
    if (notes === 0) throw new Error('the replay played no music');
    await page.evaluate('document.getElementById("play").click()');
    await untilReloaded(page, 'zandrovia.text !== null && zandrovia.text.includes("2 = Español")', 'the game after "Play the game"');
    if (await page.evaluate('document.body.classList.contains("replay")')) throw new Error('"Play the game" replayed again');
  },

  async 'a recording dropped: refused against another stage file, played with the right one, ended by Esc'(page, url) {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'window.zandroviaWatchText = true;' });
    await load(page, url);
    await drop(page, 'other.map', CORRUPT);
    await page.until('zandrovia.messages.some(m => m.includes("other.map") && m.includes("stage file now"))', 'the other stage file taken');
    await drop(page, 'native.txt', nativeRecording);   // a recording by its content, whatever its name
    await untilReloaded(page, 'zandrovia.ended !== null', 'the refused replay');
    const refused = await page.evaluate(`[zandrovia.ended, ${statusText}, zandrovia.frames]`);
    if (refused[0] !== 2 || !refused[1].includes('recorded with another stage file') || refused[2] !== 0)
      throw new Error(`against another stage file: ${JSON.stringify(refused)}`);

    await drop(page, 'bundled.map', readFileSync(join(webDir, 'KORVAX.MAP')));
    await page.until('zandrovia.messages.some(m => m.includes("bundled.map") && m.includes("next run"))', 'the stage file kept for the next run');
    await drop(page, 'native.txt', nativeRecording);
    await untilReloaded(page, 'document.body.classList.contains("replay") && zandrovia.text !== null && zandrovia.text.includes("T M")', 'the replay reaching the logo');
    await page.key('Enter');   // thrown away
    await page.key('Escape');
    await untilReloaded(page, 'zandrovia.ended !== null', 'the replay ended by Esc', 5);
    const [ended, text] = await page.evaluate('[zandrovia.ended, zandrovia.text]');
    if (ended !== 0 || text === nativeEnd) throw new Error(`Esc: status ${ended}, ${text === nativeEnd ? 'at' : 'before'} the recording's end`);
  },

  async 'a broken recording gives the one-line error, and nothing plays'(page, url) {
    await load(page, url);
    const broken = 'zandrovia-replay 1\nprogram 1.1\nseed clock\nbanana\n';
    writeFileSync(join(stages, 'broken.rec'), broken);
    const native = spawnSync(zandrovia, ['--headless', '--replay', 'broken.rec', '--to-end'], { cwd: stages, encoding: 'utf8' });
    await pickFile(page, '#recording-file', join(stages, 'broken.rec'));
    await untilReloaded(page, 'zandrovia.ended !== null', 'the refused replay');
    const [ended, said, frames, offered] = await page.evaluate(`[zandrovia.ended, ${statusText}, zandrovia.frames, !document.getElementById("play").hidden]`);
    const line = native.stderr.trim();
    if (native.status !== 2 || line.includes('\n') || !line.startsWith('zandrovia: broken.rec:4: '))
      throw new Error(`natively: ${native.status} "${line}"`);
    if (ended !== 2 || said !== line.replace('broken.rec', '/recordings/broken.rec') || frames !== 0 || !offered)
      throw new Error(`the page: status ${ended}, "${said}", ${frames} frames, Play ${offered ? '' : 'not '}offered`);
  },

  // In a browser whose screen has 2 device pixels a CSS pixel (SCALES): an emulated
  // ratio draws the canvas at a fraction of a pixel where the browser's own would not.
  async 'first screen at device pixel ratio 2'(page, url) {
    await load(page, url);
    const size = await page.evaluate('[document.getElementById("screen").width, window.devicePixelRatio]');
    if (size[1] !== 2 || size[0] < 1000) throw new Error(`the canvas is not in device pixels: ${size}`);
    await canvasMatchesPicture(page, 'ratio2');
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

  // The frames as the program made them, 80 columns and the match's 40, at a ratio of 1
  // (the picture's width brought to 4:3 by area) and of 1.5 (SCALES).
  async 'the browser shows the frames the program made: first screen and match'(page, url) {
    await load(page, url);
    await shownIsProgramFrame(page, 'first screen');
    await page.intoMatch(20);
    await shownIsProgramFrame(page, 'match');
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
    // The run began with the bundled file, which its recording names.
    await saveRecording(page);
    const said = await page.evaluate(statusText);
    if (!said.includes('stage file was replaced during this run')) throw new Error(`saved after a new stage file: "${said}"`);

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

  async 'the speaker stops rendering after a silence, and the next note sounds'(page, url) {
    await load(page, url);
    await page.key('1');   // the logo's tune, the title's, then the menu in silence
    await page.until('zandrovia.audio.sounding > 0', 'sounding samples from the speaker', 10);
    await waitText(page, 'Start');
    await page.until('zandrovia.audio.resting', 'the speaker resting', 20);
    const rested = await page.evaluate('zandrovia.audio.frames');
    await new Promise(r => setTimeout(r, 1000));
    if (await page.evaluate('zandrovia.audio.frames') !== rested) throw new Error('the resting speaker still renders');
    const sounded = await page.evaluate('zandrovia.audio.sounding');
    await page.evaluate('Module.webPage.sound(performance.now() / 1000, 0.2, 440)');
    await page.until(`!zandrovia.audio.resting && zandrovia.audio.sounding > ${sounded}`, 'the note after the rest sounding', 5);
  },

  async 'without audio worklets the speaker sounds through a script processor'(page, url) {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.AudioWorkletNode;' });
    await load(page, url);
    await page.key('1');   // the logo's tune
    await page.until('zandrovia.audio.sounding > 0', 'sounding samples from the speaker', 10);
    const state = await page.evaluate('zandrovia.audio.state');
    if (state !== 'script processor') throw new Error(`the speaker runs as ${state}`);
  },
};

// The screen densities (devicePixelRatio) of the browsers a check runs in, when not just 1.
const SCALES = {
  'first screen at device pixel ratio 2': [2],
  'the browser shows the frames the program made: first screen and match': [1, 1.5],
};

// Each check in a tab of its own, all at once: they mostly wait for the game.
const server = await serve(webDir);
const browsers = new Map();
for (const scale of new Set([1, ...Object.values(SCALES).flat()])) {
  const browser = await Browser.start({ width: 1067, height: 900, scale });
  browser.on(message => { if (message.method && message.method.startsWith('Browser.download')) browserEvents.push(message); });
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
  browsers.set(scale, browser);
}
const runs = Object.entries(checks).flatMap(([name, check]) => (SCALES[name] || [1]).map(scale => [name, check, scale]));
let failures = [];
try {
  failures = (await Promise.all(runs.map(async ([name, check, scale]) => {
    try {
      const page = await browsers.get(scale).newPage();
      await check(page, server.url);
      if (page.errors.length) throw new Error('the page threw: ' + page.errors.join('; '));
      return null;
    } catch (error) {
      return `FAIL: ${name}${scale === 1 ? '' : ` (device pixel ratio ${scale})`}: ${error.message}`;
    }
  }))).filter(failure => failure);
} finally {
  for (const browser of browsers.values()) await browser.close();
  server.close();
}
for (const failure of failures) console.log(failure);
process.exit(failures.length ? 1 : 0);
