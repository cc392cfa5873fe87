// The ready tunes that come with Tonquill, beside the screen: each opens as a ringtone
// dropped on the page does, imported into a tune of its own name.
'use strict';

(() => {
  const page = Module.page;
  const list = document.getElementById('ready-list');
  const section = document.getElementById('ready');

  fetch('ready_tunes.json').then((answer) => (answer.ok ? answer.json() : [])).then((tunes) => {
    list.replaceChildren(...tunes.map(({ file, title, source }) => {
      const item = document.createElement('li');
      item.append(page.controlButton(title, `Open ${title}`,
        () => page.openAsDropped(file, new TextEncoder().encode(source))));
      return item;
    }));
    section.hidden = tunes.length === 0;
  }).catch(() => {
    // Without the list the page is whole; only the examples are missing.
  });
})();
