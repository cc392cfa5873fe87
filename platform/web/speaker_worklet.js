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

// nowMicros: when the frames are asked for, on the program's clock, negative when
// unknown; periodFrames: how many the device takes at a time, 0 for these.
function renderInto(synth, out, nowMicros, periodFrames) {
  const at = synth.SynthRender(out.length, nowMicros, periodFrames || 0);
  if (at) out.set(new Float32Array(synth.memory.buffer, at, out.length));
}

if (typeof AudioWorkletProcessor !== 'undefined') {
  // The browser asks for 128 frames a call, but in bursts: a few calls back to back, as
  // much as the device takes at once. The largest of the last bursts, and a call more, is
  // the device's period, by which a timed change is held back, as on the desktop by a block.
  const BurstGapMillis = 2;
  const Kept = 256;

  // The last `Kept` values, and the least and the most of them, found as a value comes
  // (once a burst or a change), not on each of the calls that read them.
  class Window {
    constructor() {
      this.values = [];
      this.least = null;
      this.most = null;
    }
    add(value) {
      this.values.push(value);
      if (this.values.length > Kept) this.values.shift();
      this.least = Math.min(...this.values);
      this.most = Math.max(...this.values);
    }
  }

  // The audio thread's only clock, Date.now(), counts whole milliseconds, and so does the
  // offset to the program's clock that each change brings. The device plays its frames
  // evenly, though: a frame is asked for no sooner than the earliest any burst came, at
  // its pace, and the program's clock lies no further from Date.now() than the most any
  // offset said. So each call is timed from those, to a fraction of a millisecond.
  class SpeakerProcessor extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.synth = startSynth(new WebAssembly.Module(options.processorOptions.synth), sampleRate);
      this.offsets = new Window();
      this.starts = new Window();  // when each burst came, less its first frame's time
      this.bursts = new Window();  // frames in each
      this.lastCall = -Infinity;
      this.frames = 0;  // asked for in the burst under way
      this.port.onmessage = (e) => {
        if (Array.isArray(e.data)) this.offsets.add(e.data[3]);
        // After a rest the frames resume where they stopped: the bursts' times start anew,
        // from the next call.
        else {
          this.starts = new Window();
          this.lastCall = -Infinity;
        }
        postChange(this.synth, e.data);
      };
    }

    process(inputs, outputs) {
      const out = outputs[0][0];
      const now = Date.now(), frameMillis = (currentFrame * 1000) / sampleRate;
      if (now - this.lastCall >= BurstGapMillis) {
        if (this.frames > 0) this.bursts.add(this.frames);
        this.frames = 0;
        this.starts.add(now - frameMillis);
      }
      this.lastCall = now;
      this.frames += out.length;
      const micros = this.offsets.most === null ? -1 : (this.starts.least + frameMillis - this.offsets.most) * 1000;
      // A change posted just before a burst reaches this thread a call later.
      renderInto(this.synth, out, micros, this.bursts.most === null ? 0 : this.bursts.most + out.length);
      return true;
    }
  }
  registerProcessor('speaker', SpeakerProcessor);
}
