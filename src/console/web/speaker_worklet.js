// SPDX-License-Identifier: GPL-2.0-or-later
// speaker_worklet.js: the speaker on the page's audio thread. speaker.wasm (speaker.cpp)
// is the game's synthesiser; this file feeds it the notes the game posts and hands
// its samples to Web Audio. Loaded as an audio worklet module, or where there are no
// worklets as a plain script for the page's script processor (ZandroviaSpeaker).
'use strict';

// speaker.wasm needs nothing from outside; what the C library names gets a stand-in.
function speakerImports(module) {
  const imports = {};
  for (const entry of WebAssembly.Module.imports(module)) {
    imports[entry.module] = imports[entry.module] || {};
    if (entry.kind === 'function') imports[entry.module][entry.name] = () => 0;
  }
  return imports;
}

class ZandroviaSpeaker {
  constructor(instance, rate) {
    this.exports = instance.exports;
    if (this.exports._initialize) this.exports._initialize();
    this.rate = rate;
    this.started = false;
    this.frames = 0;
    this.sounding = 0;
  }

  start(frame) {
    this.exports.speaker_start(frame);
    this.started = true;
  }

  // A note: at and length in seconds of the audio clock.
  note(n) {
    this.exports.speaker_note(Math.round(n.at * this.rate), Math.round(n.length * this.rate), n.frequency);
  }

  render(out) {
    const pointer = this.exports.speaker_render(out.length);
    const samples = new Float32Array(this.exports.memory.buffer, pointer, out.length);
    out.set(samples);
    this.frames += out.length;
    for (let i = 0; i < samples.length; ++i) if (samples[i] !== 0) this.sounding++;
  }

  stats() { return { frames: this.frames, sounding: this.sounding }; }
}

if (typeof registerProcessor === 'function') {
  const STATS_EVERY = 0.25;   // seconds between reports to the page
  // Notes between two render quanta at most: a thread that stops rendering must not grow
  // memory, and a flood beyond it is refused at no cost. The speaker bounds its own queue.
  const MAX_PENDING = 4096;

  registerProcessor('zandrovia-speaker', class extends AudioWorkletProcessor {
    constructor(options) {
      super();
      const module = new WebAssembly.Module(options.processorOptions.wasm);
      this.speaker = new ZandroviaSpeaker(new WebAssembly.Instance(module, speakerImports(module)), sampleRate);
      this.pending = [];
      this.port.onmessage = event => { if (this.pending.length < MAX_PENDING) this.pending.push(event.data); };
      this.reported = 0;
    }

    process(inputs, outputs) {
      const out = outputs[0][0];
      if (!this.speaker.started) this.speaker.start(currentFrame);
      for (const n of this.pending) this.speaker.note(n);
      this.pending.length = 0;
      this.speaker.render(out);
      if (currentTime - this.reported >= STATS_EVERY) {
        this.reported = currentTime;
        this.port.postMessage(this.speaker.stats());
      }
      return true;
    }
  });
} else {
  self.ZandroviaSpeaker = ZandroviaSpeaker;
  self.zandroviaSpeakerImports = speakerImports;
}
