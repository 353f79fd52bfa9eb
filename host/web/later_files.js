// The game's later files: picname.data holds only what the title screen needs; every other asset
// (the packs' pictures, the other screens' images, the font, the sounds and the music) is listed
// in picname-files.json with stage "later" and a path under assets/. The page adds this script
// once its first frame is on the screen; it fetches those files at once (the sounds first, so
// the music can begin), a few at a time, checks each against the list's size and SHA-256, and
// writes it into the game's file system at /assets/NAME, where the game looks for it.
// Until the last one is in, the game holds back the player's input and its sounds wait for
// their files (engine/platform/web), so the game never finds a file missing. The service worker
// precaches from the same list. A failed fetch is retried, ever more slowly; a file that differs
// from the list (the site was rebuilt meanwhile) stops the loading and asks for a reload.
// The answers' voices (stage "voice", assets/voice/NAME) come in a stage of their own once the
// later files are in, so they never hold the player's input; they go to /assets/voice/NAME, and a
// level solved before its voice is there is simply not said (the game looks for the file first).
// state.voices: {files, arrived, done}; state.whenVoicesDone(f) calls f once they are all in too.
// window.picnameLaterFiles (made by the page, shared with Module): {started, done, files, arrived,
// bytes, startMs, doneMs, error, list(), whenDone(f)}; list() is the file list (a promise,
// fetched once, null when it cannot be had); whenDone(f) calls f once every later file is in.
(function () {
  'use strict';
  var LIST = 'picname-files.json', PREFIX = 'assets/', FOLDER = '/assets/', VOICES = 'voice/', AT_ONCE = 4;
  var state = window.picnameLaterFiles || {};
  window.picnameLaterFiles = state;
  Module.picnameLaterFiles = state;
  Object.assign(state, {
    started: false, done: false, files: 0, arrived: 0, bytes: 0, startMs: null, doneMs: null,
    error: null, voices: { files: 0, arrived: 0, done: false }
  });

  var waiters = [], voiceWaiters = [];
  state.whenDone = function (f) {
    if (state.done) f();
    else waiters.push(f);
  };
  state.whenVoicesDone = function (f) {
    if (state.voices.done) f();
    else voiceWaiters.push(f);
  };

  var listPromise = null;
  state.list = function () {
    if (!listPromise) {
      listPromise = fetch(LIST).then(function (r) { return r.ok ? r.json() : null; })
        .catch(function () { return null; });
    }
    return listPromise;
  };
  var note = function (text) {
    if (typeof Module.onPicnameLaterFiles === 'function') Module.onPicnameLaterFiles(text);
  };
  var sleep = function (ms) { return new Promise(function (r) { setTimeout(r, ms); }); };

  function hex(buffer) {
    return Array.from(new Uint8Array(buffer), function (b) { return b.toString(16).padStart(2, '0'); }).join('');
  }

  // The file's bytes as the list describes them; throws 'changed' when they differ.
  async function fetchChecked(file) {
    var response = await fetch(file.path);
    if (!response.ok) throw new Error(file.path + ': HTTP ' + response.status);
    var body = await response.arrayBuffer();
    var same = body.byteLength === file.bytes;
    if (same && file.sha256 && typeof crypto !== 'undefined' && crypto.subtle) {
      same = hex(await crypto.subtle.digest('SHA-256', body)) === file.sha256;
    }
    if (!same) {
      var e = new Error(file.path + ': differs from the list');
      e.changed = true;
      throw e;
    }
    return new Uint8Array(body);
  }

  // quiet: the page says nothing of a retry (nobody waits for this file).
  async function fetchOne(file, quiet) {
    for (var attempt = 0; ; attempt++) {
      try {
        return await fetchChecked(file);
      } catch (e) {
        if (e.changed) throw e;
        console.warn('picname: ' + (e && e.message || e) + '; trying again');
        if (attempt >= 1 && !quiet) note('Waiting for the network…');
        await sleep(Math.min(8000, 500 * Math.pow(2, attempt)));
      }
    }
  }

  async function run() {
    var list = await state.list();
    for (var wait = 500; !list; wait = Math.min(8000, wait * 2)) {
      note('Waiting for the network…');
      await sleep(wait);
      listPromise = null;
      list = await state.list();
    }
    var files = list.files.filter(function (f) {
      return f.stage === 'later' && f.path.indexOf(PREFIX) === 0 && f.path.indexOf('/', PREFIX.length) < 0;
    });
    var sound = function (f) { return /\.(mp3|ogg|wav)$/.test(f.path) ? 0 : 1; };
    files.sort(function (a, b) { return sound(a) - sound(b); });
    state.files = files.length;
    var next = 0;
    async function worker() {
      while (next < files.length) {
        var file = files[next++];
        var bytes = await fetchOne(file);
        Module.FS.writeFile(FOLDER + file.path.slice(PREFIX.length), bytes);
        state.arrived++;
        state.bytes += bytes.length;
        if (state.arrived < state.files) note(null);
      }
    }
    var workers = [];
    for (var i = 0; i < AT_ONCE; i++) workers.push(worker());
    await Promise.all(workers);
    state.done = true;
    state.doneMs = performance.now();
    note(null);
    waiters.splice(0).forEach(function (f) { f(); });
    await voices(list);
  }

  // The voices, a few at a time, after everything else; nothing waits for them.
  async function voices(list) {
    var files = list.files.filter(function (f) { return f.stage === 'voice'; });
    state.voices.files = files.length;
    var done = function () {
      state.voices.done = true;
      voiceWaiters.splice(0).forEach(function (f) { f(); });
    };
    if (files.length === 0) { done(); return; }
    Module.FS.mkdirTree(FOLDER + VOICES);
    var next = 0;
    async function worker() {
      while (next < files.length) {
        var file = files[next++];
        var bytes = await fetchOne(file, true);
        Module.FS.writeFile(FOLDER + VOICES + file.path.slice(PREFIX.length + VOICES.length), bytes);
        state.voices.arrived++;
      }
    }
    var workers = [];
    for (var i = 0; i < AT_ONCE; i++) workers.push(worker());
    await Promise.all(workers);
    done();
  }

  state.started = true;
  state.startMs = performance.now();
  run().catch(function (e) {
    state.error = String(e && e.message || e);
    console.warn('picname: ' + state.error);
    note(e && e.changed ? 'A new version of the game is out: please reload the page.'
                        : 'The game could not load its files: please reload the page.');
  });
})();
