// The page's progress menu: a small button in a top corner of the page with "Save progress to a
// file", "Load progress from a file" and the "Say the words" switch (kept by the game beside the
// sound choice, in local storage as picname.words). The file is the desktop app's --export/--import format;
// the game checks it (host/web/progress_web.cpp). After a load the page restarts, so the game
// starts on the loaded values and the old run cannot write over them. The button sits in the
// page's top-left corner when that is a letterbox bar (a wide window), else at the game frame's
// top-left edge, above the screens' own buttons; on a portrait screen narrower than 3:4 the game
// fills the page (the tall layout) and leaves a row across the top for the page's own controls:
// the button sits at its left end, below the phone's notch.
// From the keyboard: Tab reaches the button, Enter or Space opens the menu on its first item,
// the arrows, Home, End and Tab move through the items, Escape (or focus leaving) closes it and
// Escape gives focus back to the button; none of those keys reaches the game meanwhile.
(function () {
  'use strict';
  // 44 CSS px: a finger's size. ROW: the tall layout's row for the hosts' controls, in the
  // game's design units (768 across; kTallHostRow in host/native/native_host.h).
  var SIZE = 44, GAP = 6, ROW = 110, DESIGN_WIDTH = 768, FILE_NAME = 'picname-progress.txt', MAX_BYTES = 64 * 1024;

  var css = document.createElement('style');
  css.textContent =
    '#progress-button { position: fixed; z-index: 10; width: ' + SIZE + 'px; height: ' + SIZE +
    'px; padding: 0; border: 2px solid #2d2a6e; border-radius: 8px; background: #ffd23f;' +
    ' color: #2d2a6e; font: bold 24px/1 sans-serif; cursor: pointer; opacity: 0.85; }' +
    '#progress-menu { position: fixed; z-index: 11; display: none; min-width: 220px;' +
    ' padding: 6px; border: 2px solid #2d2a6e; border-radius: 10px; background: #fff;' +
    ' font: 15px/1.3 sans-serif; color: #2d2a6e; box-shadow: 0 4px 12px rgba(0,0,0,.35); }' +
    '#progress-menu button { display: block; width: 100%; margin: 2px 0; padding: 8px;' +
    ' border: 0; border-radius: 6px; background: #eef6ff; color: inherit; font: inherit;' +
    ' text-align: left; cursor: pointer; }' +
    '#progress-menu button:hover { background: #d8ecff; }' +
    '#progress-menu button:focus-visible, #progress-button:focus-visible {' +
    ' outline: 3px solid #2d2a6e; outline-offset: 1px; }' +
    '#progress-note { margin: 4px 2px 0; font-size: 13px; }' +
    '#progress-note:empty { display: none; }';
  document.head.appendChild(css);

  var button = document.createElement('button');
  button.id = 'progress-button';
  button.type = 'button';
  button.title = 'Progress';
  button.setAttribute('aria-label', 'Progress menu');
  button.setAttribute('aria-haspopup', 'menu');
  button.setAttribute('aria-expanded', 'false');
  button.setAttribute('aria-controls', 'progress-items');
  button.textContent = '\u2630';
  // The panel holds the menu (its items only, as the role asks) and the note under it.
  var menu = document.createElement('div');
  menu.id = 'progress-menu';
  var items = document.createElement('div');
  items.id = 'progress-items';
  items.setAttribute('role', 'menu');
  items.setAttribute('aria-label', 'Progress');
  function item(id, text) {
    var b = document.createElement('button');
    b.id = id;
    b.type = 'button';
    b.setAttribute('role', 'menuitem');
    b.textContent = text;
    items.appendChild(b);
    return b;
  }
  var save = item('progress-save', 'Save progress to a file');
  var load = item('progress-load', 'Load progress from a file');
  var input = document.createElement('input');
  input.id = 'progress-file';
  input.type = 'file';
  input.accept = '.txt,text/plain';
  input.style.display = 'none';
  // "Say the words": the game's switch (picname_say_words), shown with its state.
  var words = document.createElement('button');
  words.id = 'say-words';
  words.type = 'button';
  words.setAttribute('role', 'menuitemcheckbox');
  var note = document.createElement('p');
  note.id = 'progress-note';
  note.setAttribute('role', 'status');
  items.appendChild(words);
  menu.append(items, input, note);
  (document.querySelector('main') || document.body).append(button, menu);

  var canvas = document.getElementById('canvas');
  // The game draws its 3:4 frame as large as fits, centred in the canvas; the rest are bars.
  function place() {
    // The canvas fills the window; the game's 3:4 frame is centred in it, bars around it.
    var r = canvas.getBoundingClientRect();
    if (r.width * 4 < r.height * 3) {
      // The tall layout: the middle of the host's row, which starts below the notch.
      var row = ROW * r.width / DESIGN_WIDTH;
      var down = Math.max(GAP / 2, (row - SIZE) / 2);
      var safeTop = 'env(safe-area-inset-top, 0px)', safeLeft = 'env(safe-area-inset-left, 0px)';
      button.style.left = 'calc(' + safeLeft + ' + ' + (r.left + GAP) + 'px)';
      button.style.top = 'calc(' + safeTop + ' + ' + (r.top + down) + 'px)';
      menu.style.left = button.style.left;
      menu.style.top = 'calc(' + safeTop + ' + ' + (r.top + down + SIZE + 4) + 'px)';
      return;
    }
    var fw = Math.min(r.width, r.height * 3 / 4), fh = fw * 4 / 3;
    var left = r.left + (r.width - fw) / 2, top = r.top + (r.height - fh) / 2;
    var need = SIZE + 2 * GAP;
    var inBar = left - r.left >= need || top - r.top >= need;
    var x = (inBar ? r.left : left) + GAP, y = (inBar ? r.top : top) + GAP;
    button.style.left = x + 'px';
    button.style.top = y + 'px';
    menu.style.left = x + 'px';
    menu.style.top = (y + SIZE + 4) + 'px';
  }
  // The observer places it first when the page is laid out anyway; asking for the layout here
  // would make the browser do it before the game has started.
  window.addEventListener('resize', place);
  if (window.ResizeObserver) new ResizeObserver(place).observe(canvas);
  else place();

  function isOpen() { return menu.style.display === 'block'; }
  function open(show) {
    menu.style.display = show ? 'block' : 'none';
    button.setAttribute('aria-expanded', show ? 'true' : 'false');
    if (show) {
      note.textContent = '';
      showWords();
    }
  }
  // Asks the game (-1 changes nothing) or sets the switch; before the game runs it reads as on.
  function sayWords(on) {
    return ready() ? Module.ccall('picname_say_words', 'number', ['number'], [on]) === 1 : true;
  }
  function showWords(on) {
    if (on === undefined) on = sayWords(-1);
    words.textContent = 'Say the words: ' + (on ? 'on' : 'off');
    words.setAttribute('aria-checked', on ? 'true' : 'false');
  }
  words.addEventListener('click', function () { showWords(sayWords(sayWords(-1) ? 0 : 1)); });
  showWords(true);
  function menuItems() { return Array.prototype.slice.call(items.querySelectorAll('[role^="menuitem"]')); }
  // Keys on the button or in the menu are the page's: they never reach the game, whose keyboard
  // listener on the window would take Enter or Space as its own and cancel the click they make.
  var PAGE_KEYS = ['Enter', ' ', 'Escape', 'ArrowDown', 'ArrowUp', 'Home', 'End', 'Tab'];
  function pageKeys(e) {
    if (PAGE_KEYS.indexOf(e.key) >= 0) e.stopPropagation();
  }
  button.addEventListener('keyup', pageKeys);
  menu.addEventListener('keyup', pageKeys);
  button.addEventListener('keydown', function (e) {
    pageKeys(e);
    // A click from the keyboard opens the menu on its first item (below); the arrows too.
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      open(true);
      var all = menuItems();
      all[e.key === 'ArrowUp' ? all.length - 1 : 0].focus();
    }
  });
  menu.addEventListener('keydown', function (e) {
    pageKeys(e);
    var all = menuItems();
    var at = all.indexOf(document.activeElement);
    var to = -1;
    if (e.key === 'ArrowDown') to = (at + 1) % all.length;
    else if (e.key === 'ArrowUp') to = (at - 1 + all.length) % all.length;
    else if (e.key === 'Home') to = 0;
    else if (e.key === 'End') to = all.length - 1;
    if (to >= 0) {
      e.preventDefault();
      all[to].focus();
    }
  });
  // Focus moving out of the button and the menu (Tab past the last item, a click elsewhere)
  // closes it.
  menu.addEventListener('focusout', function (e) {
    if (isOpen() && e.relatedTarget && !menu.contains(e.relatedTarget) && e.relatedTarget !== button) {
      open(false);
    }
  });
  // Clicks on the menu never reach the game underneath.
  button.addEventListener('click', function (e) {
    e.stopPropagation();
    open(!isOpen());
    // Opened from the keyboard (a click with no pointer): on its first item.
    if (isOpen() && e.detail === 0) menuItems()[0].focus();
  });
  menu.addEventListener('click', function (e) { e.stopPropagation(); });
  ['mousedown', 'touchstart', 'pointerdown'].forEach(function (type) {
    button.addEventListener(type, function (e) { e.stopPropagation(); });
    menu.addEventListener(type, function (e) { e.stopPropagation(); });
  });
  // Escape closes an open menu, gives focus back to the button and goes no further, neither its
  // press nor its release: the game would take it as its back key. (These capture listeners run
  // before the game's own, on the window.)
  var closedByEscape = false;
  document.addEventListener('keydown', function (e) {
    if (e.key !== 'Escape' || !isOpen()) return;
    open(false);
    button.focus();
    closedByEscape = true;
    e.stopPropagation();
    e.preventDefault();
  }, true);
  document.addEventListener('keyup', function (e) {
    if (e.key !== 'Escape' || !closedByEscape) return;
    closedByEscape = false;
    e.stopPropagation();
    e.preventDefault();
  }, true);

  function ready() { return typeof Module !== 'undefined' && Module.calledRun && Module.ccall; }
  function call(name, bytes) {
    var args = bytes ? [bytes, bytes.length] : [];
    var types = bytes ? ['array', 'number'] : [];
    return JSON.parse(Module.ccall(name, 'string', types, args));
  }

  save.addEventListener('click', function () {
    if (!ready()) { note.textContent = 'The game is still loading.'; return; }
    var r = call('picname_progress_save');
    if (!r.ok) { note.textContent = 'Not saved: ' + r.error + '.'; return; }
    var url = URL.createObjectURL(new Blob([r.text], { type: 'text/plain' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = FILE_NAME;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    note.textContent = 'Saved as ' + FILE_NAME + '.';
  });

  load.addEventListener('click', function () {
    if (!ready()) { note.textContent = 'The game is still loading.'; return; }
    note.textContent = '';
    input.value = '';
    input.click();
  });
  input.addEventListener('change', function () {
    var file = input.files && input.files[0];
    if (!file) return;
    // One byte more than the largest file the game reads, so an oversized one is refused as such.
    file.slice(0, MAX_BYTES + 1).arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var check = call('picname_progress_check', bytes);
      if (!check.ok) {
        note.textContent = 'Not loaded: ' + check.error + '. Nothing changed.';
        return;
      }
      if (check.lowered.length > 0 &&
          !window.confirm('This file has less than the progress kept here:\n' +
                          check.lowered.join('\n') + '\nLoad it anyway?')) {
        note.textContent = 'Not loaded. Nothing changed.';
        return;
      }
      var r = call('picname_progress_load', bytes);
      if (!r.ok) {
        note.textContent = 'Not loaded: ' + r.error + '. Nothing changed.';
        return;
      }
      note.textContent = 'Loaded. Restarting the game\u2026';
      window.location.reload();
    }, function (e) {
      note.textContent = 'Not loaded: the file could not be read (' + e + ').';
    });
  });
})();
