// DesktopPlatform: the SDL2 window, its GL context and the frame loop. Window pixels become
// engine touches and keys; minimising or hiding the window sends the application to the
// background; the director's frame size follows the window's drawable size.
#include "engine/platform/desktop/desktop_platform.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/audio/muting_sound_engine.h"
#include "engine/audio/sdl_mixer/sdl_mixer_sound_engine.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/string_format.h"
#include "engine/director/app_lifecycle.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/input/event_dispatcher.h"
#include "engine/platform/desktop/gl_driver_warm_up.h"
#include "engine/render/gl/gles2_renderer.h"
#include "engine/render/gl/png_writer.h"
#include "engine/render/texture_cache.h"
#include "engine/store/settings_store.h"
#include "engine/store/small_file.h"

namespace engine {

namespace {

// Decoded pixels read ahead and not yet uploaded, at most (see TextureCache::setReadAhead). The
// uploads ahead take them a frame at a time, so little needs to wait; what waits adds to the
// memory of a fade, which holds both screens' textures.
constexpr size_t kReadAheadBytes = 1u << 20;
// Pixels of the incoming screen's textures made and put up a frame before it shows (see
// Renderer::setUploadAheadBudget): on a software GL about 1.5 ms a frame.
constexpr size_t kUploadAheadPixels = 512u << 10;

// The GL driver loads on a thread while SDL starts (see GLDriverWarmUp). One per process, never
// destroyed: the window app leaves by _Exit with the thread perhaps still closing its connection,
// and a lost display leaves by exit() from inside Xlib, where joining it could wait forever.
GLDriverWarmUp& glDriverWarmUp() {
  static GLDriverWarmUp* warmUp = new GLDriverWarmUp;
  return *warmUp;
}

// mkdir -p for the settings file's directory.
void makeDirectories(const std::string& dir) {
  std::string path;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!path.empty() && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        logWarning("desktop: cannot create directory %s", path.c_str());
        return;
      }
    }
    if (i < dir.size()) path += dir[i];
  }
}

std::string parentDirectory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A portrait 3:4 window 85 % of the desktop's height, or 540 x 720 when that is unknown.
void defaultWindowSize(int& w, int& h) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) {
    h = std::max(320, static_cast<int>(mode.h * 0.85));
    w = h * 3 / 4;
    return;
  }
  w = 540;
  h = 720;
}

KeyCode keyFor(SDL_Keycode sym) {
  if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) return KeyCode::KEY_BACK;
  if (sym >= SDLK_a && sym <= SDLK_z)
    return keyCodeForLetter(static_cast<char>('A' + (sym - SDLK_a)));
  if (sym == SDLK_SPACE) return KeyCode::KEY_SPACE;
  if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return KeyCode::KEY_ENTER;
  if (sym == SDLK_BACKSPACE) return KeyCode::KEY_BACKSPACE;
  if (sym >= SDLK_0 && sym <= SDLK_9)
    return keyCodeForDigit(static_cast<char>('0' + (sym - SDLK_0)));
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    return keyCodeForDigit(static_cast<char>('1' + (sym - SDLK_KP_1)));
  }
  if (sym == SDLK_KP_0) return KeyCode::KEY_0;
  return KeyCode::KEY_NONE;
}

// SIGTERM, SIGINT and SIGHUP end the game as closing the window does. The handler only notes the
// signal; the loop (and each step on the way to it) sees the note and quits, saving. A game that
// does not get there within a second is stuck in a call that does not return (a display that
// stops answering while the window opens): the alarm then ends the process, with nothing to save
// on that way.
volatile sig_atomic_t gQuitSignal = 0;

void onAlarm(int) {
  static const char kLine[] = "picname: ended by a signal; it could not stop in time\n";
  ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  (void)ignored;
  _exit(128 + gQuitSignal);
}

void onQuitSignal(int signo) {
  if (gQuitSignal != 0) return;
  gQuitSignal = signo;
  alarm(1);
}

// A lost display connection ends the process through exit() from inside the display library;
// what the game holds is saved on that way out too.
bool gSaveAtExit = false;

void saveAtExit() {
  if (!gSaveAtExit) return;
  gSaveAtExit = false;
  logWarning("desktop: the display connection was lost; the game ends");
  if (!SettingsStore::getInstance()->flushBeforeExit()) _exit(1);
}

// "x y width height" of the window when the app last quit. A file that is not a regular one
// (a FIFO, a folder, a device), cannot be read or does not hold a size is ignored with one line:
// the window then opens centred. False when the file is no regular file to replace later.
bool readGeometry(const std::string& path, int& x, int& y, int& w, int& h) {
  removeSmallFileLeftovers(path);
  std::string text, why;
  const SmallFileRead got = readSmallFile(path, 256, text, why);
  if (got == SmallFileRead::Missing) return true;  // first start
  if (got == SmallFileRead::NotRegular || got == SmallFileRead::Failed) {
    logWarning(
        "desktop: %s is not a window size (%s); the window opens at its default and its "
        "size is not kept there",
        path.c_str(), why.c_str());
    return false;
  }
  int fx = 0, fy = 0, fw = 0, fh = 0;
  const bool ok =
      got == SmallFileRead::Ok && std::sscanf(text.c_str(), "%d %d %d %d", &fx, &fy, &fw, &fh) == 4;
  if (!ok || fw < 64 || fh < 64 || fw > 16384 || fh > 16384) {
    logWarning("desktop: %s is not a window size; the window opens at its default", path.c_str());
    return true;
  }
  w = fw;
  h = fh;
  // Only a place that still shows some of the window on a display.
  int display = 0;
  bool placed = false;
  for (int d = 0; d < SDL_GetNumVideoDisplays() && !placed; ++d) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(d, &b) != 0) continue;
    if (fx < b.x + b.w - 32 && fx + fw > b.x + 32 && fy < b.y + b.h - 32 && fy + 32 > b.y) {
      display = d;
      placed = true;
    }
  }
  // A size kept on a larger screen (or before the resolution went down) is scaled, keeping its
  // shape, to the usable part of the display it opens on, and the place moved to show all of it.
  SDL_Rect u;
  if (SDL_GetDisplayUsableBounds(display, &u) == 0 && u.w >= 64 && u.h >= 64 &&
      (w > u.w || h > u.h)) {
    const double scale = std::min(static_cast<double>(u.w) / w, static_cast<double>(u.h) / h);
    w = std::max(64, static_cast<int>(w * scale));
    h = std::max(64, static_cast<int>(h * scale));
    logWarning("desktop: the kept window size %dx%d exceeds the screen; opening at %dx%d", fw, fh,
               w, h);
    if (placed) {
      fx = std::max(u.x, std::min(fx, u.x + u.w - w));
      fy = std::max(u.y, std::min(fy, u.y + u.h - h));
    }
  }
  if (placed) {
    x = fx;
    y = fy;
  }
  return true;
}

// Replaces the file (a link there is replaced, never written through), unless it already holds
// this geometry: the usual quit then costs no synced write (which a busy disk can make take
// a tenth of a second) between the last frame and the process's end.
void writeGeometry(const std::string& path, int x, int y, int w, int h) {
  const std::string text = stringFormat("%d %d %d %d\n", x, y, w, h);
  std::string kept, why;
  if (readSmallFile(path, 256, kept, why) == SmallFileRead::Ok && kept == text) return;
  if (!replaceSmallFile(path, text, why))
    logWarning("desktop: cannot keep the window size in %s (%s)", path.c_str(), why.c_str());
}

// The window's icon from an image among the assets (a missing or bad one is logged and skipped).
void setWindowIcon(SDL_Window* window, const std::string& asset) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const std::string path = FileUtils::getInstance()->fullPathForFilename(asset);
  if (!readPngFile(path, w, h, rgba)) {
    logWarning("desktop: window icon %s not read", path.c_str());
    return;
  }
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) {
    logWarning("desktop: window icon %s not usable (%s)", path.c_str(), SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

void setContextAttributes(const GLContextAttrs& a, bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  }
}

}  // namespace

// One run of the window: what it opened, the state its events change, and the loop. Each SDL
// event kind has one translate function that turns it into what the engine (or the host) takes;
// set-up, one frame and the teardown are functions of their own.
struct DesktopPlatform::State {
  explicit State(const DesktopOptions& o) : options(o) {}

  const DesktopOptions& options;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLES2Renderer renderer;
  SdlMixerSoundEngine sound;
  AppLifecycle lifecycle{"desktop"};
  Director* director = nullptr;
  TextureCache* textures = nullptr;
  EventDispatcher* input = nullptr;
  bool background = false;
  bool mouseDown = false;
  bool mouseIn = false;  // the pointer is over the window, at mouseAt (view pixels)
  Vec2 mouseAt;
  SDL_Cursor* handCursor = nullptr;
  SDL_Cursor* arrowCursor = nullptr;
  bool handShown = false;
  std::map<SDL_FingerID, int> fingers;  // SDL finger -> engine touch id (the mouse is 0)
  std::set<SDL_Keycode> hostKeys;       // keys down that the host took
  int nextFinger = 1;
  int drawW = 0, drawH = 0;  // the drawable's pixels, the view's unit
  // The windowed geometry, kept for the next start in geometryFile (empty = not kept).
  std::string geometryFile;
  int keptX = 0, keptY = 0, keptW = 0, keptH = 0;
  // Frame timing.
  bool running = true;
  long frames = 0;
  Uint64 freq = 0, last = 0;
  std::vector<uint8_t> shot;

  // Set-up, in order.
  void chooseGeometry(const std::string& storePath, int& x, int& y, int& w, int& h);
  bool createWindow(const std::string& title, int x, int y, int w, int h);
  bool startRenderer();
  void startSound();
  void launch();
  // The loop and one frame of it.
  void loop();
  void frame();
  int close();

  // Event translation.
  void translate(const SDL_Event& e);
  void onWindowEvent(const SDL_WindowEvent& e);
  void onMouseButton(const SDL_MouseButtonEvent& e);
  void onMouseMotion(const SDL_MouseMotionEvent& e);
  void onMouseWheel(const SDL_MouseWheelEvent& e);
  void onFinger(const SDL_TouchFingerEvent& e);
  void onKey(const SDL_KeyboardEvent& e);

  // What the translations share.
  void applyDrawableSize();
  void noteGeometry();
  Vec2 toView(float x, float y) const;
  bool onFrame(const Vec2& p) const;
  bool hostTouch(const Vec2& p) const;
  void enterBackground();
  void enterForeground();
  void toggleFullscreen();
  // The hand over what takes a click, the arrow elsewhere.
  void showPointer();
};

// --size wins; else the size and place the window had when the app last quit; else 3:4.
void DesktopPlatform::State::chooseGeometry(const std::string& storePath, int& x, int& y, int& w,
                                            int& h) {
  w = options.width;
  h = options.height;
  x = SDL_WINDOWPOS_CENTERED;
  y = SDL_WINDOWPOS_CENTERED;
  if (options.keepGeometry) geometryFile = parentDirectory(storePath) + "/window.txt";
  // A place that is no regular file (said once, on reading) is left alone at quit too.
  if ((w <= 0 || h <= 0) && !geometryFile.empty() && !readGeometry(geometryFile, x, y, w, h))
    geometryFile.clear();
  if (w <= 0 || h <= 0) defaultWindowSize(w, h);
  // --size is held to the usable part of the screen, as a window manager would hold it (a
  // 16384 x 16384 window would take gigabytes for its buffers).
  SDL_Rect u;
  if (options.width > 0 && options.height > 0 && SDL_GetDisplayUsableBounds(0, &u) == 0 &&
      u.w >= 64 && u.h >= 64 && (w > u.w || h > u.h)) {
    const int askedW = w, askedH = h;
    w = std::min(w, u.w);
    h = std::min(h, u.h);
    logWarning(
        "desktop: --size %dx%d is larger than the screen's usable %dx%d; the window opens "
        "at %dx%d",
        askedW, askedH, u.w, u.h, w, h);
  }
}

// GL ES 2 first; a desktop GL 2.1 context runs the same shaders where ES is unavailable.
bool DesktopPlatform::State::createWindow(const std::string& title, int x, int y, int w, int h) {
  const GLContextAttrs attrs = View::getGLContextAttrs();
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  for (int attempt = 0; attempt < 2 && context == nullptr; ++attempt) {
    bool gles = attempt == 0;
    setContextAttributes(attrs, gles);
    window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    if (window == nullptr) {
      logError("desktop: cannot open a %dx%d window (%s)", w, h, SDL_GetError());
      continue;
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
      logError("desktop: no %s context (%s)", gles ? "GL ES 2" : "desktop GL 2.1", SDL_GetError());
      SDL_DestroyWindow(window);
      window = nullptr;
    }
  }
  if (context == nullptr) return false;
  SDL_GL_MakeCurrent(window, context);
  if (!options.icon.empty()) setWindowIcon(window, options.icon);
  keptW = w;
  keptH = h;
  SDL_GetWindowPosition(window, &keptX, &keptY);
  return true;
}

bool DesktopPlatform::State::startRenderer() {
  if (SDL_GL_SetSwapInterval(1) != 0)
    log("desktop: no vsync (%s); pacing frames by the clock", SDL_GetError());
  if (!renderer.init()) {
    logError("desktop: the renderer cannot run on this GL context");
    return false;
  }
  log("desktop: %s", renderer.glDescription().c_str());
  return true;
}

// The sound device opens after the first frame, on a thread of its own (a missing one costs
// SDL about 100 ms); music the game starts meanwhile begins once it is open.
void DesktopPlatform::State::startSound() {
  sound.deferOpen();
  if (options.soundFront != nullptr) {
    options.soundFront->setOutput(&sound);
    SoundEngine::setInstance(options.soundFront);
  } else {
    SoundEngine::setInstance(&sound);
  }
}

void DesktopPlatform::State::launch() {
  director = Director::getInstance();
  input = director->getEventDispatcher();
  // Images in memory only while they go up: atlas pages arrive image by image, and a screen
  // coming into view first frees the GPU copies of what the one before it alone drew.
  textures->setPaintedPages(true);
  renderer.setReleaseOnSceneChange(true);
  // A screen's pages decode on a thread while the fade before it runs, so the frame that shows
  // it only uploads; at most this much of them waits decoded.
  textures->setReadAhead(kReadAheadBytes);
  // And they go up over the fade's frames before the screen shows, a slice each frame.
  renderer.setUploadAheadBudget(kUploadAheadPixels);
  renderer.setSkipUnchangedFrames(options.skipUnchangedFrames);
  SDL_GL_GetDrawableSize(window, &drawW, &drawH);
  // The game makes its view of the window's size during launch; one is made for it otherwise.
  director->setRenderer(&renderer);
  lifecycle.launch(Size(drawW, drawH), AppLifecycle::ViewMaker::Game);
  applyDrawableSize();
}

void DesktopPlatform::State::loop() {
  freq = SDL_GetPerformanceFrequency();
  last = SDL_GetPerformanceCounter();
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
    if (quitSignalled()) {
      log("desktop: asked to quit by a signal");
      running = false;
    }
    if (!running) break;
    if (background) {
      // Nothing advances in the background; wait for the window to come back.
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();
      continue;
    }
    frame();
  }
}

void DesktopPlatform::State::frame() {
  Uint64 start = SDL_GetPerformanceCounter();
  double dt = static_cast<double>(start - last) / freq;
  last = start;
  // A long stall (a dragged window, a debugger) must not jump the game ahead.
  dt = std::min(dt, 0.25);
  sound.update();
  const bool lastFrame = options.frames > 0 && frames + 1 >= options.frames;
  // The last frame of a limited run is drawn: the screenshot reads it from the back buffer, and
  // the run ends on a swap.
  if (lastFrame) renderer.requestRepaint();
  // The read-ahead thread decodes between frames, not beside the frame's own work.
  textures->pauseReadAhead(true);
  director->mainLoop(static_cast<float>(dt));
  ++frames;
  // After the frame: the screen may have changed under a pointer that did not move.
  showPointer();
  textures->pauseReadAhead(false);
  if (options.onFrameWork) {
    options.onFrameWork(static_cast<double>(SDL_GetPerformanceCounter() - start) / freq);
  }

  if (lastFrame) {
    running = false;
    if (!options.screenshot.empty()) {
      // The back buffer still holds this frame until the swap.
      if (!GLES2Renderer::readPixels(drawW, drawH, shot) ||
          !writePngFile(options.screenshot, drawW, drawH, shot)) {
        logWarning("desktop: screenshot %s not written", options.screenshot.c_str());
      }
    }
  }
  // A frame left out keeps the picture on screen: no swap.
  if (renderer.lastFramePresented()) SDL_GL_SwapWindow(window);
  if (frames == 1) {
    textures->endPrefetch();
    glDriverWarmUp().release();
    // The first fade's blend state is readied now, after the first swap (nothing of start-up)
    // and in time this frame would wait out (nothing of any frame's work).
    renderer.warmUpFade();
    if (running) sound.openInBackground();
  }

  // Without vsync (or faster than the animation interval), wait out the rest of the frame.
  double interval = director->getAnimationInterval();
  double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
  if (running && interval > 0 && spent < interval - 0.001) {
    SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
  }
}

int DesktopPlatform::State::close() {
  // After a quit signal the save has its time; the display may not hold the game longer.
  if (quitSignalled()) alarm(3);
  // Tried even while failing writes wait out their retry spacing; a failure says what is lost
  // and makes the exit status 1.
  const int status = SettingsStore::getInstance()->flushBeforeExit() ? 0 : 1;
  gSaveAtExit = false;
  if (!geometryFile.empty()) {
    noteGeometry();
    writeGeometry(geometryFile, keptX, keptY, keptW, keptH);
  }
  director->setRenderer(nullptr);
  renderer.shutdown();
  if (SoundEngine::getInstance() == &sound ||
      (options.soundFront != nullptr && SoundEngine::getInstance() == options.soundFront)) {
    SoundEngine::setInstance(nullptr);
  }
  if (options.soundFront != nullptr) options.soundFront->setOutput(nullptr);
  // Silenced now; an open device closes with the process, since closing it here would wait for
  // SDL's audio threads (up to 100 ms) after the player asked to quit.
  sound.silenceForExit();
  if (options.endsProcess) return status;
  glDriverWarmUp().finish();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  } else {
    SDL_Quit();
  }
  return status;
}

void DesktopPlatform::State::translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      running = false;
      break;
    case SDL_WINDOWEVENT:
      onWindowEvent(e.window);
      break;
    case SDL_APP_DIDENTERBACKGROUND:
      enterBackground();
      break;
    case SDL_APP_WILLENTERFOREGROUND:
      enterForeground();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      onMouseButton(e.button);
      break;
    case SDL_MOUSEMOTION:
      onMouseMotion(e.motion);
      break;
    case SDL_MOUSEWHEEL:
      onMouseWheel(e.wheel);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      onFinger(e.tfinger);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      onKey(e.key);
      break;
    default:
      break;
  }
}

void DesktopPlatform::State::onWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      applyDrawableSize();
      noteGeometry();
      break;
    case SDL_WINDOWEVENT_MOVED:
      noteGeometry();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      mouseIn = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // The window system lost what the window showed.
      renderer.requestRepaint();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      enterBackground();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      enterForeground();
      break;
    default:
      break;
  }
}

// The left button is touch 0; the mouse events SDL makes from touches come as fingers instead.
void DesktopPlatform::State::onMouseButton(const SDL_MouseButtonEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    Vec2 p = toView(e.x, e.y);
    if (!onFrame(p) || hostTouch(p)) return;
    mouseDown = true;
    input->queueTouch(TouchPhase::Began, 0, p);
  } else if (mouseDown) {
    mouseDown = false;
    input->queueTouch(TouchPhase::Ended, 0, toView(e.x, e.y));
  }
}

void DesktopPlatform::State::onMouseMotion(const SDL_MouseMotionEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return;
  mouseIn = true;
  mouseAt = toView(e.x, e.y);
  if (mouseDown) input->queueTouch(TouchPhase::Moved, 0, mouseAt);
}

// A mouse wheel gives whole notches, a touchpad fractions of one (SDL's precise amount); both go
// to the game as notches towards the end of a list, at the pointer.
void DesktopPlatform::State::onMouseWheel(const SDL_MouseWheelEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return;
  float notches = -e.preciseY;  // SDL's positive is away from the player: towards the top
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  const Vec2 p = toView(static_cast<float>(e.mouseX), static_cast<float>(e.mouseY));
  if (notches == 0 || !onFrame(p)) return;
  input->queueScroll(p, notches);
}

void DesktopPlatform::State::showPointer() {
  const bool hand =
      mouseIn && onFrame(mouseAt) &&
      ((options.hostControlAt && options.hostControlAt(mouseAt)) || input->takesTapAt(mouseAt));
  if (hand == handShown) return;
  SDL_Cursor*& cursor = hand ? handCursor : arrowCursor;
  if (cursor == nullptr) {
    cursor = SDL_CreateSystemCursor(hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
  }
  if (cursor == nullptr) return;  // the system has none: the pointer stays as it is
  SDL_SetCursor(cursor);
  handShown = hand;
  log("desktop: pointer %s", hand ? "hand" : "arrow");
}

void DesktopPlatform::State::onFinger(const SDL_TouchFingerEvent& e) {
  // Finger positions are 0..1 across the window.
  Vec2 p(e.x * drawW, e.y * drawH);
  auto it = fingers.find(e.fingerId);
  if (e.type == SDL_FINGERDOWN) {
    if (!onFrame(p) || hostTouch(p)) return;
    int id = nextFinger++;
    fingers[e.fingerId] = id;
    input->queueTouch(TouchPhase::Began, id, p);
  } else if (it != fingers.end()) {
    input->queueTouch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, it->second,
                      p);
    if (e.type == SDL_FINGERUP) fingers.erase(it);
  }
}

void DesktopPlatform::State::onKey(const SDL_KeyboardEvent& e) {
  if (e.repeat) return;
  const bool down = e.type == SDL_KEYDOWN;
  const SDL_Keycode sym = e.keysym.sym;
  const Uint16 mods = e.keysym.mod;
  const bool ctrl = (mods & (KMOD_CTRL | KMOD_GUI)) != 0;
  const bool alt = (mods & KMOD_ALT) != 0;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (sym == SDLK_F11 || (alt && enter)) {
    if (down) toggleFullscreen();
    return;
  }
  KeyCode key = keyFor(sym);
  if (key == KeyCode::KEY_NONE) return;
  // The host may take a key for itself (the sound toggle); its release is the host's too.
  if (down && options.onKeyDown && options.onKeyDown(key, ctrl)) {
    hostKeys.insert(sym);
    return;
  }
  if (!down && hostKeys.erase(sym) > 0) return;
  // Shortcuts with Ctrl or Alt are not play.
  if ((ctrl || alt) && key != KeyCode::KEY_BACK) return;
  input->queueKey(key, down);
}

void DesktopPlatform::State::applyDrawableSize() {
  SDL_GL_GetDrawableSize(window, &drawW, &drawH);
  renderer.requestRepaint();
  View* view = director->getView();
  if (view == nullptr || drawW <= 0 || drawH <= 0) return;
  if (view->getFrameSize() == Size(drawW, drawH)) return;
  // The view re-applies its design resolution (letterboxed: the frame is scaled and centred
  // anew), so the running screen fits from the next frame on.
  view->setFrameSize(Size(drawW, drawH));
  View::setDefaultFrameSize(Size(drawW, drawH));
}

// The windowed geometry, kept for the next start (fullscreen is not a window size).
void DesktopPlatform::State::noteGeometry() {
  if ((SDL_GetWindowFlags(window) &
       (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED)) != 0)
    return;
  SDL_GetWindowPosition(window, &keptX, &keptY);
  SDL_GetWindowSize(window, &keptW, &keptH);
  // SDL reports where the window's content is, but places a new window's frame: without the
  // title bar and border taken off, every start would open it that much lower.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
    keptX -= left;
    keptY -= top;
  }
}

// Window points -> drawable pixels (they differ on HiDPI screens).
Vec2 DesktopPlatform::State::toView(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(drawW) / ww : 1.0f;
  float sy = wh > 0 ? static_cast<float>(drawH) / wh : 1.0f;
  return Vec2(x * sx, y * sy);
}

// A press on a letterbox bar reaches nothing.
bool DesktopPlatform::State::onFrame(const Vec2& p) const {
  View* view = director->getView();
  return view == nullptr || view->isInViewport(p);
}

// The host's own controls take a whole touch before the game sees it.
bool DesktopPlatform::State::hostTouch(const Vec2& p) const {
  return options.onTouchDown && options.onTouchDown(p);
}

void DesktopPlatform::State::enterBackground() {
  if (background) return;
  background = true;
  lifecycle.enterBackground();
}

void DesktopPlatform::State::enterForeground() {
  if (!background) return;
  background = false;
  renderer.requestRepaint();
  lifecycle.enterForeground();
}

// F11 and Alt+Enter: the desktop's own size without a border, and back.
void DesktopPlatform::State::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    logWarning("desktop: cannot %s fullscreen (%s)", full ? "leave" : "enter", SDL_GetError());
  } else {
    log("desktop: fullscreen %s", full ? "off" : "on");
  }
  applyDrawableSize();
}

void DesktopPlatform::endOnQuitSignals() {
  struct sigaction quit;
  std::memset(&quit, 0, sizeof quit);
  quit.sa_handler = onQuitSignal;
  // Calls under way go on (a save is not cut short); the loop sees the note within a frame.
  quit.sa_flags = SA_RESTART;
  sigemptyset(&quit.sa_mask);
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &quit, nullptr);
  struct sigaction alarmAction;
  std::memset(&alarmAction, 0, sizeof alarmAction);
  alarmAction.sa_handler = onAlarm;
  sigemptyset(&alarmAction.sa_mask);
  sigaction(SIGALRM, &alarmAction, nullptr);
}

bool DesktopPlatform::quitSignalled() { return gQuitSignal != 0; }

void DesktopPlatform::requestQuit() {
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  if (SDL_PushEvent(&quit) < 0)
    logWarning("desktop: cannot ask the loop to quit (%s)", SDL_GetError());
}

DesktopPlatform::DesktopPlatform(DesktopOptions options) : options_(std::move(options)) {}

DesktopPlatform::~DesktopPlatform() = default;

std::string DesktopPlatform::settingsPath(const DesktopOptions& options) {
  const AppConfig config = AppLifecycle::config();
  return options.dataDir.empty() ? FileStoreBackend::defaultPath(config.name, config.settingsFile)
                                 : options.dataDir + "/" + config.settingsFile;
}

int DesktopPlatform::run() {
  if (!AppLifecycle::hasApplication()) {
    logError("desktop: no application object registered; nothing to run");
    return 1;
  }
  const AppConfig config = AppLifecycle::config();
#ifdef __GLIBC__
  // Decoded images come and go a few MiB at a time. A fixed threshold keeps every such buffer in
  // memory of its own (the default one rises past them after the first is freed, and they then
  // stay in the heap, whose freed holes are not given back).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // The first screen's images decode on a thread while SDL starts and the window and its GL
  // context open; beside them, another thread loads the GL driver the context needs (see
  // GLDriverWarmUp), which SDL would only load when the window is made. The decoding thread is
  // started first: a thread cannot start while another one loads a library.
  if (!options_.assetsDir.empty()) FileUtils::getInstance()->setAssetRoot(options_.assetsDir);
  TextureCache* textures = Director::getInstance()->getTextureCache();
  textures->prefetch(config.firstImages);
  struct EndPrefetch {
    TextureCache* cache;
    ~EndPrefetch() { cache->endPrefetch(); }
  } endPrefetch{textures};  // on every way out, too
  glDriverWarmUp().start();
  struct ReleaseWarmUp {
    ~ReleaseWarmUp() { glDriverWarmUp().release(); }
  } releaseWarmUp;  // on every way out, too
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    logError("desktop: cannot start SDL video (%s)", SDL_GetError());
    return 1;
  }
  state_.reset();
  state_ = std::make_unique<State>(options_);
  State& s = *state_;
  s.textures = textures;

  const std::string storePath = settingsPath(options_);
  makeDirectories(parentDirectory(storePath));
  SettingsStore::getInstance()->open(std::make_unique<FileStoreBackend>(storePath));
  static bool savesAtExit = false;
  if (!savesAtExit) savesAtExit = std::atexit(saveAtExit) == 0;
  gSaveAtExit = true;
  // A quit signal on the way to the window ends the run at the next step (nothing has changed
  // in the store before the launch).
  auto quitBeforeLoop = [&]() {
    if (!quitSignalled()) return false;
    log("desktop: asked to quit before the window was shown");
    gSaveAtExit = false;
    if (s.context != nullptr) SDL_GL_DeleteContext(s.context);
    if (s.window != nullptr) SDL_DestroyWindow(s.window);
    SDL_Quit();
    return true;
  };
  if (quitBeforeLoop()) return 0;

  // The game states its GL attributes before the context (and so the view) exists.
  s.lifecycle.prepare();
  int winX = 0, winY = 0, winW = 0, winH = 0;
  s.chooseGeometry(storePath, winX, winY, winW, winH);
  const std::string title = options_.title.empty() ? config.name : options_.title;
  const bool opened = s.createWindow(title, winX, winY, winW, winH);
  if (quitBeforeLoop()) return 0;
  if (!opened) {
    gSaveAtExit = false;
    SDL_Quit();
    return 1;
  }
  if (!s.startRenderer()) {
    gSaveAtExit = false;
    SDL_GL_DeleteContext(s.context);
    SDL_DestroyWindow(s.window);
    SDL_Quit();
    return 1;
  }
  if (quitBeforeLoop()) return 0;
  s.startSound();
  s.launch();
  s.loop();
  return s.close();
}

}  // namespace engine
