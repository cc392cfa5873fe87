// The speaker on the audio thread: the synthesiser module (speaker.wasm) renders every
// block from the changes the program's thread posts, [micros, divisor] or [micros, 0].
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
  if (change[1] === 0) synth.SynthSilence(change[0]);
  else synth.SynthTone(change[0], change[1]);
}

function renderInto(synth, out) {
  const at = synth.SynthRender(out.length);
  if (at) out.set(new Float32Array(synth.memory.buffer, at, out.length));
}

if (typeof AudioWorkletProcessor !== 'undefined') {
  class SpeakerProcessor extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.synth = startSynth(new WebAssembly.Module(options.processorOptions.synth), sampleRate);
      this.port.onmessage = (e) => postChange(this.synth, e.data);
    }

    process(inputs, outputs) {
      renderInto(this.synth, outputs[0][0]);
      return true;
    }
  }
  registerProcessor('speaker', SpeakerProcessor);
}
