// The tunes kept in the browser, in view beside the screen: each with its size and the
// day it was saved, to open as a dropped file, download under its own name, or delete.
// The list follows saves and deletions in this tab and in others.
'use strict';

(() => {
  const page = Module.page;
  const list = document.getElementById('kept-list');
  const section = document.getElementById('kept');

  const button = page.controlButton;

  function open(name) {
    if (page.ended()) return;
    Module.ccall('PageOfferTune', null, ['string'], [name]);
    page.inputArrived();
  }

  async function remove(name) {
    if (!confirm(`Delete ${name} from this browser?`)) return;
    try {
      await page.forget(name);
    } catch (e) {
      page.say('notice', `${name} could not be deleted: ${e && e.message}`);
    }
  }

  function show() {
    const kept = page.keptTunes();
    section.hidden = kept.length === 0;
    list.replaceChildren(...kept.map(({ name, size, saved }) => {
      const item = document.createElement('li');
      const facts = document.createElement('span');
      facts.textContent = `${size} bytes` + (saved ? `, ${new Date(saved).toLocaleDateString()}` : '');
      item.append(button(name, `Open ${name}`, () => open(name)), facts,
        button('Download', `Download ${name}`, () => page.download(name, page.readLocal(name))),
        button('Delete', `Delete ${name}`, () => remove(name)));
      return item;
    }));
  }

  page.watchFolder(show);
})();
