// The machine in the page: the canvas and its scaling, the mouse, the speaker on WebAudio
// and the tune folder in IndexedDB. The web backend (web_backend.cpp) calls Module.page;
// the keyboard comes to it through emscripten's HTML5 events.
'use strict';

Module.page = (() => {
  const W = 640, H = 480;
  const FolderPath = '/tunes';
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const context = canvas.getContext('2d', { alpha: false });

  function say(id, text) {
    const line = document.getElementById(id);
    line.textContent = text;
    line.hidden = !text;
  }

  // The screen ---------------------------------------------------------------------------

  // As large as the page allows, at whole factors where they fit.
  function fit() {
    const w = stage.clientWidth, h = stage.clientHeight;
    let scale = Math.min(w / W, h / H);
    if (scale >= 1) scale = Math.floor(scale);
    canvas.style.width = W * scale + 'px';
    canvas.style.height = H * scale + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  let image = null;  // an ImageData over the backend's RGBA frame, in the module's memory
  function present(frame, x, y, w, h) {
    if (!image || image.data.buffer !== HEAPU8.buffer) {
      if (!image) performance.mark('first-frame');  // for the page's probe
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, frame, W * H * 4), W, H);
    }
    context.putImageData(image, 0, 0, x, y, w, h);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  // Waiting for input --------------------------------------------------------------------

  let wake = null;
  function inputArrived() {
    if (wake) wake();
  }
  // Resolves on the next input event, or after `millis` (never, when negative): an idle
  // page has no timer running at all.
  function nextEvent(millis) {
    return new Promise((resolve) => {
      let timer = 0;
      wake = () => {
        wake = null;
        clearTimeout(timer);
        resolve();
      };
      if (millis >= 0) timer = setTimeout(wake, millis);
    });
  }

  // The mouse ----------------------------------------------------------------------------

  // Bits as a mouse driver reports them: 0 left, 1 right, 2 middle.
  const ButtonBits = [1, 4, 2];
  // A press that came and went between two polls counts at a poll this soon after it.
  const QuickClickMillis = 50;
  const mouse = { x: 0, y: 0, buttons: 0, pressed: 0, pressedAt: -1e9, inside: false };

  function pointerAt(e) {
    const r = canvas.getBoundingClientRect();
    const px = e.clientX - r.left, py = e.clientY - r.top;
    mouse.inside = px >= 0 && py >= 0 && px < r.width && py < r.height;
    mouse.x = Math.min(W - 1, Math.max(0, Math.floor(px * W / r.width)));
    mouse.y = Math.min(H - 1, Math.max(0, Math.floor(py * H / r.height)));
    inputArrived();
  }
  canvas.addEventListener('mousedown', (e) => {
    const bit = ButtonBits[e.button] || 0;
    mouse.buttons |= bit;
    mouse.pressed |= bit;
    mouse.pressedAt = performance.now();
    e.preventDefault();
    pointerAt(e);
  });
  window.addEventListener('mouseup', (e) => {
    mouse.buttons &= ~(ButtonBits[e.button] || 0);
    pointerAt(e);
  });
  window.addEventListener('mousemove', pointerAt);
  document.documentElement.addEventListener('mouseleave', () => {
    mouse.inside = false;
    inputArrived();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // x in bits 0..9, y in 10..18, buttons in 19..21, whether the pointer is over the canvas in 22.
  // takePress: a press that has already ended counts, once, if it is recent.
  function mouseState(takePress) {
    let buttons = mouse.buttons;
    if (takePress) {
      if (performance.now() - mouse.pressedAt <= QuickClickMillis) buttons |= mouse.pressed;
      mouse.pressed = 0;
    }
    return mouse.x | (mouse.y << 10) | (buttons << 19) | ((mouse.inside ? 1 : 0) << 22);
  }

  // The speaker --------------------------------------------------------------------------

  // WebAudio may start only after a key or a click. Until then the speaker's changes are
  // not sounded; the one sounding when it starts is. The speaker rests (its context is
  // suspended) until its first change and after each quiet spell, also when these come
  // while the context is still starting.
  const audio = { context: null, post: null, last: null, resting: true, starting: false };

  async function startAudio() {
    if (audio.context || audio.starting || ended) return;
    audio.starting = true;
    try {
      const context = new AudioContext({ latencyHint: 'interactive', sampleRate: 48000 });
      const bytes = await (await fetch('speaker.wasm')).arrayBuffer();
      let node;
      if (context.audioWorklet) {
        await context.audioWorklet.addModule('speaker_worklet.js');
        node = new AudioWorkletNode(context, 'speaker', {
          numberOfInputs: 0, outputChannelCount: [1], processorOptions: { synth: bytes } });
        audio.post = (change) => node.port.postMessage(change);
      } else {
        // No AudioWorklet (a page not served over https or from localhost): the same
        // synthesiser on the page's own thread, with a buffer long enough to ride out a
        // busy moment of the program's.
        await new Promise((resolve, reject) => {
          const script = document.createElement('script');
          script.src = 'speaker_worklet.js';
          script.onload = resolve;
          script.onerror = reject;
          document.head.appendChild(script);
        });
        const synth = startSynth(await WebAssembly.compile(bytes), context.sampleRate);
        node = context.createScriptProcessor(2048, 0, 1);
        node.onaudioprocess = (e) => renderInto(synth, e.outputBuffer.getChannelData(0));
        audio.post = (change) => postChange(synth, change);
      }
      node.connect(context.destination);
      if (ended) {
        context.close();
        return;
      }
      audio.context = context;
      if (audio.resting) context.suspend();
      else if (audio.last && audio.last[1] !== 0) audio.post([performance.now() * 1000, audio.last[1]]);
      say('sound-note', '');
    } finally {
      audio.starting = false;
    }
  }
  for (const type of ['keydown', 'mousedown', 'touchstart'])
    window.addEventListener(type, startAudio, { capture: true });

  // divisor 0: silence.
  function speaker(micros, divisor) {
    audio.last = [micros, divisor];
    const resting = audio.resting;
    audio.resting = false;
    if (!audio.context) return;
    if (resting) audio.context.resume();
    audio.post(audio.last);
  }

  // After a quiet spell the audio thread stops, so that an idle page costs nothing.
  function restSpeaker() {
    if (audio.resting) return;
    audio.resting = true;
    if (audio.context) audio.context.suspend();
  }

  // The tune folder ----------------------------------------------------------------------

  // Each file is one record in IndexedDB, written whole in one transaction when a save puts
  // it in place, so a reload finds it and two tabs never mix two saves. Another tab's save
  // reaches this one's folder at once.
  const folder = { db: null, channel: null };

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  function openFolder() {
    const r = indexedDB.open('tonquill', 1);
    r.onupgradeneeded = () => r.result.createObjectStore('tunes');
    return request(r);
  }

  function nameIn(path) {
    const slash = path.lastIndexOf('/');
    return path.slice(0, slash) === FolderPath ? path.slice(slash + 1) : null;
  }

  function writeLocal(name, bytes) {
    FS.writeFile(FolderPath + '/' + name, bytes);
  }

  // Read while the program's module loads.
  const stored = (async () => {
    try {
      folder.db = await openFolder();
      const store = folder.db.transaction('tunes').objectStore('tunes');
      return await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    } catch (e) {
      // Private windows and full disks may refuse IndexedDB: the folder lasts until reload.
      folder.db = null;
      return [[], []];
    }
  })();

  async function loadFolder() {
    FS.mkdir(FolderPath);
    FS.chdir(FolderPath);
    const [names, files] = await stored;
    names.forEach((name, i) => writeLocal(name, files[i]));
    if (typeof BroadcastChannel !== 'undefined') {
      folder.channel = new BroadcastChannel('tonquill-tunes');
      folder.channel.onmessage = (e) => writeLocal(e.data.name, e.data.bytes);
    }
  }

  function store(name, bytes) {
    if (!folder.db) return Promise.resolve();
    return new Promise((resolve, reject) => {
      const t = folder.db.transaction('tunes', 'readwrite');
      t.objectStore('tunes').put(bytes, name);
      t.oncomplete = () => {
        if (folder.channel) folder.channel.postMessage({ name, bytes });
        resolve();
      };
      t.onabort = t.onerror = () => reject(t.error);
    });
  }

  // A save's new file takes the place of `target`: true once it is stored.
  async function putInPlace(source, target) {
    const name = nameIn(target);
    if (name === null) return true;
    try {
      await store(name, FS.readFile(source));
      return true;
    } catch (e) {
      return false;
    }
  }

  // The end ------------------------------------------------------------------------------

  let ended = false;
  function end() {
    ended = true;
    if (audio.context) audio.context.close();
    audio.context = null;
    say('sound-note', '');
    say('notice', 'Tonquill has ended. Reload the page to start it again.');
    document.body.classList.add('ended');
  }

  // The program starts once the folder is read and the page has found its command line
  // (Module.startArguments, a promise of it).
  Module.noInitialRun = true;
  Module.onRuntimeInitialized = async () => {
    await loadFolder();
    callMain(Module.startArguments ? await Module.startArguments() : []);
  };

  return {
    present, toggleFullScreen, inputArrived, nextEvent, mouseState, speaker, restSpeaker, putInPlace,
    end, say, writeLocal, store, folderPath: FolderPath, ended: () => ended,
    // For tests and users' scripts: 'running', 'suspended' (resting), or null before the
    // first key or click.
    audioState: () => audio.context && audio.context.state,
  };
})();
