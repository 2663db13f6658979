// SPDX-License-Identifier: GPL-2.0-or-later
// page_closed.js: what the page shows when the program has ended. The last screen stays,
// dimmed, and the line under it says how the run ended and what comes next.
//
//   closed(status)        the backend's end of the program, its screen shown to the last
//   programLeft(status)   Module.quit: every way the program ends, also before its screen opened
import { probe, say } from './page_probe.js';
import { join } from './page_join.js';
import { replaying, showPlayButton } from './page_recordings.js';
import { asleep } from './page_sleep.js';

function replayEnded(status) {
  say(status === 0 ? 'The replay has ended.' : 'The replay stopped (status ' + status + ').');
  showPlayButton();
}

export function closed(status) {
  probe.ended = status;
  document.body.classList.add('ended');
  if (join.endText !== null) { say(join.endText); return; }
  if (replaying) return replayEnded(status);
  say(status === 0 ? 'The game has ended. Reload the page to play again.'
                   : 'The game stopped (status ' + status + '). Reload the page to play again.');
}

// A program that ends before its screen opened (a recording refused) is never seen by
// the backend. Emscripten calls this too when main gives the thread back at its first
// wait (ASYNCIFY), which is no end.
export function programLeft(status) {
  if (asleep() || probe.ended !== null) return;
  probe.ended = status;
  if (!replaying) return;
  document.body.classList.add('ended');
  showPlayButton();
}
