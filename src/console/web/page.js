// page.js: the page around the game. Loaded before zandrovia.js; the web backend calls
// it through Module.webPage (web_console.js).
//
//   canvas     the screen: its size in device pixels, frames drawn on it
//   keys       presses and releases kept for the game, in order; page keys (F11, Alt+Enter)
//   sleep      the game's waits, exact to a fraction of a millisecond
//   sound      the speaker in an audio worklet (speaker_worklet.js, speaker.wasm)
//   stages     the bundled KORVAX.MAP, or one dropped on the page or picked
//   recording  every run recorded, saved on request; a recording played back in a fresh page
//   join       a room of the server named after the # (#CODE, #new): the program joins it
//   closed     what the page shows when the program has ended
'use strict';

var Module = (function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = document.createElement('canvas');   // the fitted frame at its own size
  const pictureContext = picture.getContext('2d', { alpha: false });
  const frameBox = document.getElementById('frame');
  const statusLine = document.getElementById('status');
  const muteButton = document.getElementById('mute');
  const fullButton = document.getElementById('full');
  const stageInput = document.getElementById('stage-file');
  const STAGE_FILE = 'KORVAX.MAP';
  const WORK_DIR = '/play';

  // What the tests and benchmarks read: when the first frame came, the sound made,
  // the passes of a match.
  const probe = window.zandrovia = {
    firstFrameAt: 0, frames: 0, ended: null, messages: [],
    // The screen's rows as of the last frame once watchText() is called (or from the start
    // when the page is opened with window.zandroviaWatchText set), and when they last changed.
    text: window.zandroviaWatchText ? '' : null, textChangedAt: 0,
    watchText() { if (this.text === null) this.text = ''; },
    audio: { state: 'off', frames: 0, sounding: 0, notes: 0 },
    audioGain() { return sound.gain ? sound.gain.gain.value : null; },   // what reaches the speakers
    // Once recordPasses() is called: for every pass of a match, when it polled after its
    // wait on music (performance seconds) and how many notes it sounded before.
    passes: null,
    recordPasses() { this.passes = []; },
  };

  function say(text) {
    statusLine.textContent = text;
    probe.messages.push(text);
  }

  // Canvas ----------------------------------------------------------------------

  // The canvas takes the largest 4:3 area the page leaves it, in whole device pixels,
  // so that the frames drawn on it are crisp on any screen density.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === frameBox;
    const help = full ? 0 : document.getElementById('below').offsetHeight + 24;
    const availableWidth = Math.max(64, (full ? window.innerWidth : window.innerWidth - 16) * ratio);
    const availableHeight = Math.max(48, (window.innerHeight - help) * ratio);
    let height = Math.floor(Math.min(availableHeight, availableWidth * 3 / 4));
    let width = Math.floor(full ? availableWidth : Math.min(availableWidth, Math.round(height * 4 / 3)));
    if (full) height = Math.floor(availableHeight);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      redrawLast();
    }
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
  }

  let last = null;   // the last frame: place and border, its pixels in picture

  function drawLast() {
    context.fillStyle = '#' + last.border.toString(16).padStart(6, '0');
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, 0, last.width, last.height, last.x, last.y, last.placeWidth, last.placeHeight);
  }

  // After a resize the game draws the next frame at the new size; until then (and after
  // the program's end) the last one is shown as near to that as a stretch gives.
  function redrawLast() {
    if (!last) return;
    const height = Math.min(canvas.height, Math.floor(canvas.width * 3 / 4));
    const width = Math.round(height * 4 / 3);
    last = Object.assign({}, last, { x: (canvas.width - width) >> 1, y: (canvas.height - height) >> 1,
                                     placeWidth: width, placeHeight: height });
    drawLast();
  }

  // Lines first .. first + count - 1 of the fitted picture changed; the canvas repeats
  // each line of it placeHeight / height times, which nearest sampling does exactly.
  function frame(pixels, width, height, first, count, x, y, placeWidth, placeHeight, border, whole) {
    if (picture.width !== width || picture.height !== height) {
      picture.width = width;
      picture.height = height;
      whole = true;
    }
    const image = new ImageData(pixels, width, height);
    if (whole) pictureContext.putImageData(image, 0, 0);
    else if (count > 0) pictureContext.putImageData(image, 0, 0, 0, first, width, count);
    last = { width, height, x, y, placeWidth, placeHeight, border };
    if (whole || !count) {
      drawLast();
    } else {
      const repeat = placeHeight / height;
      context.imageSmoothingEnabled = false;
      context.drawImage(picture, 0, first, width, count, x, y + first * repeat, placeWidth, count * repeat);
    }
    if (!probe.frames++) probe.firstFrameAt = performance.now();
  }

  // Full screen ---------------------------------------------------------------------

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (frameBox.requestFullscreen) frameBox.requestFullscreen().catch(() => say('Full screen is not allowed here.'));
  }

  // Keys ----------------------------------------------------------------------------

  const keys = [];
  const KEY_LIMIT = 256;
  const KEY_DOWN = 0, KEY_UP = 1, KEYS_LOST = 2;   // as web_backend.cpp takes them
  let keyWake = null;    // ends an idle sleep when a key comes

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
           (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0);
  }

  // Every key goes to the game while the page has the keyboard, the keys the browser
  // would use itself (Tab, F1, F5, Space, Backspace ...) included; combinations with
  // Ctrl or the system key stay the browser's as well. The game makes its own key repeat
  // from presses and releases: the browser's repeats are not passed on.
  function keyDown(event) {
    startSound();
    if (event.isComposing || probe.ended !== null) return;
    if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (event.metaKey) return;
    if (!event.ctrlKey || event.altKey) event.preventDefault();
    if (!event.repeat) keep({ kind: KEY_DOWN, key: event.key, code: event.code, modifiers: modifiers(event), at: event.timeStamp });
  }

  function keyUp(event) {
    if (probe.ended === null) keep({ kind: KEY_UP, key: event.key, code: event.code, modifiers: 0, at: event.timeStamp });
  }

  // The page lost the keyboard: it will not hear the releases.
  function keysLost() {
    if (probe.ended === null) keep({ kind: KEYS_LOST, key: '', code: '', modifiers: 0, at: performance.now() });
  }

  function keep(event) {
    keys.push(event);
    if (keys.length > KEY_LIMIT) keys.shift();
    if (keyWake) keyWake();
  }

  function takeKey() { return keys.shift(); }

  // Waiting -------------------------------------------------------------------------

  // A timer is only as exact as the browser makes it (a millisecond at best, often a few
  // late): it takes the wait to within TIMER_SLACK of its end, and messages to this
  // page, which come back at once, take it the rest of the way.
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

  const TIMER_SLACK = 6;   // ms before the end that a timer hands over to messages

  function sleep(ms, wakeOnKey, wakeUp) {
    const until = performance.now() + ms;
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      keyWake = null;
      resume(wakeUp);
    };
    const step = () => {
      if (done) return;
      const left = until - performance.now();
      if (left <= 0) finish();
      else if (left > TIMER_SLACK + 1) setTimeout(step, left - TIMER_SLACK);
      else soon(step);
    };
    if (wakeOnKey) {
      if (keys.length) { soon(finish); return; }
      keyWake = () => soon(finish);
    }
    if (ms > TIMER_SLACK + 1) setTimeout(step, ms - TIMER_SLACK);
    else soon(step);
  }

  // Sound ---------------------------------------------------------------------------

  // Notes come in performance time; they are heard SOUND_LEAD later on the audio clock,
  // which the page follows gently (it moves in steps of a render quantum) and snaps to
  // after a stall.
  const SOUND_LEAD = 0.03;
  const FALLBACK_LEAD = 0.1;          // a script processor renders in larger blocks
  const FOLLOW = 0.05, RESYNC = 0.05;
  const sound = { context: null, gain: null, voice: null, lead: SOUND_LEAD, offset: 0, synced: false, muted: false };
  const speakerBytes = fetch('speaker.wasm').then(r => r.arrayBuffer());
  const workletSource = fetch('speaker_worklet.js').then(r => r.text());

  function showSound() {
    muteButton.textContent = sound.muted ? 'Sound off' : 'Sound on';
    muteButton.setAttribute('aria-pressed', sound.muted ? 'true' : 'false');
  }

  // Browsers let a page sound only after a key or a click: the first one starts it.
  function startSound() {
    if (sound.context || probe.audio.state !== 'off') return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) { probe.audio.state = 'unavailable'; return; }
    probe.audio.state = 'starting';
    try {
      sound.context = new AudioContext({ sampleRate: 44100, latencyHint: 'interactive' });
    } catch (error) {
      probe.audio.state = 'unavailable';
      return;
    }
    const audio = sound.context;
    sound.gain = audio.createGain();
    sound.gain.gain.value = sound.muted ? 0 : 1;
    sound.gain.connect(audio.destination);
    audio.resume();
    if (audio.sampleRate !== 44100) say('The sound runs at ' + audio.sampleRate + ' Hz; the speaker is made for 44100 Hz.');
    speakerBytes.then(bytes => {
      if (audio.audioWorklet && window.AudioWorkletNode) {
        return workletSource.then(source => {
          const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
          return audio.audioWorklet.addModule(url).then(() => {
            const node = new AudioWorkletNode(audio, 'zandrovia-speaker', {
              numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
              processorOptions: { wasm: bytes } });
            node.port.onmessage = event => Object.assign(probe.audio, event.data);
            node.connect(sound.gain);
            sound.voice = { note: n => node.port.postMessage(n) };
            probe.audio.state = 'worklet';
          });
        });
      }
      return startFallback(audio, bytes);
    }).catch(error => {
      probe.audio.state = 'failed';
      say('No sound: ' + error);
    });
  }

  // Without audio worklets (an old browser, or a page not served from a secure origin)
  // the same speaker renders on this thread in a script processor.
  function startFallback(audio, bytes) {
    return workletSource.then(source => {
      const script = document.createElement('script');
      script.textContent = source;
      document.head.appendChild(script);
      return WebAssembly.compile(bytes).then(module => WebAssembly.instantiate(module, window.zandroviaSpeakerImports(module)));
    }).then(instance => {
      const voice = new window.ZandroviaSpeaker(instance, audio.sampleRate);
      const node = audio.createScriptProcessor(2048, 0, 1);
      node.onaudioprocess = event => {
        const out = event.outputBuffer.getChannelData(0);
        if (!voice.started) voice.start(Math.round(event.playbackTime * audio.sampleRate));
        voice.render(out);
        Object.assign(probe.audio, voice.stats());
      };
      node.connect(sound.gain);
      sound.voice = { note: n => voice.note(n) };
      sound.lead = FALLBACK_LEAD;
      probe.audio.state = 'script processor';
    });
  }

  function playNote(at, length, frequency) {
    probe.audio.notes++;
    sound.passNotes = (sound.passNotes || 0) + 1;
    const audio = sound.context;
    if (!sound.voice || !audio || audio.state !== 'running') return;
    const measured = audio.currentTime - performance.now() / 1000;
    if (!sound.synced || Math.abs(measured - sound.offset) > RESYNC) sound.offset = measured;
    else sound.offset += FOLLOW * (measured - sound.offset);
    sound.synced = true;
    sound.voice.note({ at: at + sound.offset + sound.lead, length, frequency });
  }

  muteButton.addEventListener('click', () => {
    sound.muted = !sound.muted;
    if (sound.gain) sound.gain.gain.value = sound.muted ? 0 : 1;
    showSound();
  });

  // Stages --------------------------------------------------------------------------

  // A stage file from the player replaces the bundled one; the game reads it at the next
  // Start, with its own checks and messages. The old file is unlinked first, so that a
  // stage list open on the screen keeps reading the file it opened.
  function useStageFile(file) {
    if (!file) return;
    if (join.wanted) { say('The room plays the stages of its server.'); return; }
    file.arrayBuffer().then(buffer => {
      if (!stageGiven(file.name, new Uint8Array(buffer))) return;
      const path = WORK_DIR + '/' + STAGE_FILE;
      try { FS.unlink(path); } catch (error) { /* there was none */ }
      FS.writeFile(path, new Uint8Array(buffer));
      say(file.name + ' (' + buffer.byteLength + ' bytes) is the stage file now; it is read at the next Start.');
    });
  }

  stageInput.addEventListener('change', () => { useStageFile(stageInput.files[0]); stageInput.value = ''; });
  window.addEventListener('dragover', event => { event.preventDefault(); event.dataTransfer.dropEffect = 'copy'; });
  window.addEventListener('drop', event => {
    event.preventDefault();
    takeDroppedFile(event.dataTransfer.files[0]);
  });

  // Join ----------------------------------------------------------------------------

  // Opened as http://HOST:PORT/#CODE (#new makes a room, #CODE?watch watches) the page
  // plays that room of the server that served it instead of a game of its own: the
  // program starts as --join ws://HOST:PORT/CODE (wss:// on an https page), which checks
  // the room part. The line under the screen then names the room and the seat.
  const helpLine = document.getElementById('help');
  const join = probe.join = { wanted: null, code: null, address: null, link: null, seat: null, endText: null };

  function joinArguments() {
    join.wanted = location.hash.slice(1) || null;
    if (!join.wanted) return [];
    stageInput.parentElement.hidden = true;
    saveButton.hidden = recordingInput.parentElement.hidden = true;   // the room's run is the server's to record
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    return ['--join', scheme + location.host + '/' + join.wanted];
  }

  function joining(address) {
    helpLine.textContent = 'Joining ' + address + ' ...';
  }

  // In the room: the page's address becomes the room's, so that reloading it (or passing
  // it on) comes back to this room, never to another new one.
  function joined(code, address, seat) {
    const watch = /[?]watch$/.test(join.wanted);
    history.replaceState(null, '', '#' + code + (watch ? '?watch' : ''));
    Object.assign(join, { code, address, seat, link: location.origin + location.pathname + '#' + code });
    const who = seat ? 'You are player ' + seat : 'You are watching';
    const keys = seat === 1 ? ' You drive the menus; play with the arrows and Enter, or player 1\'s own keys.'
               : seat ? ' Play with the arrows and Enter, or player ' + seat + '\'s own keys.' : '';
    helpLine.textContent = who + ' in the room ' + address + '. Others join at ' + join.link +
                           ' or with zandrovia --join ' + address + '.' + keys;
    say(seat ? 'Online: player ' + seat : 'Online: watching');
  }

  function left(text) { join.endText = text; }

  window.addEventListener('hashchange', () => location.reload());   // another room asked for
  // Recording -----------------------------------------------------------------------

  // Every run of the page records itself (--record) into the file system, a whole line
  // flushed at every event, so "Save recording" hands out a whole recording up to that
  // moment, in the middle of a run or after its end. The program's main runs once in a
  // page, so a recording is played back by a fresh one: the page reloads with the
  // recording (and the stage file the player gave, if any) handed over in
  // sessionStorage, and the new page runs --replay on it. That starts the program from
  // nothing, whatever state the old run was in (in a wait, ended, or refused).
  const RECORD_DIR = '/recordings';            // outside the game's folder
  const RECORD_PATH = RECORD_DIR + '/run.rec';
  const RECORDING_MAGIC = 'zandrovia-replay';  // how every recording begins
  const HANDOVER_KEY = 'zandrovia.handover';
  const saveButton = document.getElementById('save');
  const recordingInput = document.getElementById('recording-file');
  const playButton = document.getElementById('play');

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // A file handed over: { name, data } with the bytes in base64.
  function handedFile(value) {
    if (!value || typeof value.name !== 'string' || typeof value.data !== 'string') return null;
    return { name: value.name, data: value.data, bytes: fromBase64(value.data) };
  }

  // What the page before this one handed over, taken once: a reload after it starts as
  // usual. { replay, stage }, either of them missing.
  function takeHandover() {
    try {
      const text = sessionStorage.getItem(HANDOVER_KEY);
      if (text === null) return {};
      sessionStorage.removeItem(HANDOVER_KEY);
      const value = JSON.parse(text) || {};
      return { replay: handedFile(value.replay), stage: handedFile(value.stage) };
    } catch (error) {
      return {};   // no storage here, or not ours
    }
  }

  // Starts the page afresh with these files handed over.
  function restartWith(value, what) {
    const plain = {};
    for (const key of ['replay', 'stage']) if (value[key]) plain[key] = { name: value[key].name, data: value[key].data };
    try {
      sessionStorage.setItem(HANDOVER_KEY, JSON.stringify(plain));
    } catch (error) {
      say(what + ' cannot be handed to a new run of the page: ' + error.message);
      return;
    }
    location.reload();
  }

  const handover = takeHandover();
  const replaying = !!handover.replay;
  let playerStage = handover.stage;   // the stage file the player gave: { name, data, bytes }
  let runStartedAt = new Date();
  let runBegun = false;
  let stageChangedInRun = false;

  // A file name as the file system takes it, in the recordings' folder.
  function safeName(name) {
    const base = name.replace(/^.*[\\/]/, '').replace(/[^A-Za-z0-9._()+ -]/g, '_').slice(0, 100);
    return /^\.*$/.test(base) ? 'recording.rec' : base;
  }

  const replayPath = replaying ? RECORD_DIR + '/' + safeName(handover.replay.name) : null;

  function runArguments() { return replaying ? ['--replay', replayPath] : ['--record', RECORD_PATH]; }

  // Before main: the recordings' folder and the recording to play; false when the
  // player's stage file was handed over and written, so the bundled one is not fetched.
  function prepareRun() {
    FS.mkdir(RECORD_DIR);
    if (replaying) FS.writeFile(replayPath, handover.replay.bytes);
    runStartedAt = new Date();
    runBegun = true;
    if (!playerStage) return true;
    FS.writeFile(WORK_DIR + '/' + STAGE_FILE, playerStage.bytes);
    say(playerStage.name + ' is the stage file' + (replaying ? '.' : ' now.'));
    return false;
  }

  // A stage file the player picked or dropped; false when the game must not read it now.
  // During a replay the game keeps the file it was recorded with; the new one is kept
  // for the next run.
  function stageGiven(name, bytes) {
    playerStage = { name, data: toBase64(bytes), bytes };
    if (replaying) {
      say(name + ' will be the stage file of the next run; the replay keeps its own.');
      return false;
    }
    if (runBegun && probe.ended === null) stageChangedInRun = true;
    return true;
  }

  // zandrovia-YYYYMMDD-HHMMSS.rec, the moment the run began, local time.
  function recordingName() {
    const t = runStartedAt, two = n => String(n).padStart(2, '0');
    return 'zandrovia-' + t.getFullYear() + two(t.getMonth() + 1) + two(t.getDate()) + '-' +
           two(t.getHours()) + two(t.getMinutes()) + two(t.getSeconds()) + '.rec';
  }

  function saveRecording() {
    let bytes = null;
    try { bytes = FS.readFile(RECORD_PATH); } catch (error) { /* the run has not begun */ }
    if (!bytes || !bytes.length) { say('Nothing is recorded yet.'); return; }
    const name = recordingName();
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    // The header names the stage file the run began with: from a Start after the file
    // was replaced the recording cannot say what was played.
    say('Saved ' + name + ' (' + bytes.length + ' bytes).' + (stageChangedInRun
        ? ' The stage file was replaced during this run: a recording names one, so it plays back as played only up to the next Start after the change.'
        : ''));
  }

  function playRecording(file) {
    if (!file) return;
    file.arrayBuffer().then(buffer => {
      restartWith({ replay: { name: file.name, data: toBase64(new Uint8Array(buffer)) }, stage: playerStage }, file.name);
    });
  }

  // A file dropped on the page is a recording when it begins as one, or has a
  // recording's name (a broken one is then refused by the game with its own message);
  // anything else is a stage file, which has no mark of its own.
  function takeDroppedFile(file) {
    if (!file) return;
    file.slice(0, RECORDING_MAGIC.length).arrayBuffer().then(head => {
      const begins = String.fromCharCode.apply(null, new Uint8Array(head)) === RECORDING_MAGIC;
      if (begins || /\.rec$/i.test(file.name)) playRecording(file);
      else useStageFile(file);
    });
  }

  function replayEnded(status) {
    say(status === 0 ? 'The replay has ended.' : 'The replay stopped (status ' + status + ').');
    playButton.hidden = false;
  }

  // Module.quit: every way the program ends, also one before its screen opened (a
  // recording refused), which the backend never sees. Emscripten calls it too when main
  // gives the thread back at its first wait (ASYNCIFY), which is no end.
  let asleep = false;

  function programLeft(status) {
    if (asleep || probe.ended !== null) return;
    probe.ended = status;
    if (!replaying) return;
    document.body.classList.add('ended');
    playButton.hidden = false;
  }

  // A replay starts without a key or a click on this page: the sound starts now if the
  // browser lets it, or else at the first one.
  function startReplayPage() {
    document.body.classList.add('replay');
    say('Playing the recording ' + handover.replay.name + ': Esc ends it.');
    startSound();
    const wake = () => { if (sound.context && sound.context.state === 'suspended') sound.context.resume(); };
    window.addEventListener('pointerdown', wake);
    window.addEventListener('keydown', wake);
  }

  function sleepNoted(ms, wakeOnKey, wakeUp) {
    asleep = true;
    sleep(ms, wakeOnKey, () => { asleep = false; wakeUp(); });
  }

  saveButton.addEventListener('click', saveRecording);
  recordingInput.addEventListener('change', () => { playRecording(recordingInput.files[0]); recordingInput.value = ''; });
  playButton.addEventListener('click', () => restartWith({ stage: playerStage }, 'The stage file'));
  for (const button of [saveButton, playButton]) button.addEventListener('mouseup', () => button.blur());
  if (replaying) startReplayPage();

  // The page --------------------------------------------------------------------------

  // A room named after the # is joined; otherwise the page's own run, recorded or replayed.
  function startArguments() {
    const room = joinArguments();
    return room.length ? room : runArguments();
  }

  function closed(status) {
    probe.ended = status;
    document.body.classList.add('ended');
    if (join.endText !== null) { say(join.endText); return; }
    if (replaying) return replayEnded(status);
    say(status === 0 ? 'The game has ended. Reload the page to play again.'
                     : 'The game stopped (status ' + status + '). Reload the page to play again.');
  }

  function screenText(text) {
    if (text !== probe.text) probe.textChangedAt = performance.now();
    probe.text = text;
  }

  function passed(at) {
    if (!probe.passes) return;
    probe.passes.push([at, sound.passNotes || 0]);
    sound.passNotes = 0;
  }

  fullButton.addEventListener('click', toggleFullScreen);
  for (const button of [muteButton, fullButton]) button.addEventListener('mouseup', () => button.blur());
  window.addEventListener('keydown', keyDown);
  window.addEventListener('keyup', keyUp);
  window.addEventListener('blur', keysLost);
  document.addEventListener('visibilitychange', () => { if (document.hidden) keysLost(); });
  window.addEventListener('pointerdown', startSound);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();
  showSound();
  if (location.protocol === 'file:') say('This page must come from a web server: python3 -m http.server -d build/web');

  return {
    webPage: { canvasSize: () => [canvas.width, canvas.height], frame, takeKey, sleep: sleepNoted, sound: playNote, passed, closed,
               wantsText: () => probe.text !== null, screenText, joining, joined, left },
    arguments: startArguments(),
    preRun: [() => {
      FS.mkdir(WORK_DIR);
      FS.chdir(WORK_DIR);
      if (!prepareRun()) return;
      addRunDependency('stages');
      fetch(STAGE_FILE).then(r => r.ok ? r.arrayBuffer() : Promise.reject(r.status)).then(buffer => {
        FS.writeFile(WORK_DIR + '/' + STAGE_FILE, new Uint8Array(buffer));
      }).catch(() => say('The bundled ' + STAGE_FILE + ' could not be loaded; drop one on the page.'))
        .finally(() => removeRunDependency('stages'));
    }],
    print: text => console.log(text),
    printErr: text => { console.warn(text); say(text); },
    quit: (status, toThrow) => { programLeft(status); throw toThrow; },
  };
})();
