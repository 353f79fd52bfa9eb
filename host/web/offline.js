// Makes the page work offline: registers the service worker (sw.js), which keeps the whole build
// in its cache, once the page's later files and then the answers' voices are in (later_files.js),
// so that the worker's downloads never compete with the page's own and take each file from the
// browser's HTTP cache. Where service workers are unavailable (an old
// browser, a private window that refuses them, a page not served over https or from localhost)
// the page loads from the network as before. window.picnameOffline says what happened:
// {worker: 'unsupported' | 'registering' | 'installed' | 'failed', error}; window.picnameBuild is
// the version of the build this page runs (from its file list, which the worker serves from the
// same cache as every other file).
(function () {
  'use strict';
  var status = { worker: 'unsupported', error: null };
  window.picnameOffline = status;
  window.picnameBuild = null;
  var later = window.picnameLaterFiles;
  later.list().then(function (list) { if (list) window.picnameBuild = list.version; });
  var sw;
  try {
    sw = navigator.serviceWorker;
  } catch (e) {
    sw = null;  // some browsers throw here when storage is blocked
  }
  if (!sw || !window.isSecureContext) return;
  status.worker = 'registering';
  // updateViaCache 'none': every start asks the server for sw.js itself, so a new build is found
  // on the first start after it is published.
  later.whenVoicesDone(function () {
    sw.register('sw.js', { updateViaCache: 'none' }).then(function (reg) {
      return sw.ready.then(function () { status.worker = 'installed'; return reg; });
    }).catch(function (e) {
      status.worker = 'failed';
      status.error = String(e && e.message || e);
      console.warn('picname: no offline play: ' + status.error);
    });
  });
})();
