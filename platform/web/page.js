// The machine in the page: the canvas and its scaling, the pointer (mouse, touch and pen
// alike), the keyboard's focus, a text field for names typed on a phone, the speaker on
// WebAudio and the tune folder in IndexedDB. The web backend (web_backend.cpp) calls
// Module.page; the keyboard comes to it through emscripten's HTML5 events on the canvas.
'use strict';

Module.page = (() => {
  const W = 640, H = 480;
  const FolderPath = '/tunes';
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const view = canvas.getContext('2d', { alpha: false });

  // The lines beside the screen keep their place when they empty, so nothing moves.
  function say(id, text) {
    const line = document.getElementById(id);
    if (!text) line.style.minHeight = line.getBoundingClientRect().height + 'px';
    line.textContent = text;
  }

  if (matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0)
    document.body.classList.add('touch');

  // The screen ---------------------------------------------------------------------------

  // The program's frame at its own size; the canvas shows it scaled.
  const screen = document.createElement('canvas');
  screen.width = W;
  screen.height = H;
  const screenContext = screen.getContext('2d', { alpha: false });
  // Sharp scaling: the frame in blocks of a whole factor, smoothed down to the canvas.
  const blocks = document.createElement('canvas');
  const blocksContext = blocks.getContext('2d', { alpha: false });

  const layout = { width: W, height: H, factor: 1, sharp: false };
  // The screen is placed by the backends' rule (backend_rules::FitPage) in the program's
  // module, so the page is fitted only once the module runs; the canvas shows from then on.
  let running = false;

  // Where the screen goes in the stage, in device pixels, and how the frame fills it. The
  // canvas is placed on whole device pixels, so the browser does not resample it again.
  function fit() {
    if (!running) return;
    const ratio = window.devicePixelRatio || 1;
    const roomW = Math.floor(stage.clientWidth * ratio), roomH = Math.floor(stage.clientHeight * ratio);
    const at = Module._PageFit(roomW, roomH) >> 2;
    const [left, top, width, height, factor, sharpScaling] = HEAP32.subarray(at, at + 6);
    const sharp = sharpScaling === 1;
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    canvas.style.left = left / ratio + 'px';
    canvas.style.top = top / ratio + 'px';
    if (width !== layout.width || height !== layout.height || factor !== layout.factor || sharp !== layout.sharp) {
      Object.assign(layout, { width, height, factor, sharp });
      canvas.width = width;
      canvas.height = height;
      if (sharp) {
        blocks.width = W * factor;
        blocks.height = H * factor;
      }
      // A canvas sized anew is black, as the screen is until the program's first frame.
      if (image) show(0, 0, W, H);
    }
    placeNameField();
  }

  // Shows the frame's rectangle on the canvas.
  function show(x, y, w, h) {
    if (!layout.sharp) {
      const k = layout.factor;
      view.imageSmoothingEnabled = false;
      view.drawImage(screen, x, y, w, h, x * k, y * k, w * k, h * k);
      return;
    }
    const k = layout.factor, sx = layout.width / W, sy = layout.height / H;
    blocksContext.imageSmoothingEnabled = false;
    blocksContext.drawImage(screen, x, y, w, h, x * k, y * k, w * k, h * k);
    // The blend at the rectangle's edges takes in its neighbours: smooth a margin around
    // it, and let only the rectangle's own device pixels change.
    const x1 = Math.max(0, x - 2), y1 = Math.max(0, y - 2);
    const x2 = Math.min(W, x + w + 2), y2 = Math.min(H, y + h + 2);
    const left = Math.floor(x * sx), top = Math.floor(y * sy);
    view.save();
    view.beginPath();
    view.rect(left, top, Math.ceil((x + w) * sx) - left, Math.ceil((y + h) * sy) - top);
    view.clip();
    view.imageSmoothingEnabled = true;
    view.imageSmoothingQuality = 'low';
    view.drawImage(blocks, x1 * k, y1 * k, (x2 - x1) * k, (y2 - y1) * k, x1 * sx, y1 * sy, (x2 - x1) * sx,
      (y2 - y1) * sy);
    view.restore();
  }

  let image = null;  // an ImageData over the backend's RGBA frame, in the module's memory
  function present(frame, x, y, w, h) {
    if (!image || image.data.buffer !== HEAPU8.buffer) {
      if (!image) performance.mark('first-frame');  // for the page's probe
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, frame, W * H * 4), W, H);
    }
    screenContext.putImageData(image, 0, 0, x, y, w, h);
    show(x, y, w, h);
  }

  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);
  // A window moved to a screen of another density, or the page zoomed.
  (function watchDensity() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      fit();
      watchDensity();
    }, { once: true });
  })();

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.body.requestFullscreen) document.body.requestFullscreen().catch(() => {});
  }

  // Waiting for input --------------------------------------------------------------------

  let wake = null;
  function inputArrived() {
    if (wake) wake();
  }

  // Chrome holds timers back for up to 100 ms after a finger lands, in case a scroll
  // follows; a wait begun meanwhile would end that late and stretch what a tap records.
  // So such a wait is also timed by messages to itself, which are not held back, until
  // the hold is over.
  const TouchTimerHoldMillis = 100;
  let touchLanded = -1e9;

  function timeByMessages(deadline, current) {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const now = performance.now();
      if (wake !== current) channel.port1.close();
      else if (now >= deadline) current(true);
      else if (now - touchLanded < TouchTimerHoldMillis) channel.port2.postMessage(0);
      else channel.port1.close();
    };
    channel.port2.postMessage(0);
  }

  // Resolves on the next input event (false), or after `millis` (true; never, when
  // negative): an idle page has no timer running at all.
  function nextEvent(millis) {
    return new Promise((resolve) => {
      let timer = 0;
      const ended = (timedOut) => {
        wake = null;
        clearTimeout(timer);
        resolve(timedOut);
      };
      const current = (timedOut) => ended(timedOut === true);
      wake = current;
      if (millis < 0) return;
      timer = setTimeout(() => ended(true), millis);
      if (performance.now() - touchLanded < TouchTimerHoldMillis) timeByMessages(performance.now() + millis, current);
    });
  }

  // The pointer --------------------------------------------------------------------------

  // A press that came and went between two polls counts at a poll this soon after it
  // (backend_rules::QuickClickMicros, read once the module runs).
  let quickClickMillis = 0;
  // A finger that lands this near a button, and on no other zone, has pressed the button.
  const TouchReachCss = 12;
  // Buttons as a mouse driver reports them, bit 0 left, 1 right, 2 middle: the same bits as
  // PointerEvent.buttons. One pointer at a time is the mouse: a mouse, or the first finger
  // or pen down; a second finger while one is down is ignored.
  const mouse = { x: 0, y: 0, buttons: 0, pressed: 0, pressedAt: -1e9, inside: false, id: null, type: 'mouse' };

  function moveTo(e) {
    const r = canvas.getBoundingClientRect();
    const px = e.clientX - r.left, py = e.clientY - r.top;
    mouse.inside = px >= 0 && py >= 0 && px < r.width && py < r.height;
    let x = Math.min(W - 1, Math.max(0, Math.floor((px * W) / r.width)));
    let y = Math.min(H - 1, Math.max(0, Math.floor((py * H) / r.height)));
    if (e.pointerType !== 'mouse' && Module.reachForButton) {
      [x, y] = Module.reachForButton(x, y, (TouchReachCss * W) / r.width);
    }
    mouse.x = x;
    mouse.y = y;
  }

  function setButtons(buttons) {
    const pressed = buttons & ~mouse.buttons & 7;
    if (pressed) {
      mouse.pressed |= pressed;
      mouse.pressedAt = performance.now();
    }
    mouse.buttons = buttons & 7;
  }

  // Whether the event comes from the pointer that is the mouse now.
  function isMouse(e) {
    return mouse.id === null ? e.pointerType === 'mouse' : e.pointerId === mouse.id;
  }

  canvas.addEventListener('pointerdown', (e) => {
    if (mouse.id !== null && e.pointerId !== mouse.id) return;
    mouse.id = e.pointerId;
    mouse.type = e.pointerType;
    if (e.pointerType !== 'mouse') touchLanded = performance.now();
    canvas.setPointerCapture(e.pointerId);
    canvas.focus({ preventScroll: true });
    e.preventDefault();
    moveTo(e);
    setButtons(e.buttons);
    inputArrived();
  });
  window.addEventListener('pointermove', (e) => {
    if (!isMouse(e)) return;
    moveTo(e);
    setButtons(e.buttons);
    inputArrived();
  });
  function release(e, moved) {
    if (mouse.id === null || e.pointerId !== mouse.id) return;
    if (moved) moveTo(e);
    setButtons(moved ? e.buttons : 0);
    if (mouse.buttons === 0) {
      mouse.id = null;
      // A lifted finger or pen points at nothing: no arrow stays where it was.
      if (e.pointerType !== 'mouse') mouse.inside = false;
    }
    inputArrived();
  }
  window.addEventListener('pointerup', (e) => release(e, true));
  // The browser took the pointer over (a scroll, a system gesture): a release where it was.
  window.addEventListener('pointercancel', (e) => release(e, false));
  document.documentElement.addEventListener('pointerleave', (e) => {
    if (e.pointerType !== 'mouse') return;
    mouse.inside = false;
    inputArrived();
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Whether the focus ring shows: after Tab, until the next press of a pointer.
  window.addEventListener('keydown', (e) => {
    if (e.key === 'Tab') document.body.classList.add('tabbing');
  }, { capture: true });
  window.addEventListener('pointerdown', () => document.body.classList.remove('tabbing'), { capture: true });
  // A press on the black around the screen gives the keyboard back to the program.
  stage.addEventListener('pointerdown', (e) => {
    if (e.target === stage) canvas.focus({ preventScroll: true });
  });

  // x in bits 0..9, y in 10..18, buttons in 19..21, whether the pointer is over the canvas in 22.
  // takePress: a press that has already ended counts, once, if it is recent.
  function mouseState(takePress) {
    let buttons = mouse.buttons;
    if (takePress) {
      if (performance.now() - mouse.pressedAt <= quickClickMillis) buttons |= mouse.pressed;
      mouse.pressed = 0;
    }
    return mouse.x | (mouse.y << 10) | (buttons << 19) | ((mouse.inside ? 1 : 0) << 22);
  }

  // A name typed on a phone ---------------------------------------------------------------

  // While the program asks for a file name after a tap, a real text field over the
  // file-name box has focus, so that the on-screen keyboard opens. What is typed there
  // reaches the program as typed keys: new characters, and a Backspace for each one taken
  // away. Enter, Tab and Escape end the entry as they do on the screen; leaving the field
  // takes the typed name back and ends the entry with nothing.
  const field = document.getElementById('name-entry');
  const FieldBox = { x: 160, y: 72, w: 400, h: 14 };
  const Backspace = 8, Tab = 9, Enter = 13, Escape = 27;
  // field: whether the entry began with a tap, not with the mouse, whose user has a keyboard.
  const entry = { active: false, field: false, sent: '', over: false, composing: false };

  function placeNameField() {
    const ratio = window.devicePixelRatio || 1;
    const sx = layout.width / ratio / W, sy = layout.height / ratio / H;
    field.style.left = parseFloat(canvas.style.left) + FieldBox.x * sx + 'px';
    field.style.top = parseFloat(canvas.style.top) + FieldBox.y * sy + 'px';
    field.style.width = FieldBox.w * sx + 'px';
    field.style.height = Math.max(FieldBox.h * sy, 16) + 'px';
  }

  function typeKey(byte) {
    Module._PageTypeKey(byte);
    inputArrived();
  }

  function focusNameField() {
    if (!entry.field || entry.over || document.activeElement === field) return;
    field.hidden = false;
    field.focus({ preventScroll: true });
  }

  // Called as the program starts and ends a text entry.
  function textEntry(on) {
    const focused = document.activeElement === field;
    Object.assign(entry, { active: on, field: on && mouse.type !== 'mouse', sent: '', over: false });
    field.value = '';
    if (entry.field) {
      focusNameField();
    } else {
      field.hidden = true;
      if (focused) canvas.focus({ preventScroll: true });
    }
  }

  // The field's text against what the program has been sent: Backspaces back to where
  // they part, then what is new. A character the screen cannot show is left out.
  field.addEventListener('input', () => {
    if (!entry.active || entry.over) return;
    const now = field.value;
    let same = 0;
    while (same < entry.sent.length && same < now.length && entry.sent[same] === now[same]) ++same;
    for (let i = entry.sent.length; i > same; --i) typeKey(Backspace);
    let kept = entry.sent.slice(0, same);
    for (const c of now.slice(same)) {
      if (Module.ccall('PageTypeCharacter', 'number', ['string'], [c])) kept += c;
    }
    entry.sent = kept;
    inputArrived();
    if (kept !== now && !entry.composing) field.value = kept;
  });
  field.addEventListener('compositionstart', () => (entry.composing = true));
  field.addEventListener('compositionend', () => (entry.composing = false));
  field.addEventListener('keydown', (e) => {
    const ending = { Enter, Tab, Escape }[e.key];
    if (!ending || e.isComposing || !entry.active || entry.over || (e.key === 'Tab' && e.shiftKey)) return;
    e.preventDefault();
    entry.over = true;
    typeKey(ending);
  });
  field.addEventListener('blur', () => {
    if (!entry.active || entry.over) return;
    entry.over = true;
    for (let i = entry.sent.length; i > 0; --i) typeKey(Backspace);
    typeKey(Enter);
  });

  // The speaker --------------------------------------------------------------------------

  // WebAudio may start only in the handler of a user's gesture, and on some browsers
  // (Safari) resume only there too. So the context is made, or woken from its rest, in the
  // handler of every key, lift of a pointer, touch end and click; the speaker's changes
  // before it starts are not sounded, but the one sounding when it starts is. The speaker
  // rests (its context is suspended) until its first change and after each quiet spell.
  // Each change goes to the audio thread with its moment on the program's clock and
  // whether it answers input, to be placed at its own sample as on the desktop.
  const audio = {
    context: null, post: null, last: null, resting: true, suspended: false, starting: false, woken: false };

  // The audio thread has no clock of the program's, only Date.now(): this turns one into
  // the other, read afresh with every change.
  function change(micros, divisor, prompt) {
    return [micros, divisor, prompt, Date.now() - performance.now()];
  }

  // The speaker's file, fetched: its bytes, or an error that names it.
  async function speakerFile(name) {
    let answer;
    try {
      answer = await fetch(name);
    } catch (e) {
      throw new Error(`${name} could not be loaded`);
    }
    if (!answer.ok) throw new Error(`${name} could not be loaded (${answer.status} ${answer.statusText})`.trim());
    return answer.arrayBuffer();
  }

  // The audio thread's script, run on the page's own thread instead.
  function runOnPage(url) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = () => reject(new Error('speaker_worklet.js could not be run'));
      document.head.appendChild(script);
    });
  }

  // The speaker's files are fetched as the page loads, with the rest of its build: the
  // audio may start long after, offline, or once a newer build has been stored.
  let speakerFiles = null;
  function fetchSpeakerFiles() {
    speakerFiles = Promise.all([speakerFile('speaker.wasm'), speakerFile('speaker_worklet.js')]).then(
      ([synth, script]) => [synth, URL.createObjectURL(new Blob([script], { type: 'text/javascript' }))]);
    speakerFiles.catch(() => (speakerFiles = null));
  }

  // A speaker that cannot start says why, and the next gesture tries again.
  async function startAudio() {
    audio.starting = true;
    let context = null;
    try {
      context = new AudioContext({ latencyHint: 'interactive', sampleRate: Module._PageSampleRate() });
      if (!speakerFiles) fetchSpeakerFiles();
      const [bytes, script] = await speakerFiles;
      let node;
      if (context.audioWorklet) {
        await context.audioWorklet.addModule(script).catch(() => {
          throw new Error('speaker_worklet.js could not be loaded');
        });
        node = new AudioWorkletNode(context, 'speaker', {
          numberOfInputs: 0, outputChannelCount: [1], processorOptions: { synth: bytes } });
        audio.post = (change) => node.port.postMessage(change);
      } else {
        // No AudioWorklet (a page not served over https or from localhost): the same
        // synthesiser on the page's own thread, with a buffer long enough to ride out a
        // busy moment of the program's.
        await runOnPage(script);
        say('notice', 'This browser gives the page no AudioWorklet (pages on plain http have none), so the ' +
          'sound is made on the page\'s own thread and may stutter.');
        const synth = startSynth(await WebAssembly.compile(bytes), context.sampleRate);
        node = context.createScriptProcessor(2048, 0, 1);
        node.onaudioprocess = (e) => renderInto(synth, e.outputBuffer.getChannelData(0), performance.now() * 1000);
        audio.post = (change) => postChange(synth, change);
      }
      node.connect(context.destination);
      if (ended) {
        context.close();
        return;
      }
      audio.context = context;
      if (audio.resting) {
        context.suspend();
        audio.suspended = true;
      } else if (audio.last && audio.last[1] !== 0) {
        audio.post(change(performance.now() * 1000, audio.last[1], true));
      }
      say('sound-note', '');
      inputArrived();
    } catch (e) {
      if (context) context.close().catch(() => {});
      say('notice', `No sound: ${e.message}.`);
    } finally {
      audio.starting = false;
    }
  }

  // A gesture before the module runs (the screen not yet shown) wakes nothing: the
  // speaker's rate comes from the module.
  function gesture() {
    if (!running || ended || audio.starting) return;
    if (audio.context && !audio.resting && audio.context.state === 'running') return;
    audio.resting = false;
    audio.woken = true;
    if (audio.context) wakeContext();
    else startAudio();
    inputArrived();
  }

  // The audio thread is told that it rested, so that the first change after it sounds with
  // the delay of steady state.
  function wakeContext() {
    if (audio.suspended) audio.post('rested');
    audio.suspended = false;
    if (audio.context.state !== 'running') audio.context.resume();
  }
  for (const type of ['keydown', 'pointerup', 'touchend', 'click'])
    window.addEventListener(type, gesture, { capture: true });
  // A name asked for after a tap: Safari opens the on-screen keyboard only for a field
  // focused in a gesture's handler.
  for (const type of ['touchend', 'click']) window.addEventListener(type, focusNameField);

  // Whether a gesture woke the speaker since the last call: it rests again after a quiet
  // spell if nothing sounds.
  function takeSpeakerWoken() {
    const woken = audio.woken;
    audio.woken = false;
    return woken;
  }

  // divisor 0: silence. prompt: the change answers a key or a pointer.
  function speaker(micros, divisor, prompt) {
    audio.last = [micros, divisor];
    audio.resting = false;
    if (!audio.context) return;
    wakeContext();
    audio.post(change(micros, divisor, prompt));
  }

  // After a quiet spell the audio thread stops, so that an idle page costs nothing.
  function restSpeaker() {
    audio.resting = true;
    if (!audio.context) return;
    audio.context.suspend();
    audio.suspended = true;
  }

  // What the screen says -----------------------------------------------------------------

  // The program's own messages (File NOT Saved ! and the rest) are told in the notice
  // line while they show, and what it said before comes back.
  const notice = document.getElementById('notice');
  let noticeBefore = null;
  function showMessage(text) {
    if (text) {
      if (noticeBefore === null) noticeBefore = notice.textContent;
      notice.textContent = text.trim();
    } else if (noticeBefore !== null) {
      notice.textContent = noticeBefore;
      noticeBefore = null;
    }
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

  // Version 2 keeps, beside each tune's bytes, when it was saved.
  function openFolder() {
    const r = indexedDB.open('tonquill', 2);
    r.onupgradeneeded = () => {
      for (const name of ['tunes', 'saved'])
        if (!r.result.objectStoreNames.contains(name)) r.result.createObjectStore(name);
    };
    return request(r);
  }

  // When each kept tune was saved, in milliseconds since 1970; unknown for tunes kept
  // before the page noted it. Whoever shows the folder hears of every change.
  const savedAt = new Map();
  const folderWatchers = [];
  function folderChanged() {
    for (const watcher of folderWatchers) watcher();
  }

  function nameIn(path) {
    const slash = path.lastIndexOf('/');
    return path.slice(0, slash) === FolderPath ? path.slice(slash + 1) : null;
  }

  function writeLocal(name, bytes) {
    FS.writeFile(FolderPath + '/' + name, bytes);
  }

  function readLocal(name) {
    return FS.readFile(FolderPath + '/' + name);
  }

  // Read while the program's module loads.
  // Private windows and some browsers refuse IndexedDB, or never answer: then the folder
  // lasts for this visit only, and the line under the screen says so.
  const FolderAnswerMillis = 3000;
  const stored = (async () => {
    let timer = 0;
    try {
      const read = (async () => {
        const db = await openFolder();
        const t = db.transaction(['tunes', 'saved']);
        const tunes = t.objectStore('tunes'), saved = t.objectStore('saved');
        const [names, files, dated, dates] = await Promise.all([request(tunes.getAllKeys()), request(tunes.getAll()),
          request(saved.getAllKeys()), request(saved.getAll())]);
        dated.forEach((name, i) => savedAt.set(name, dates[i]));
        return { db, kept: [names, files] };
      })();
      const late = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error('no answer')), FolderAnswerMillis);
      });
      const { db, kept } = await Promise.race([read, late]);
      folder.db = db;
      return kept;
    } catch (e) {
      folder.db = null;
      say('notice', 'Tunes are kept for this visit only: this browser does not let the page store them.');
      return [[], []];
    } finally {
      clearTimeout(timer);
    }
  })();

  // The folder fills as IndexedDB answers, so the program need not wait for it: a file
  // written meanwhile, by this tab or another, is newer than the stored one and stays.
  function loadFolder() {
    FS.mkdir(FolderPath);
    FS.chdir(FolderPath);
    if (typeof BroadcastChannel !== 'undefined') {
      folder.channel = new BroadcastChannel('tonquill-tunes');
      folder.channel.onmessage = (e) => {
        if (e.data.deleted) {
          unlinkLocal(e.data.name);
        } else {
          writeLocal(e.data.name, e.data.bytes);
          savedAt.set(e.data.name, e.data.saved);
        }
        folderChanged();
      };
    }
    return stored.then(([names, files]) => {
      names.forEach((name, i) => {
        if (!FS.analyzePath(FolderPath + '/' + name).exists) writeLocal(name, files[i]);
      });
      folderChanged();
    });
  }

  function unlinkLocal(name) {
    if (FS.analyzePath(FolderPath + '/' + name).exists) FS.unlink(FolderPath + '/' + name);
  }

  function transact(stores, act) {
    return new Promise((resolve, reject) => {
      const t = folder.db.transaction(stores, 'readwrite');
      act(t);
      t.oncomplete = resolve;
      t.onabort = t.onerror = () => reject(t.error);
    });
  }

  async function store(name, bytes) {
    await stored;
    const saved = Date.now();
    if (folder.db) {
      await transact(['tunes', 'saved'], (t) => {
        t.objectStore('tunes').put(bytes, name);
        t.objectStore('saved').put(saved, name);
      });
      if (folder.channel) folder.channel.postMessage({ name, bytes, saved });
    }
    savedAt.set(name, saved);
    folderChanged();
  }

  // A kept tune taken out of the browser, here and in its other tabs.
  async function forget(name) {
    await stored;
    if (folder.db) {
      await transact(['tunes', 'saved'], (t) => {
        t.objectStore('tunes').delete(name);
        t.objectStore('saved').delete(name);
      });
      if (folder.channel) folder.channel.postMessage({ name, deleted: true });
    }
    unlinkLocal(name);
    savedAt.delete(name);
    folderChanged();
  }

  // The kept tunes: name, size in bytes and when saved (or null), by name. A save's new
  // file is named with a dot until it takes its place.
  function keptTunes() {
    return FS.readdir(FolderPath).filter((name) => !name.startsWith('.') &&
      FS.isFile(FS.stat(FolderPath + '/' + name).mode)).sort()
      .map((name) => ({ name, size: FS.stat(FolderPath + '/' + name).size, saved: savedAt.get(name) || null }));
  }

  // A save's new file takes the place of `target`: true once it is stored.
  async function putInPlace(source, target) {
    const name = nameIn(target);
    if (name === null) return true;
    try {
      await store(name, FS.readFile(source));
      return true;
    } catch (e) {
      if (e && e.name === 'QuotaExceededError')
        say('notice', 'The browser\'s storage for this page is full: deleting kept tunes frees it.');
      return false;
    }
  }

  // The end ------------------------------------------------------------------------------

  let ended = false;
  function end() {
    ended = true;
    if (audio.context) audio.context.close();
    audio.context = null;
    textEntry(false);
    say('sound-note', '');
    say('notice', 'Tonquill has ended. Reload the page to start it again.');
    noticeBefore = null;
    document.body.classList.add('ended');
  }

  // Once the module runs, the screen shows, fitted, and takes the focus unless the page's
  // controls have it by then: the keys go to the piano from the start. The program starts
  // once the page has found its command line (Module.startArguments, a promise of it,
  // given the promise of the filled folder).
  Module.noInitialRun = true;
  Module.onRuntimeInitialized = async () => {
    running = true;
    quickClickMillis = Module._PageQuickClickMillis();
    fit();
    canvas.classList.add('fitted');
    if (document.activeElement === document.body || !document.activeElement) canvas.focus({ preventScroll: true });
    const filled = loadFolder();
    callMain(Module.startArguments ? await Module.startArguments(filled) : []);
    fetchSpeakerFiles();
  };

  return {
    present, toggleFullScreen, inputArrived, nextEvent, mouseState, speaker, restSpeaker, takeSpeakerWoken,
    textEntry, showMessage, putInPlace, end, say, writeLocal, readLocal, store, forget, keptTunes,
    folderPath: FolderPath,
    watchFolder: (watcher) => folderWatchers.push(watcher), folderChanged, ended: () => ended,
    // For tests and users' scripts: the program's frame at its own size, how the canvas
    // shows it, and the speaker: 'running', 'suspended' (resting), or null before the
    // first key, click or tap.
    screen, layout, audioState: () => audio.context && audio.context.state,
  };
})();
