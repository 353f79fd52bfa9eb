// WebPlatform: the page's canvas, its WebGL 1 context (through emscripten's HTML5 API) and the
// animation-frame loop. Pointer positions arrive in CSS pixels relative to the canvas and become
// drawing-buffer pixels, the view's unit; the canvas follows the window, so the director's frame
// size follows the drawing buffer.
#include "engine/platform/web/web_platform.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/director/app_lifecycle.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/input/event_dispatcher.h"
#include "engine/platform/web/local_storage_backend.h"
#include "engine/render/gl/gles2_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/store/settings_store.h"

namespace {

// clang-format off
EM_JS(double, picname_window_width, (), { return window.innerWidth || 0; });
EM_JS(double, picname_window_height, (), { return window.innerHeight || 0; });
// clang-format on

// The parts of the window the phone's notch and home bar cover (CSS pixels; the page asks for
// them with viewport-fit=cover): a hidden probe padded by the safe-area insets, read back.
// clang-format off
EM_JS(void, picname_safe_area, (double* out), {
  var probe = Module.picnameSafeAreaProbe;
  if (!probe && document.body) {
    probe = document.createElement('div');
    probe.setAttribute('aria-hidden', 'true');
    probe.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
        'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
        'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
    document.body.appendChild(probe);
    Module.picnameSafeAreaProbe = probe;
  }
  var s = probe ? getComputedStyle(probe) : null;
  var edges = s ? [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft] : [];
  for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = parseFloat(edges[i]) || 0;
});
// clang-format on

// Left and top of the canvas in client (CSS) pixels.
// clang-format off
EM_JS(void, picname_canvas_origin, (const char* selector, double* left, double* top), {
  var c = document.querySelector(UTF8ToString(selector));
  var r = c ? c.getBoundingClientRect() : { left: 0, top: 0 };
  HEAPF64[left >> 3] = r.left;
  HEAPF64[top >> 3] = r.top;
});
// clang-format on

// The canvas's pointer: a hand over what takes a click, the arrow elsewhere.
// clang-format off
EM_JS(void, picname_canvas_cursor, (const char* selector, int hand), {
  var c = document.querySelector(UTF8ToString(selector));
  if (c) c.style.cursor = hand ? 'pointer' : 'default';
});
// clang-format on

// Tells the page the first frame is on the canvas (it hides its loading note and times the load).
// clang-format off
EM_JS(void, picname_signal_first_frame, (), {
  if (typeof Module.onPicnameFirstFrame === 'function') Module.onPicnameFirstFrame();
});
// clang-format on

// Puts a step of the launch on the page's performance timeline (performance.measure NAME, from
// start to now; both in performance.now()'s milliseconds), where a profile or a bench reads it.
// clang-format off
EM_JS(void, picname_measure_step, (const char* name, double start), {
  if (typeof performance !== 'undefined' && performance.measure) {
    try { performance.measure(UTF8ToString(name), { start: start, end: performance.now() }); } catch (e) {}
  }
});
// clang-format on

// Whether the page is still bringing asset files after the first frame (its later_files.js);
// 0 on a page that preloads every file.
// clang-format off
EM_JS(int, picname_files_coming, (), {
  var f = Module.picnameLaterFiles;
  return f && !f.done ? 1 : 0;
});
// clang-format on

// Tells the page the player's input waits for those files (it shows how far they are).
// clang-format off
EM_JS(void, picname_signal_waiting, (), {
  if (typeof Module.onPicnameWaiting === 'function') Module.onPicnameWaiting();
});
// clang-format on

}  // namespace

namespace engine {

struct WebPlatform::State {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  GLES2Renderer renderer;
  bool rendererReady = false;
  bool contextLost = false;
  double cssW = 0, cssH = 0;     // canvas size in CSS pixels
  int bufferW = 0, bufferH = 0;  // drawing-buffer pixels
  bool mouseDown = false;
  bool mouseIn = false;  // the pointer is over the canvas, at mouseAt (drawing-buffer pixels)
  Vec2 mouseAt;
  int handShown = -1;           // the cursor last set: 1 hand, 0 arrow, -1 none yet
  std::map<long, int> touches;  // browser touch identifier -> engine touch id (the mouse is 0)
  bool pinching = false;        // two fingers came down; the browser's until all are up
  std::set<int> hostKeys;       // key codes down that the host took
  int nextTouch = 1;
  double lastFrameMs = -1;
  bool firstFrameSignalled = false;
  // While the page brings the later asset files, the game's input is held here (the host's own
  // controls still answer) and goes to the game once they are in: a tap that leaves the title
  // screen never reaches a screen whose files are missing.
  struct HeldInput {
    bool isKey;
    TouchPhase phase;
    int id;
    Vec2 at;
    KeyCode key;
    bool down;
  };
  bool filesComing = false;
  std::vector<HeldInput> held;
  bool waitNoted = false;
  AppLifecycle lifecycle{"web"};
};

// The HTML5 API's C callbacks; each finds the platform through its user data.
struct WebPlatform::Callbacks {
  static WebPlatform* self(void* user) { return static_cast<WebPlatform*>(user); }

  static void frame(void* user) { self(user)->frame(); }

  // A press on a letterbox bar reaches nothing.
  static bool onFrame(float x, float y) {
    View* view = Director::getInstance()->getView();
    return view == nullptr || view->isInViewport(Vec2(x, y));
  }

  static EM_BOOL resize(int, const EmscriptenUiEvent*, void* user) {
    self(user)->fitCanvas();
    return EM_FALSE;
  }

  static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebPlatform* p = self(user);
    State& s = *p->state_;
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    double left = 0, top = 0;
    picname_canvas_origin(p->options_.canvas.c_str(), &left, &top);
    float x = 0, y = 0;
    p->toView(e->clientX - left, e->clientY - top, x, y);
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (s.mouseDown || !onFrame(x, y) || p->hostTouch(x, y)) return EM_TRUE;
        s.mouseDown = true;
        p->toGame(TouchPhase::Began, 0, Vec2(x, y));
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEMOVE:
        s.mouseIn = x >= 0 && y >= 0 && x < s.bufferW && y < s.bufferH;
        s.mouseAt = Vec2(x, y);
        if (!s.mouseDown) return EM_FALSE;
        p->toGame(TouchPhase::Moved, 0, Vec2(x, y));
        return EM_FALSE;
      case EMSCRIPTEN_EVENT_MOUSEUP:
        if (!s.mouseDown) return EM_FALSE;
        s.mouseDown = false;
        p->toGame(TouchPhase::Ended, 0, Vec2(x, y));
        return EM_FALSE;
      default:
        return EM_FALSE;
    }
  }

  static EM_BOOL mouseLeave(int, const EmscriptenMouseEvent*, void* user) {
    self(user)->state_->mouseIn = false;
    return EM_FALSE;
  }

  // A wheel notch is 100 pixels of the browser's delta (or 3 lines); a touchpad's small deltas
  // are fractions of one. Ctrl with the wheel is the browser's zoom.
  static EM_BOOL wheel(int, const EmscriptenWheelEvent* e, void* user) {
    WebPlatform* p = self(user);
    if (e->mouse.ctrlKey || e->mouse.metaKey) return EM_FALSE;
    double notches = e->deltaY / 100.0;
    if (e->deltaMode == DOM_DELTA_LINE) notches = e->deltaY / 3.0;
    if (e->deltaMode == DOM_DELTA_PAGE) notches = e->deltaY * 3.0;
    double left = 0, top = 0;
    picname_canvas_origin(p->options_.canvas.c_str(), &left, &top);
    float x = 0, y = 0;
    p->toView(e->mouse.clientX - left, e->mouse.clientY - top, x, y);
    if (notches != 0 && onFrame(x, y)) p->toGameScroll(Vec2(x, y), static_cast<float>(notches));
    // Handled: the page itself does not scroll.
    return EM_TRUE;
  }

  static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebPlatform* p = self(user);
    State& s = *p->state_;
    // Two fingers or more are the browser's (the page lets them zoom and pan): the game's touches
    // end there, and it gets none until every finger is up.
    int down = 0;
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      const bool lifted = t.isChanged && (type == EMSCRIPTEN_EVENT_TOUCHEND ||
                                          type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
      if (!lifted) ++down;
    }
    if (down >= 2 || s.pinching) {
      s.pinching = down > 0;
      for (const auto& [identifier, id] : s.touches) {
        p->toGame(TouchPhase::Cancelled, id, Vec2());
      }
      s.touches.clear();
      return EM_FALSE;
    }
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      float x = 0, y = 0;
      p->toView(t.targetX, t.targetY, x, y);
      auto it = s.touches.find(t.identifier);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (it != s.touches.end() || !onFrame(x, y) || p->hostTouch(x, y)) continue;
        int id = s.nextTouch++;
        s.touches[t.identifier] = id;
        p->toGame(TouchPhase::Began, id, Vec2(x, y));
      } else if (it != s.touches.end()) {
        TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHMOVE  ? TouchPhase::Moved
                           : type == EMSCRIPTEN_EVENT_TOUCHEND ? TouchPhase::Ended
                                                               : TouchPhase::Cancelled;
        p->toGame(phase, it->second, Vec2(x, y));
        if (phase != TouchPhase::Moved) s.touches.erase(it);
      }
    }
    // Handled here: the browser must neither scroll nor send the emulated mouse events.
    return EM_TRUE;
  }

  static EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void* user) {
    WebPlatform* p = self(user);
    KeyCode code = KeyCode::KEY_NONE;
    const bool ctrl = e->ctrlKey || e->metaKey;
    // Ctrl+M is the host's (the sound toggle), not the browser's.
    if (ctrl && !e->altKey && (std::strcmp(e->key, "m") == 0 || std::strcmp(e->key, "M") == 0)) {
      if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat && p->options_.onKeyDown) {
        p->options_.onKeyDown(KeyCode::KEY_M, true);
      }
      return EM_TRUE;
    }
    if (std::strcmp(e->key, "Escape") == 0) {
      code = KeyCode::KEY_BACK;
    } else if (std::strcmp(e->key, "Enter") == 0) {
      code = KeyCode::KEY_ENTER;
    } else if (std::strcmp(e->key, " ") == 0) {
      code = KeyCode::KEY_SPACE;
    } else if (std::strcmp(e->key, "Backspace") == 0) {
      code = KeyCode::KEY_BACKSPACE;
    } else if (e->key[0] != '\0' && e->key[1] == '\0' && !e->ctrlKey && !e->metaKey && !e->altKey) {
      char c = e->key[0];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      code = c >= '0' && c <= '9' ? keyCodeForDigit(c) : keyCodeForLetter(c);
    }
    if (code == KeyCode::KEY_NONE) return EM_FALSE;
    if (!e->repeat) {
      const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
      // The host may take a key for itself; its release is the host's too.
      if (down && p->options_.onKeyDown && p->options_.onKeyDown(code, false)) {
        p->state_->hostKeys.insert(static_cast<int>(code));
        return EM_TRUE;
      }
      if (!down && p->state_->hostKeys.erase(static_cast<int>(code)) > 0) return EM_TRUE;
      p->toGame(code, down);
    }
    return EM_TRUE;
  }

  static EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    if (e->hidden) {
      self(user)->enterBackground();
    } else {
      self(user)->enterForeground();
    }
    return EM_FALSE;
  }

  static EM_BOOL contextLost(int, const void*, void* user) {
    self(user)->state_->contextLost = true;
    logWarning("web: the WebGL context was lost; drawing pauses until the browser restores it");
    // Handled: the browser may then restore the context.
    return EM_TRUE;
  }

  static EM_BOOL contextRestored(int, const void*, void* user) {
    State& s = *self(user)->state_;
    emscripten_webgl_make_context_current(s.context);
    // Every GL object died with the old context: build the renderer's again; textures upload anew
    // on their next use.
    s.renderer.shutdown();
    // Deleting the dead objects leaves errors behind; the renderer's set-up must not see them.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
    s.rendererReady = s.renderer.init();
    s.contextLost = false;
    if (s.rendererReady) {
      log("web: the WebGL context was restored");
    } else {
      logError("web: the WebGL context was restored, but the renderer cannot run on it");
    }
    return EM_TRUE;
  }
};

WebPlatform::WebPlatform(WebOptions options)
    : options_(std::move(options)), state_(std::make_unique<State>()) {}

WebPlatform::~WebPlatform() {
  if (SoundEngine::getInstance() == &sound_) SoundEngine::setInstance(nullptr);
  if (Director::getInstance()->getRenderer() == &state_->renderer) {
    Director::getInstance()->setRenderer(nullptr);
  }
  state_.reset();
}

void WebPlatform::toGame(TouchPhase phase, int id, const Vec2& at) {
  State& s = *state_;
  if (s.filesComing) {
    hold();
    // A drag while waiting keeps only where it has got to.
    if (phase == TouchPhase::Moved && !s.held.empty() && !s.held.back().isKey &&
        s.held.back().phase == TouchPhase::Moved && s.held.back().id == id) {
      s.held.back().at = at;
    } else {
      s.held.push_back({false, phase, id, at, KeyCode::KEY_NONE, false});
    }
    return;
  }
  Director::getInstance()->getEventDispatcher()->queueTouch(phase, id, at);
}

void WebPlatform::toGame(KeyCode key, bool down) {
  State& s = *state_;
  if (s.filesComing) {
    hold();
    s.held.push_back({true, TouchPhase::Began, 0, Vec2(), key, down});
    return;
  }
  Director::getInstance()->getEventDispatcher()->queueKey(key, down);
}

void WebPlatform::toGameScroll(const Vec2& at, float notches) {
  // While the later files come, a scroll is of no use to the title screen that waits.
  if (state_->filesComing) return;
  Director::getInstance()->getEventDispatcher()->queueScroll(at, notches);
}

void WebPlatform::showPointer() {
  State& s = *state_;
  const bool hand = s.mouseIn && Callbacks::onFrame(s.mouseAt.x, s.mouseAt.y) &&
                    ((options_.hostControlAt && options_.hostControlAt(s.mouseAt)) ||
                     Director::getInstance()->getEventDispatcher()->takesTapAt(s.mouseAt));
  if (static_cast<int>(hand) == s.handShown) return;
  s.handShown = hand ? 1 : 0;
  picname_canvas_cursor(options_.canvas.c_str(), hand ? 1 : 0);
}

void WebPlatform::hold() {
  State& s = *state_;
  if (s.waitNoted) return;
  s.waitNoted = true;
  log("web: input waits until the game's files are in");
  picname_signal_waiting();
}

void WebPlatform::filesArrived() {
  State& s = *state_;
  s.filesComing = false;
  sound_.filesArrived(options_.assetsDir);
  if (s.held.empty()) return;
  log("web: the game's files are in; %d held input events go on", static_cast<int>(s.held.size()));
  EventDispatcher* input = Director::getInstance()->getEventDispatcher();
  for (const State::HeldInput& h : s.held) {
    if (h.isKey) {
      input->queueKey(h.key, h.down);
    } else {
      input->queueTouch(h.phase, h.id, h.at);
    }
  }
  s.held.clear();
}

bool WebPlatform::hostTouch(float x, float y) {
  return options_.onTouchDown && options_.onTouchDown(Vec2(x, y));
}

void WebPlatform::toView(double cssX, double cssY, float& x, float& y) const {
  const State& s = *state_;
  double sx = s.cssW > 0 ? s.bufferW / s.cssW : 1.0;
  double sy = s.cssH > 0 ? s.bufferH / s.cssH : 1.0;
  x = static_cast<float>(cssX * sx);
  y = static_cast<float>(cssY * sy);
}

void WebPlatform::fitCanvas() {
  State& s = *state_;
  double winW = picname_window_width(), winH = picname_window_height();
  if (winW <= 0 || winH <= 0) return;
  // The canvas fills the window; the view letterboxes the game's frame inside it.
  double cssH = std::floor(winH);
  double cssW = std::floor(winW);
  double ratio = emscripten_get_device_pixel_ratio();
  if (!(ratio > 0)) ratio = 1;
  int bufferW = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  int bufferH = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  const char* canvas = options_.canvas.c_str();
  if (cssW != s.cssW || cssH != s.cssH) emscripten_set_element_css_size(canvas, cssW, cssH);
  if (s.bufferW == 0) {
    // The page may have sized the drawing buffer already (index.html does, before it makes the
    // context): setting the same size again would remake it for nothing.
    int w = 0, h = 0;
    if (emscripten_get_canvas_element_size(canvas, &w, &h) == EMSCRIPTEN_RESULT_SUCCESS &&
        w == bufferW && h == bufferH) {
      s.bufferW = w;
      s.bufferH = h;
    }
  }
  if (bufferW != s.bufferW || bufferH != s.bufferH) {
    // A new drawing buffer starts blank.
    emscripten_set_canvas_element_size(canvas, bufferW, bufferH);
    s.renderer.requestRepaint();
  }
  s.cssW = cssW;
  s.cssH = cssH;
  s.bufferW = bufferW;
  s.bufferH = bufferH;
  Size frame(static_cast<float>(bufferW), static_cast<float>(bufferH));
  View::setDefaultFrameSize(frame);
  // The view re-applies its design resolution, so the running screen fits from the next frame.
  View* view = Director::getInstance()->getView();
  if (view != nullptr && !(view->getFrameSize() == frame)) view->setFrameSize(frame);
  if (view != nullptr) {
    // The tall layout keeps its controls clear of the notch and the home bar.
    double css[4] = {0, 0, 0, 0};
    picname_safe_area(css);
    EdgeInsets insets;
    insets.top = static_cast<float>(css[0] * ratio);
    insets.right = static_cast<float>(css[1] * ratio);
    insets.bottom = static_cast<float>(css[2] * ratio);
    insets.left = static_cast<float>(css[3] * ratio);
    view->setSafeAreaInsets(insets);
  }
}

bool WebPlatform::createContext() {
  State& s = *state_;
  GLContextAttrs want = View::getGLContextAttrs();
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 1;
  attrs.minorVersion = 0;
  // The page shows the canvas opaque; the game draws every pixel of each frame it presents (or,
  // with partial redraw, every pixel that differs from the last one). Keep these in step with
  // picnameMakeContext in host/web/index.html, whose context the game takes when there is one.
  attrs.alpha = EM_FALSE;
  attrs.depth = want.depthBits > 0;
  attrs.stencil = want.stencilBits > 0;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_TRUE;
  // Partial redraw draws over the last frame's pixels, so they must stay in the buffer.
  attrs.preserveDrawingBuffer = options_.partialRedraw ? EM_TRUE : EM_FALSE;
  // The renderer needs no WebGL extension. Turning on every one the browser offers (emscripten's
  // default) costs a round trip each: about 24 ms before the first frame in Chromium with
  // SwiftShader.
  attrs.enableExtensionsByDefault = EM_FALSE;
  s.context = emscripten_webgl_create_context(options_.canvas.c_str(), &attrs);
  if (s.context <= 0) {
    logError("web: cannot create a WebGL 1 context on %s (error %d)", options_.canvas.c_str(),
             static_cast<int>(s.context));
    s.context = 0;
    return false;
  }
  emscripten_webgl_make_context_current(s.context);
  return true;
}

bool WebPlatform::open() {
  State& s = *state_;
  FileUtils::getInstance()->setAssetRoot(options_.assetsDir);
  if (options_.storeKey.empty()) {
    const AppConfig config = s.lifecycle.config();
    const std::string& file = config.settingsFile;
    options_.storeKey = config.name + "." + file.substr(0, file.rfind('.'));
  }
  SettingsStore::getInstance()->open(std::make_unique<LocalStorageBackend>(options_.storeKey));

  if (AppLifecycle::hasApplication()) s.lifecycle.prepare();
  fitCanvas();
  if (!createContext()) return false;
  // The browser compiles the shaders in its GPU process while the game launches (setting up the
  // title); launch() reads the outcome.
  s.renderer.startInit();

  s.filesComing = picname_files_coming() != 0;
  if (sound_.open()) {
    SoundEngine::setInstance(&sound_);
    sound_.setFilesComing(s.filesComing);
    sound_.preloadFolder(options_.assetsDir);
  }
  return true;
}

bool WebPlatform::launch() {
  if (state_->lifecycle.isLaunched()) return true;
  if (!AppLifecycle::hasApplication()) {
    logError("web: no application object registered; nothing to run");
    return false;
  }
  State& s = *state_;
  // Images are read only to their headers when a screen is set up and decoded when first
  // uploaded, each straight into its texture: what a screen holds outside the frame at first is
  // decoded only when it comes into view, and no page is composed in memory first.
  Director::getInstance()->getTextureCache()->setPaintedPages(true);
  // The launch's steps on the page's timeline: the game's launch (the title set up, its images
  // read to their headers), the renderer's set-up (the shaders' outcome), the first frame (its
  // images decoded and uploaded).
  double start = emscripten_get_now();
  s.lifecycle.launch(View::getDefaultFrameSize(), AppLifecycle::ViewMaker::Game);
  picname_measure_step("picname-launch", start);
  start = emscripten_get_now();
  s.rendererReady = s.renderer.init();
  picname_measure_step("picname-renderer-init", start);
  if (!s.rendererReady) {
    logError("web: the renderer cannot run on this WebGL context");
    return false;
  }
  log("web: %s", s.renderer.glDescription().c_str());
  s.renderer.setSkipUnchangedFrames(options_.skipUnchangedFrames);
  if (options_.partialRedraw) {
    // The page's own context may come with other attributes than ours.
    EmscriptenWebGLContextAttributes got;
    const bool preserved =
        emscripten_webgl_get_context_attributes(s.context, &got) == EMSCRIPTEN_RESULT_SUCCESS &&
        got.preserveDrawingBuffer;
    s.renderer.setPartialRedraw(preserved);
  }
  Director::getInstance()->setRenderer(&s.renderer);
  fitCanvas();

  const char* canvas = options_.canvas.c_str();
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_resize_callback(window, this, EM_FALSE, &Callbacks::resize);
  emscripten_set_mousedown_callback(canvas, this, EM_FALSE, &Callbacks::mouse);
  emscripten_set_wheel_callback(canvas, this, EM_FALSE, &Callbacks::wheel);
  emscripten_set_mouseleave_callback(canvas, this, EM_FALSE, &Callbacks::mouseLeave);
  // Moves and the release are heard on the window, so a drag that leaves the canvas still ends.
  emscripten_set_mousemove_callback(window, this, EM_FALSE, &Callbacks::mouse);
  emscripten_set_mouseup_callback(window, this, EM_FALSE, &Callbacks::mouse);
  emscripten_set_touchstart_callback(canvas, this, EM_FALSE, &Callbacks::touch);
  emscripten_set_touchmove_callback(canvas, this, EM_FALSE, &Callbacks::touch);
  emscripten_set_touchend_callback(canvas, this, EM_FALSE, &Callbacks::touch);
  emscripten_set_touchcancel_callback(canvas, this, EM_FALSE, &Callbacks::touch);
  emscripten_set_keydown_callback(window, this, EM_FALSE, &Callbacks::key);
  emscripten_set_keyup_callback(window, this, EM_FALSE, &Callbacks::key);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, &Callbacks::visibility);
  emscripten_set_webglcontextlost_callback(canvas, this, EM_FALSE, &Callbacks::contextLost);
  emscripten_set_webglcontextrestored_callback(canvas, this, EM_FALSE, &Callbacks::contextRestored);

  EmscriptenVisibilityChangeEvent vis;
  if (emscripten_get_visibility_status(&vis) == EMSCRIPTEN_RESULT_SUCCESS && vis.hidden) {
    enterBackground();
  }
  // 0 frames per second: the browser's animation frames pace the loop.
  emscripten_set_main_loop_arg(&Callbacks::frame, this, 0, EM_FALSE);
  // The first frame is drawn now rather than at the next animation frame: the browser shows it
  // with its next composite, up to a frame sooner.
  start = emscripten_get_now();
  frame();
  picname_measure_step("picname-first-draw", start);
  return true;
}

bool WebPlatform::canDraw() const { return state_->rendererReady; }

void WebPlatform::frame() {
  State& s = *state_;
  double now = emscripten_get_now();
  Director* director = Director::getInstance();
  if (s.lastFrameMs >= 0) {
    // Screens faster than the animation interval (120 Hz and up) skip frames to keep its pace.
    double interval = director->getAnimationInterval() * 1000.0;
    if (interval > 0 && now - s.lastFrameMs < interval - 2.0) return;
  }
  double dt = s.lastFrameMs < 0 ? director->getAnimationInterval() : (now - s.lastFrameMs) / 1000.0;
  s.lastFrameMs = now;
  if (s.filesComing && picname_files_coming() == 0) filesArrived();
  if (background_ || s.contextLost || !s.rendererReady) return;
  // A long stall (a debugger, a busy tab) must not jump the game ahead.
  dt = std::min(std::max(dt, 0.0), 0.25);
  emscripten_webgl_make_context_current(s.context);
  director->mainLoop(static_cast<float>(dt));
  showPointer();
  if (!s.firstFrameSignalled) {
    s.firstFrameSignalled = true;
    picname_signal_first_frame();
  }
}

void WebPlatform::enterBackground() {
  if (background_) return;
  background_ = true;
  // A touch the page never sees end must not stay claimed.
  state_->mouseDown = false;
  state_->touches.clear();
  state_->held.clear();
  Director::getInstance()->getEventDispatcher()->cancelAllTouches();
  state_->lifecycle.enterBackground();
}

void WebPlatform::enterForeground() {
  if (!background_) return;
  background_ = false;
  state_->lastFrameMs = -1;
  // The browser may have let go of a hidden page's picture.
  state_->renderer.requestRepaint();
  state_->lifecycle.enterForeground();
}

}  // namespace engine
