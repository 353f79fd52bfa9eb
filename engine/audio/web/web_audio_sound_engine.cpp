// WebAudioSoundEngine: the C++ side reads sound files from the asset folder and hands their bytes
// to the page once; the page side (Module.picnameAudio, below) decodes them and plays them. The
// audio context is made at the page's first tap, click or key: browsers let no sound out before
// one, and making a context holds the main thread for tens of milliseconds, which at load would
// stall the title's frames. Sounds that arrive before it wait as bytes and are decoded then.
// Positions are kept so a paused sound resumes where it stopped, and Module.picnameAudio.report()
// tells tests and developers what the context is doing.
#include "engine/audio/web/web_audio_sound_engine.h"

#include <dirent.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"

namespace {

// Gives each sound file an integer handle and drives the page through it, while effect ids name
// single plays. handleFor registers a file on first use and load passes its bytes across; a play
// request then waits on the page until the buffer is ready. While files are still arriving, an
// absent one gets its handle in advance, and filesArrived later fills or drops it. The page object
// exists from open to close, so the playback calls check open_ first. This pointer lets the page's
// failure callback, a plain C function, reach the open engine.
engine::WebAudioSoundEngine* gOpenEngine = nullptr;

}  // namespace

// The page calls this when the browser cannot decode a sound, so the failure reaches the log.
extern "C" EMSCRIPTEN_KEEPALIVE void picname_audio_decode_failed(int handle) {
  // A decode can fail after the engine has closed; the name is then empty.
  std::string file = gOpenEngine ? gOpenEngine->fileForHandle(handle) : std::string();
  engine::logWarning("web audio: %s: the browser cannot decode it; it stays silent",
                     file.empty() ? "(unknown sound)" : file.c_str());
}

// The page side, one JavaScript block (long because it is all of the page's audio code). Every
// statement ends in a semicolon: the macro joins the body into one line.
// clang-format off
EM_JS(int, picname_audio_open, (), {
  var AC = typeof AudioContext !== 'undefined' ? AudioContext
         : (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
  if (!AC) return 0;
  var ctx = null;
  var a = {
    ctx: null, buffers: {}, names: {}, waiting: {}, held: {}, music: null, effects: {},
    effectsStarted: 0, musicStarts: 0, gestureResumes: 0, gestured: false
  };
  a.context = function() {
    if (ctx) return ctx;
    try { ctx = new AC(); } catch (e) { console.warn('web audio: no audio context: ' + e); return null; }
    a.ctx = ctx;
    return ctx;
  };
  a.ready = function(h) { var b = a.buffers[h]; return b && b !== 'decoding' && b !== 'failed'; };
  a.whenReady = function(h, f) {
    // A ready buffer runs f at once and a decoding one queues it; for a failed or unknown handle f
    // is discarded.
    if (a.ready(h)) { f(); return; }
    if (a.buffers[h] !== 'decoding') return;
    (a.waiting[h] = a.waiting[h] || []).push(f);
  };
  a.expect = function(h, name) {
    a.names[h] = name;
    // Marked as decoding although no bytes exist yet, so that plays requested meanwhile queue up
    // instead of being discarded.
    a.buffers[h] = 'decoding';
  };
  a.drop = function(h) {
    delete a.held[h];
    a.buffers[h] = 'failed';
    delete a.waiting[h];
    // These effects will never start, so no end event would remove them.
    a.eachEffect(function(e, id) { if (e.handle === h) delete a.effects[id]; });
  };
  a.load = function(h, name, bytes) {
    a.names[h] = name;
    a.buffers[h] = 'decoding';
    var done = function(buf) {
      a.buffers[h] = buf;
      // The buffer is stored before the callbacks run because they test a.ready, and the queue is
      // detached first so that each callback runs once.
      var w = a.waiting[h] || [];
      delete a.waiting[h];
      w.forEach(function(f) { f(); });
    };
    var fail = function() {
      // One failure can arrive twice, through the error callback and through the rejected promise;
      // the state check lets just the first be logged.
      if (a.buffers[h] !== 'decoding') return;
      a.buffers[h] = 'failed';
      delete a.waiting[h];
      _picname_audio_decode_failed(h);
    };
    // The state stays 'decoding' while the bytes are held, so early play requests still queue.
    if (!a.gestured) { a.held[h] = { name: name, bytes: bytes }; return; }
    var c = a.context();
    if (!c) { fail(); return; }
    try {
      var p = c.decodeAudioData(bytes, done, fail);
      // Older browsers return no promise and report through the callbacks alone; in newer ones
      // this also handles the rejection.
      if (p && p.catch) p.catch(fail);
    } catch (e) { fail(); }
  };
  a.position = function(s) {
    if (!a.ready(s.handle)) return s.offset;
    // Offset 2 s, started 3 s ago at rate 1.5, gives 6.5 s. A looping 5 s sound wraps that to 1.5;
    // one that does not loop is capped at 5.
    var pos = s.offset + (s.src ? (ctx.currentTime - s.startedAt) * s.rate : 0);
    var d = a.buffers[s.handle].duration;
    return s.loop && d > 0 ? pos % d : Math.min(pos, d);
  };
  a.start = function(s, onEnd) {
    // The sound may have been paused or stopped while it was decoding, and one already playing
    // must not be doubled. Callers count a start only when this returns true.
    if (s.src || s.paused || s.stopped || !a.ready(s.handle)) return false;
    // A buffer source can be started just once, so every start and every resume builds a new one.
    var src = ctx.createBufferSource();
    src.buffer = a.buffers[s.handle];
    src.loop = s.loop;
    src.playbackRate.value = s.rate;
    var node = src;
    if (s.pan !== 0 && ctx.createStereoPanner) {
      var p = ctx.createStereoPanner();
      p.pan.value = Math.max(-1, Math.min(1, s.pan));
      node.connect(p);
      node = p;
    }
    var g = ctx.createGain();
    g.gain.value = s.gain;
    node.connect(g);
    g.connect(ctx.destination);
    // The comparison ignores an end event from a source that is no longer the current one.
    src.onended = function() { if (s.src === src) { s.src = null; onEnd(); } };
    s.src = src;
    s.startedAt = ctx.currentTime;
    src.start(0, s.offset);
    return true;
  };
  a.halt = function(s) {
    if (!s.src) return;
    // The position must be read while src is still set, because a.position adds the running time
    // only then. Removing the handler keeps a pause from being taken for the end of the sound.
    s.offset = a.position(s);
    var src = s.src;
    s.src = null;
    src.onended = null;
    try { src.stop(); } catch (e) {}
  };
  a.playMusic = function(h, loop) {
    // The flag matters for a track still decoding: it has no source to halt, but its queued
    // callback will find stopped set and not start it.
    if (a.music) { a.music.stopped = true; a.halt(a.music); }
    var m = { handle: h, loop: loop, rate: 1, pan: 0, gain: 1, offset: 0, paused: false,
              stopped: false, ended: false, src: null };
    a.music = m;
    a.whenReady(h, function() {
      if (a.start(m, function() { m.ended = true; })) a.musicStarts++;
    });
  };
  a.effect = function(id, h, loop, rate, pan, gain) {
    // A zero or negative rate falls back to normal speed.
    var e = { handle: h, loop: loop, rate: rate > 0 ? rate : 1, pan: pan, gain: gain, offset: 0,
              paused: false, stopped: false, src: null };
    a.effects[id] = e;
    a.whenReady(h, function() { a.startEffect(id, e); });
    // whenReady discards the callback for a failed buffer, so the record would otherwise stay in
    // the table for good.
    if (a.buffers[h] === 'failed') delete a.effects[id];
  };
  a.startEffect = function(id, e) {
    if (a.start(e, function() { delete a.effects[id]; })) a.effectsStarted++;
  };
  a.eachEffect = function(f) { Object.keys(a.effects).forEach(function(k) { f(a.effects[k], k); }); };
  a.report = function() {
    var names = function(pred) {
      return Object.keys(a.buffers).filter(function(h) { return pred(a.buffers[h]); })
                   .map(function(h) { return a.names[h]; }).sort();
    };
    var m = a.music;
    return {
      state: ctx ? ctx.state : 'not created', gestureResumes: a.gestureResumes,
      decoded: names(function(b) { return b !== 'decoding' && b !== 'failed'; }),
      held: Object.keys(a.held).map(function(h) { return a.names[h]; }).sort(),
      failed: names(function(b) { return b === 'failed'; }),
      music: m ? { file: a.names[m.handle], loop: m.loop, playing: !!m.src, paused: m.paused,
                   position: m.src || m.paused ? a.position(m) : 0 } : null,
      musicStarts: a.musicStarts, effectsStarted: a.effectsStarted,
      effectsPlaying: Object.keys(a.effects).filter(function(k) { return !!a.effects[k].src; }).length
    };
  };
  var gestures = ['pointerdown', 'mousedown', 'touchstart', 'touchend', 'keydown'];
  var onGesture = function() {
    var first = !a.gestured;
    if (first) {
      // Made inside the gesture, so the browser lets it run; then the held sounds are decoded.
      a.gestured = true;
      // The context must exist before the held sounds are loaded, since a.load decodes with it.
      // gestured is already true by then, so a.load does not hold them again.
      a.context();
      var held = a.held;
      a.held = {};
      // Object keys are strings; the plus sign turns the handle back into a number.
      Object.keys(held).forEach(function(h) { a.load(+h, held[h].name, held[h].bytes); });
    }
    if (!ctx) return;
    // The listeners outlive the first gesture, because resume works asynchronously and may not
    // take effect. They go once a later gesture finds the context running or closed.
    if (!first && (ctx.state === 'running' || ctx.state === 'closed')) {
      gestures.forEach(function(t) { window.removeEventListener(t, onGesture, true); });
      return;
    }
    a.gestureResumes++;
    ctx.resume();
  };
  gestures.forEach(function(t) { window.addEventListener(t, onGesture, true); });
  Module.picnameAudio = a;
  return 1;
});

// Sounds are marked stopped as well as halted, so that a decode finishing later cannot start one
// on the closed context. Before the first gesture a.ctx is still null, and the try absorbs the
// resulting error.
EM_JS(void, picname_audio_close, (), {
  var a = Module.picnameAudio;
  if (!a) return;
  if (a.music) { a.music.stopped = true; a.halt(a.music); }
  a.eachEffect(function(e) { e.stopped = true; a.halt(e); });
  a.effects = {};
  try { a.ctx.close(); } catch (e) {}
  delete Module.picnameAudio;
});

// slice copies the bytes out of the program's memory, so the caller may free its vector on return.
// The copy is also needed because decodeAudioData detaches the buffer it is given.
EM_JS(void, picname_audio_load, (int handle, const char* name, const uint8_t* data, int size), {
  var a = Module.picnameAudio;
  if (a) a.load(handle, UTF8ToString(name), HEAPU8.slice(data, data + size).buffer);
});

EM_JS(void, picname_audio_expect, (int handle, const char* name), {
  var a = Module.picnameAudio;
  if (a) a.expect(handle, UTF8ToString(name));
});

EM_JS(void, picname_audio_drop, (int handle), {
  var a = Module.picnameAudio;
  if (a) a.drop(handle);
});

// Used without a null check: the caller has tested open_, and the page object exists while that is
// true.
EM_JS(void, picname_audio_music, (int handle, int loop), {
  Module.picnameAudio.playMusic(handle, !!loop);
});

EM_JS(void, picname_audio_music_op, (int op), {
  var a = Module.picnameAudio;
  var m = a.music;
  if (!m) return;
  if (op === 0) { m.stopped = true; a.halt(m); a.music = null; }
  else if (op === 1) { if (!m.paused) { a.halt(m); m.paused = true; } }
  else if (op === 2 && m.paused) {
    // Cleared before a.start, which refuses a paused track. A track that has already ended is not
    // played again, and one still decoding starts from its queued callback.
    m.paused = false;
    if (!m.ended && a.start(m, function() { m.ended = true; })) a.musicStarts++;
  }
});

EM_JS(void, picname_audio_effect, (unsigned id, int handle, int loop, float pitch, float pan, float gain), {
  Module.picnameAudio.effect(id, handle, !!loop, pitch, pan, gain);
});

EM_JS(void, picname_audio_effects_op, (int op), {
  var a = Module.picnameAudio;
  a.eachEffect(function(e, id) {
    // eachEffect walks a snapshot of the keys, so entries can be deleted during the loop.
    if (op === 0) { e.stopped = true; a.halt(e); delete a.effects[id]; }
    else if (op === 1) { if (!e.paused) { a.halt(e); e.paused = true; } }
    else if (op === 2 && e.paused) {
      e.paused = false;
      // One still decoding starts when its buffer is ready.
      if (a.ready(e.handle)) a.startEffect(id, e);
    }
  });
});
// clang-format on

namespace engine {

namespace {

// The page-side op functions repeat these numbers as literals, so both sides must change together.
enum Op { kStop = 0, kPause = 1, kResume = 2 };

bool isSoundFile(const std::string& name) {
  auto endsWith = [&](const char* ext) {
    std::string e(ext);
    // The match is case-sensitive, and a name consisting of the extension alone is not accepted.
    return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  return endsWith(".mp3") || endsWith(".ogg") || endsWith(".wav");
}

}  // namespace

WebAudioSoundEngine::~WebAudioSoundEngine() { close(); }

bool WebAudioSoundEngine::open() {
  if (open_) return true;
  if (!picname_audio_open()) {
    logWarning("web audio: this browser has no Web Audio; the game stays silent");
    return false;
  }
  open_ = true;
  gOpenEngine = this;
  return true;
}

void WebAudioSoundEngine::close() {
  if (!open_) return;
  picname_audio_close();
  open_ = false;
  // A reopened page object knows none of the old handles, so files must be loaded again.
  // nextHandle_ is not reset, which keeps a late failure for an old handle from being blamed on a
  // new file.
  handles_.clear();
  awaited_.clear();
  if (gOpenEngine == this) gOpenEngine = nullptr;
}

int WebAudioSoundEngine::handleFor(const std::string& file) {
  auto it = handles_.find(file);
  if (it != handles_.end()) return it->second;
  int handle = nextHandle_++;
  // While files are still arriving, absence is not yet an error: the page is told to expect the
  // sound, and the file is noted for filesArrived.
  if (filesComing_ && !FileUtils::getInstance()->isFileExist(file)) {
    picname_audio_expect(handle, file.c_str());
    awaited_.push_back(file);
  } else if (!load(file, handle)) {
    handle = 0;
  }
  // A failure is stored as 0 too, so an unreadable file is tried and logged once, and later
  // requests get 0 straight away.
  handles_[file] = handle;
  return handle;
}

bool WebAudioSoundEngine::load(const std::string& file, int handle) {
  std::vector<uint8_t> bytes;
  if (!FileUtils::getInstance()->getData(file, bytes) || bytes.empty()) {
    logWarning("web audio: %s: cannot read the sound file; it stays silent", file.c_str());
    return false;
  }
  picname_audio_load(handle, file.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  return true;
}

void WebAudioSoundEngine::filesArrived(const std::string& dir) {
  // Cleared before preloadFolder runs, so that from here on handleFor treats a missing file as a
  // failure. This happens even when the engine is closed.
  filesComing_ = false;
  if (!open_) return;
  for (const std::string& file : awaited_) {
    // A reference into the map, so setting it to 0 below changes what handleFor returns. The page
    // must be told to drop the handle before that, while its number is still known.
    int& handle = handles_[file];
    if (!load(file, handle)) {
      picname_audio_drop(handle);
      handle = 0;
    }
  }
  awaited_.clear();
  preloadFolder(dir);
}

std::string WebAudioSoundEngine::fileForHandle(int handle) const {
  for (const auto& kv : handles_) {
    // 0 is shared by all the files that failed, so it cannot identify one.
    if (kv.second == handle && handle != 0) return kv.first;
  }
  return std::string();
}

void WebAudioSoundEngine::preload(const std::string& file) {
  if (open_) handleFor(file);
}

void WebAudioSoundEngine::preloadFolder(const std::string& dir) {
  if (!open_) return;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    logWarning("web audio: cannot list %s to preload its sounds", dir.c_str());
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (isSoundFile(e->d_name)) names.emplace_back(e->d_name);
  }
  closedir(d);
  // readdir gives no fixed order; sorting makes files load and receive handles in the same order
  // on every run. Bare names are passed on without dir, so a play call must use the same bare name
  // to find the cached handle.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) handleFor(n);
}

void WebAudioSoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
  if (!open_) return;
  int handle = handleFor(file);
  if (handle != 0) picname_audio_music(handle, loop ? 1 : 0);
}

void WebAudioSoundEngine::stopBackgroundMusic() {
  if (open_) picname_audio_music_op(kStop);
}

void WebAudioSoundEngine::pauseBackgroundMusic() {
  if (open_) picname_audio_music_op(kPause);
}

void WebAudioSoundEngine::resumeBackgroundMusic() {
  if (open_) picname_audio_music_op(kResume);
}

unsigned WebAudioSoundEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                         float gain) {
  if (!open_) return 0;
  int handle = handleFor(file);
  if (handle == 0) return 0;
  unsigned id = nextId_++;
  // 0 is the return value for nothing played, so the counter skips it when it wraps around.
  if (nextId_ == 0) nextId_ = 1;
  picname_audio_effect(id, handle, loop ? 1 : 0, pitch, pan, gain);
  return id;
}

void WebAudioSoundEngine::pauseAllEffects() {
  if (open_) picname_audio_effects_op(kPause);
}

void WebAudioSoundEngine::resumeAllEffects() {
  if (open_) picname_audio_effects_op(kResume);
}

// This also discards effects still waiting for their sound to decode, so they do not start later.
void WebAudioSoundEngine::stopAllEffects() {
  if (open_) picname_audio_effects_op(kStop);
}

}  // namespace engine
