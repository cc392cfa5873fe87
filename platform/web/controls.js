// The controls beside the canvas and the share links: the tune in memory out as a file
// or a link, a chosen file or a link's tune in as one named on the command line.
'use strict';

(() => {
  const page = Module.page;

  // Tunes in and out ---------------------------------------------------------------------

  // The signature comes from the program, once it runs.
  let magic = null;
  const signature = () => (magic ??= textAt(Module._PageTuneSignature()));
  function isTune(bytes) {
    const m = signature();
    return bytes.length >= m.length && String.fromCharCode(...bytes.subarray(0, m.length)) === m;
  }

  // A name in the folder for a tune that came from elsewhere, taken by no file yet.
  function freeName(wanted) {
    const dot = wanted.lastIndexOf('.');
    const stem = dot > 0 ? wanted.slice(0, dot) : wanted, ext = dot > 0 ? wanted.slice(dot) : '';
    for (let n = 1; ; ++n) {
      const name = n === 1 ? wanted : `${stem}-${n}${ext}`;
      if (!FS.analyzePath(page.folderPath + '/' + name).exists) return name;
    }
  }

  function tuneInMemory() {
    const at = Module._PageTuneBytes();
    return HEAPU8.slice(at, at + Module._PageTuneSize());
  }

  async function transform(bytes, stream) {
    const out = new Blob([bytes]).stream().pipeThrough(stream);
    return new Uint8Array(await new Response(out).arrayBuffer());
  }

  function base64url(bytes) {
    return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('not base64url');
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(plain.length);
    for (let i = 0; i < plain.length; ++i) bytes[i] = plain.charCodeAt(i);
    return bytes;
  }

  async function shareLink() {
    const packed = await transform(tuneInMemory(), new CompressionStream('deflate-raw'));
    return location.href.split('#')[0] + '#zel=' + base64url(packed);
  }

  // A tune file of 601 records is 2.4 KB: a link that inflates to more than this, or
  // whose first bytes are no tune's, is refused as soon as it shows, before it can cost
  // the page its memory. It is fed to the inflater in slices, each of which inflates to a
  // megabyte at the most.
  const LinkLimit = 64 * 1024;
  const LinkSlice = 1024;
  // DEFLATE never grows data by more than 5 bytes for each 64 KiB block it stores, so no
  // link to a tune is longer than this in base64url: a longer one is not even decoded.
  const LinkTextLimit = Math.ceil(((LinkLimit + 1024) * 4) / 3);

  async function inflated(packed) {
    const stream = new DecompressionStream('deflate-raw');
    const writer = stream.writable.getWriter(), reader = stream.readable.getReader();
    const feeding = (async () => {
      for (let at = 0; at < packed.length; at += LinkSlice) await writer.write(packed.subarray(at, at + LinkSlice));
      await writer.close();
    })();
    feeding.catch(() => {});
    const out = new Uint8Array(LinkLimit);
    let size = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (size + value.length > LinkLimit) throw new Error('more than a tune');
        out.set(value, size);
        size += value.length;
        if (size >= signature().length && !isTune(out.subarray(0, size))) throw new Error('not a tune');
      }
      await feeding;
    } catch (e) {
      reader.cancel().catch(() => {});
      writer.abort().catch(() => {});
      throw e;
    }
    if (!isTune(out.subarray(0, size))) throw new Error('not a tune');
    return out.slice(0, size);
  }

  // The tune a link carries, or null when the fragment is no share link.
  async function linkedTune() {
    const hash = location.hash;
    if (!hash.startsWith('#zel=')) return null;
    if (hash.length - 5 > LinkTextLimit) throw new Error('more than a tune');
    return inflated(fromBase64url(hash.slice(5)));
  }

  // A bad link leaves the address bar, so that a reload starts afresh and the browser
  // need not keep a long one.
  function sayBadLink(what) {
    page.say('notice', `This link holds no Tonquill tune, so Tonquill ${what}.`);
    history.replaceState(null, '', location.href.split('#')[0]);
  }

  // A link's tune takes a name that no kept tune has, once the folder is filled.
  Module.startArguments = async (folderFilled) => {
    try {
      const bytes = await linkedTune();
      if (!bytes) return [];
      await folderFilled;
      const name = freeName('shared.zel');
      page.writeLocal(name, bytes);
      return [name];
    } catch (e) {
      sayBadLink('starts with an empty one');
      return [];
    }
  };

  // A link pasted into the address bar of a tab that shows the page changes only its
  // fragment: its tune loads as a new tab would load it.
  window.addEventListener('hashchange', async () => {
    if (page.ended() || !location.hash.startsWith('#zel=')) return;
    try {
      const bytes = await linkedTune();
      const name = freeName('shared.zel');
      page.writeLocal(name, bytes);
      Module.ccall('PageOfferTune', null, ['string'], [name]);
      page.inputArrived();
    } catch (e) {
      sayBadLink('keeps the tune it has');
    }
  });

  function sameBytes(a, b) {
    return a.length === b.length && a.every((v, i) => v === b[i]);
  }

  // A file for the browser to download, under `name`.
  page.download = (name, bytes) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/x-zel' }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  };

  // The download is named after the tune's file when it has one.
  document.getElementById('download').addEventListener('click', () => {
    const name = textAt(Module._PageTuneName()).split('/').pop();
    page.download(name || 'tune.zel', tuneInMemory());
  });

  document.getElementById('share').addEventListener('click', async () => {
    const link = await shareLink();
    history.replaceState(null, '', link);
    try {
      await navigator.clipboard.writeText(link);
      page.say('notice', 'The link to this tune is copied.');
    } catch (e) {
      page.say('notice', 'The address bar holds the link to this tune.');
    }
  });

  // A MIDI file, ringtone or beep command line as a tune file, as tonquill-import makes
  // it; null when the bytes are none of them.
  function imported(bytes) {
    const source = Module._malloc(Math.max(bytes.length, 1));
    HEAPU8.set(bytes, source);
    const at = Module._PageImport(source, bytes.length);
    Module._free(source);
    return at === 0 ? null : HEAPU8.slice(at, at + Module._PageImportSize());
  }

  // What the last import said: why it refused the file, or what it warns of.
  // A string of the program's, in UTF-8 up to its 0 byte.
  function textAt(at) {
    let end = at;
    while (HEAPU8[end] !== 0) ++end;
    return new TextDecoder().decode(HEAPU8.subarray(at, end));
  }

  function importNote() {
    return textAt(Module._PageImportNote());
  }

  // The chosen file goes into the folder under a free name, and the program loads it as it
  // loads a tune named on its command line. A MIDI file, ringtone or beep command line
  // comes in as a tune of the same name ending in .zel; any other file is left alone, and
  // the line under the screen says why, as it says what an import warns of.
  page.openAsDropped = async (fileName, bytes) => {
    if (page.ended()) return;
    let wanted = fileName.replace(/[\\/]/g, '_') || 'tune.zel';
    if (!isTune(bytes)) {
      bytes = imported(bytes);
      const note = importNote();
      if (note) page.say('notice', fileName + ': ' + note);
      if (bytes === null) return;
      wanted = wanted.replace(/\.[^.]*$/, '') + '.zel';
    }
    // The same tune, kept under the same name, opens as it is: no copy is kept.
    if (FS.analyzePath(page.folderPath + '/' + wanted).exists && sameBytes(page.readLocal(wanted), bytes)) {
      Module.ccall('PageOfferTune', null, ['string'], [wanted]);
      page.inputArrived();
      return;
    }
    const name = freeName(wanted);
    page.writeLocal(name, bytes);
    try {
      await page.store(name, bytes);
    } catch (e) {
      // Kept for this visit only; the program still gets it.
    }
    Module.ccall('PageOfferTune', null, ['string'], [name]);
    page.inputArrived();
  };
  const openFile = document.getElementById('open-file');
  openFile.addEventListener('change', async () => {
    const file = openFile.files[0];
    openFile.value = '';
    if (file) await page.openAsDropped(file.name, new Uint8Array(await file.arrayBuffer()));
  });

  // "Open a tune" is a button of its own, so the keyboard reaches it; it opens the chooser.
  document.getElementById('open').addEventListener('click', () => openFile.click());

  // A tap near a button of the screen presses it (page.js asks).
  Module.reachForButton = (x, y, reach) => {
    const p = Module._PageReachForButton(x, y, reach);
    return [p & 1023, (p >> 10) & 511];
  };

  // A button of the lists beside the screen: `text` on it, `label` for screen readers.
  page.controlButton = (text, label, act) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'control';
    b.textContent = text;
    b.setAttribute('aria-label', label);
    b.addEventListener('click', act);
    return b;
  };

  // For tests and users' scripts: the bytes the download gives.
  page.tuneInMemory = tuneInMemory;
})();
