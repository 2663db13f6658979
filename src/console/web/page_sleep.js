// SPDX-License-Identifier: GPL-2.0-or-later
// page_sleep.js: the game's waits, exact to a fraction of a millisecond. A timer is only
// as exact as the browser makes it (a millisecond at best, often a few late): it takes
// the wait to within TIMER_SLACK of its end, and messages to this page, which come back
// at once, take it the rest of the way.
//
//   sleep(ms, wakeOnKey, wakeUp, late)   the backend's wait (through ASYNCIFY): wakeUp() resumes it;
//                                        late: a timer alone ends it, when the browser gets to it
//   asleep()                       whether the program is in one
//   newsCame(), takeNews()         the link's messages end a wait as a key does; whether one came
import { keyWaiting, onKey } from './page_keys.js';
import { padsAtWake } from './page_pads.js';

const channel = new MessageChannel();
const channelQueue = [];
channel.port1.onmessage = () => { const next = channelQueue.shift(); if (next) next(); };
function soon(callback) { channelQueue.push(callback); channel.port2.postMessage(0); }

function resume(wakeUp) {
  try {
    wakeUp();
  } catch (error) {
    // exit() ends the program by throwing through its stack.
    if (!error || (error.name !== 'ExitStatus' && error !== 'unwind')) throw error;
  }
}

// A hidden tab's timers fire once a second at most, which would run a local game at one
// frame a second; a worker's timers are not held back so, and take over while hidden.
const workerTimer = (() => {
  try {
    const source = 'onmessage = e => setTimeout(() => postMessage(e.data), e.data.ms);';
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
    const waiting = new Map();
    let next = 0;
    worker.onmessage = event => { const callback = waiting.get(event.data.id); waiting.delete(event.data.id); if (callback) callback(); };
    return (callback, ms) => { waiting.set(++next, callback); worker.postMessage({ id: next, ms }); };
  } catch (error) {
    return null;   // no workers here: the page's own timers
  }
})();
function timer(callback, ms) {
  if (document.hidden && workerTimer) workerTimer(callback, ms);
  else setTimeout(callback, ms);
}

const TIMER_SLACK = 2;   // ms before the end that a timer hands over to messages
const STREAM_GAP = 2;    // ms into a wait before which a message is taken as one of a stream
let sleeping = false;

export function asleep() { return sleeping; }

// A room's screen is drawn as it comes, not when the wait it came in would have ended.
let news = false, newsWake = null;
export function newsCame() { news = true; if (newsWake) newsWake(); }
export function takeNews() { const came = news; news = false; return came; }

export function sleep(ms, wakeOnKey, wakeUp, late = false) {
  sleeping = true;
  const began = performance.now(), until = began + ms;
  padsAtWake(until);   // before the keys are looked at: a pad's press ends this sleep at once
  let done = false;
  const finish = () => {
    if (done) return;
    done = true;
    onKey(null);
    newsWake = null;
    resume(() => { sleeping = false; wakeUp(); });
    if (!sleeping) padsAtWake(Infinity);   // the program has ended, or waits in a sleep of emscripten's
  };
  const step = () => {
    if (done) return;
    const left = until - performance.now();
    if (left <= 0) finish();
    else if (late) timer(step, Math.ceil(left));   // a timer takes whole milliseconds: one short of it comes early
    else if (left > TIMER_SLACK + 1) timer(step, left - TIMER_SLACK);
    else soon(step);
  };
  if (wakeOnKey) {
    if (keyWaiting() || news) { soon(finish); return; }
    // At once, from the key's own event: a message posted now would wait for the frame
    // the browser renders after input first, 8 ms on average.
    onKey(finish);
    // A message ends the wait from its own event too, unless the wait has only begun: then
    // the program is behind on a stream, and a posted message lets what follows it in first.
    newsWake = () => { if (performance.now() - began >= STREAM_GAP) finish(); else soon(finish); };
  }
  if (late) timer(step, Math.ceil(ms));
  else if (ms > TIMER_SLACK + 1) timer(step, ms - TIMER_SLACK);
  else soon(step);
}
