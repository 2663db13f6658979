// SPDX-License-Identifier: GPL-2.0-or-later
// page.js: the page around the game. It builds emscripten's Module, through which the web
// backend calls the page (Module.webPage, web_console.js), and then starts zandrovia.js.
// Each job of the page is a module of its own:
//
//   page_probe.js       window.zandrovia, what the tests and benchmarks read; the status line
//   page_canvas.js      the screen: its size in device pixels, frames drawn on it; full screen
//   page_keys.js        presses and releases kept for the game, in order; page keys (F11, Alt+Enter)
//   page_sleep.js       the game's waits, exact to a fraction of a millisecond
//   page_pads.js        gamepads, read at every display refresh, as players' pads
//   page_touch.js       the on-screen pads of a touch screen, for one player or two
//   page_sound.js       the speaker in an audio worklet (speaker_worklet.js, speaker.wasm)
//   page_stages.js      the bundled KORVAX.MAP, or one dropped on the page or picked
//   page_recordings.js  every run recorded, saved on request; a recording played back in a fresh page
//   page_join.js        a room of the server named after the # (#CODE, #new): the program joins it
//   page_lobby.js       the player's name, a room to make, the server's open rooms to join or watch
//   page_people.js      who is in the room, and who joined or left
//   page_padmode.js     a room's page as a phone's pad (#CODE?pad) or a television's screen (#CODE?watch)
//   page_closed.js      what the page shows when the program has ended
import { say, passed, wantsText, screenText } from './page_probe.js';
import { canvasSize, frame, layout } from './page_canvas.js';
import { takeKey } from './page_keys.js';
import './page_pads.js';
import './page_touch.js';
import { sleep, newsCame, takeNews } from './page_sleep.js';
import { playNote, showSound } from './page_sound.js';
import { joinArguments, joining, joined, left, notice, keepToken, roomOver } from './page_join.js';
import { showLobby } from './page_lobby.js';
import { roster } from './page_people.js';
import { roomMode } from './page_padmode.js';
import { runArguments, replayMark } from './page_recordings.js';
import { prepareStages } from './page_stages.js';
import { closed, programLeft } from './page_closed.js';

// A room named after the # is joined; otherwise the page's own run, recorded or replayed.
function startArguments() {
  const room = joinArguments();
  return room.length ? room : runArguments();
}

layout();
showSound();
// A phone as a pad neither draws the room's screen nor sounds its music: the television does.
const pad = roomMode === 'pad';

// zandrovia.js takes the Module it finds as a global, so it is started only once that exists.
window.Module = {
  webPage: { canvasSize: pad ? () => [0, 0] : canvasSize, frame, takeKey, sleep, sound: pad ? () => {} : playNote, passed, closed,
             replayMark, wantsText, screenText, joining, joined, left, roster, notice, keepToken, roomOver },
  arguments: startArguments(),
  preRun: [prepareStages],
  print: text => console.log(text),
  printErr: text => { console.warn(text); say(text); },
  quit: (status, toThrow) => { programLeft(status); throw toThrow; },
};
showLobby(Module.arguments.includes('--join'));
Object.assign(window.Module.webPage, { newsCame, takeNews });   // the room's link (browser_link.js)
const game = document.createElement('script');
game.src = 'zandrovia.js';
document.body.appendChild(game);
