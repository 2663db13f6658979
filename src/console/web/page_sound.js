// SPDX-License-Identifier: GPL-2.0-or-later
// page_sound.js: the speaker in an audio worklet (speaker_worklet.js running
// speaker.wasm), or in a script processor where there are no worklets; the mute button.
// Both parts are fetched as the page loads, so that sound needs no network later.
//
//   startSound()    browsers let a page sound only after a key or a click: the first starts it
//   resumeSound()   a context the browser held suspended, at a key or a click
//   playNote(at, length, frequency)   the backend's note, at in performance seconds
//   probe.audio.resting   the context suspended after a silence, until the next note
//   showSound()     the mute button as the sound is
import { probe, say, probeGain, noteAsked } from './page_probe.js';

// Notes come in performance time; they are heard SOUND_LEAD later on the audio clock,
// which the page follows gently (it moves in steps of a render quantum) and snaps to
// after a stall.
const SOUND_LEAD = 0.03;
const FALLBACK_LEAD = 0.1;          // a script processor renders in larger blocks
const FOLLOW = 0.05, RESYNC = 0.05;
// A running context renders silence as busily as sound (the worklet, the output device
// and the browser's audio service: some 6 % of a core on a still screen), so after this
// long without a note it is suspended. The next note resumes it (a few milliseconds)
// and is posted once it runs: the audio clock stood still meanwhile, so the note keeps
// its place SOUND_LEAD after it was asked for as long as resuming takes less than that.
const REST_AFTER = 3;               // seconds of silence
const sound = { context: null, gain: null, voice: null, lead: SOUND_LEAD, offset: 0, synced: false, muted: false,
                silentFrom: 0, restTimer: 0, resting: false, held: null };
probe.audio.resting = false;
const speakerBytes = fetch('speaker.wasm').then(r => r.arrayBuffer());
const workletSource = fetch('speaker_worklet.js').then(r => r.text());
const muteButton = document.getElementById('mute');

// The button's text is the state; what a click does is shown before it (index.html) and
// read out with it. Before the first key or click the browser lets nothing sound.
export function showSound() {
  const waiting = !sound.muted && !sound.context;
  muteButton.textContent = sound.muted ? 'Sound off' : waiting ? 'Sound starts at a key' : 'Sound on';
  muteButton.dataset.action = sound.muted ? 'Turn sound on' : 'Turn sound off';
  muteButton.setAttribute('aria-label', muteButton.dataset.action + ' (' + muteButton.textContent + ')');
  muteButton.setAttribute('aria-pressed', sound.muted ? 'true' : 'false');
}

export function startSound() {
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
  probeGain(sound.gain);
  audio.resume();
  sound.silentFrom = performance.now() / 1000;
  restLater();
  showSound();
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

export function resumeSound() {
  if (!sound.context || sound.context.state !== 'suspended' || sound.resting) return;
  sound.context.resume();
  sound.silentFrom = Math.max(sound.silentFrom, performance.now() / 1000);
  restLater();   // and rests again if no note comes
}

// One timer a rest at most: one that fires while notes still come waits on for the rest.
function restLater() {
  if (sound.restTimer) return;
  const left = sound.silentFrom + REST_AFTER - performance.now() / 1000;
  sound.restTimer = setTimeout(() => {
    sound.restTimer = 0;
    if (performance.now() / 1000 < sound.silentFrom + REST_AFTER) { restLater(); return; }
    if (sound.context.state !== 'running') return;
    sound.resting = probe.audio.resting = true;
    sound.context.suspend();
  }, Math.max(0, left * 1000));
}

function post(at, length, frequency) {
  const audio = sound.context;
  const measured = audio.currentTime - performance.now() / 1000;
  if (!sound.synced || Math.abs(measured - sound.offset) > RESYNC) sound.offset = measured;
  else sound.offset += FOLLOW * (measured - sound.offset);
  sound.synced = true;
  sound.voice.note({ at: at + sound.offset + sound.lead, length, frequency });
}

export function playNote(at, length, frequency) {
  noteAsked();
  const audio = sound.context;
  if (!sound.voice || !audio) return;
  if (sound.resting) {
    if (!sound.held) {
      sound.held = [];
      audio.resume().then(() => {
        const held = sound.held;
        sound.held = null;
        sound.resting = probe.audio.resting = false;
        for (const note of held) post(...note);
      }, () => { sound.held = null; });
    }
    sound.held.push([at, length, frequency]);
  } else if (audio.state === 'running') {
    post(at, length, frequency);
  } else {
    return;
  }
  sound.silentFrom = Math.max(sound.silentFrom, at + length);
  restLater();
}

muteButton.addEventListener('click', () => {
  sound.muted = !sound.muted;
  if (sound.gain) sound.gain.gain.value = sound.muted ? 0 : 1;
  showSound();
});
muteButton.addEventListener('mouseup', () => muteButton.blur());
window.addEventListener('pointerdown', startSound);
