// The speaker on the audio thread: the synthesiser module (speaker.wasm) renders every
// block from the changes the program's thread posts, [micros, divisor, prompt, offset]
// (divisor 0 for silence; offset turns Date.now() into the program's clock), and 'rested'
// when the audio thread was held.
'use strict';

// module: the compiled speaker.wasm.
function startSynth(module, rate) {
  const imports = { wasi_snapshot_preview1: { proc_exit() { throw new Error('speaker synthesiser ended'); } } };
  const synth = new WebAssembly.Instance(module, imports).exports;
  synth._initialize();
  synth.SynthStart(rate);
  return synth;
}

// The main-thread fallback (a ScriptProcessorNode) shares these functions.
function postChange(synth, change) {
  if (change === 'rested') synth.SynthRested();
  else if (change[1] === 0) synth.SynthSilence(change[0]);
  else synth.SynthTone(change[0], change[1], change[2] ? 1 : 0);
}

// nowMicros: when the frames are asked for, on the program's clock; negative when unknown.
function renderInto(synth, out, nowMicros) {
  const at = synth.SynthRender(out.length, nowMicros);
  if (at) out.set(new Float32Array(synth.memory.buffer, at, out.length));
}

if (typeof AudioWorkletProcessor !== 'undefined') {
  // The browser asks for 128 frames at a time, but in bursts: a few blocks back to back,
  // as much as the device takes at once. The synthesiser is asked as a device would ask
  // it, once a burst for the whole burst, so that a timed change is held back by one
  // device period, as on the desktop, and lands at its own sample.
  const BurstGapMillis = 2;
  const MaxFrames = 4096;

  class SpeakerProcessor extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.synth = startSynth(new WebAssembly.Module(options.processorOptions.synth), sampleRate);
      this.offset = null;
      this.ahead = new Float32Array(MaxFrames);
      this.start = 0;
      this.end = 0;
      this.lastAsk = -Infinity;
      this.blocks = 0;  // asked for in the burst under way
      this.burst = 1;  // blocks in the last burst
      this.port.onmessage = (e) => {
        if (Array.isArray(e.data)) this.offset = e.data[3];
        postChange(this.synth, e.data);
      };
    }

    // Renders `frames` more after what is still ahead, as asked for at `now`.
    renderAhead(frames, now) {
      this.ahead.copyWithin(0, this.start, this.end);
      this.end -= this.start;
      this.start = 0;
      frames = Math.min(frames, MaxFrames - this.end);
      const micros = this.offset === null ? -1 : (now - this.offset) * 1000;
      renderInto(this.synth, this.ahead.subarray(this.end, this.end + frames), micros);
      this.end += frames;
    }

    process(inputs, outputs) {
      const out = outputs[0][0];
      const now = Date.now();
      if (now - this.lastAsk >= BurstGapMillis) {
        this.burst = Math.max(1, this.blocks);
        this.blocks = 0;
        const wanted = this.burst * out.length - (this.end - this.start);
        if (wanted > 0) this.renderAhead(wanted, now);
      }
      this.lastAsk = now;
      ++this.blocks;
      if (this.end - this.start < out.length) this.renderAhead(out.length, now);
      out.set(this.ahead.subarray(this.start, this.start + out.length));
      this.start += out.length;
      return true;
    }
  }
  registerProcessor('speaker', SpeakerProcessor);
}
