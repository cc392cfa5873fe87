// The page as an app: a service worker keeps this build's files for use offline (where
// the browser has workers: over https, or from localhost). Each load asks whether a newer
// build has come, which the next load then runs.
'use strict';

if ('serviceWorker' in navigator && window.isSecureContext) {
  navigator.serviceWorker.register('service_worker.js', { updateViaCache: 'none' })
    .then((registration) => registration.update())
    .catch(() => {});
}
