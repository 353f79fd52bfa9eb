// GLDriverWarmUp: the GL driver (on Mesa a library of tens of megabytes with its code generator,
// whose loading and relocation take tens of milliseconds) is loaded by SDL only when the window
// is made, after SDL's own start. A thread with a display connection of its own asks the GL
// library for its extensions first thing, which loads and starts the driver beside SDL's start;
// the connection stays open until the window's context holds the driver, so it is never
// unloaded and loaded again in between. The libraries are the ones SDL loads itself (Xlib, and
// libGL.so.1 for GLX), found at run time: nothing is linked for this.
#include "engine/platform/desktop/gl_driver_warm_up.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

namespace {

using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);
using DefaultScreen = int (*)(void*);
using QueryExtensions = const char* (*)(void*, int);

// SDL takes X11 unless another video driver is asked for (its names match in any case); only
// then is the GL driver GLX's.
bool sdlWillUseX11() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver == nullptr || driver[0] == '\0' || strcasecmp(driver, "x11") == 0;
}

}  // namespace

GLDriverWarmUp::~GLDriverWarmUp() { finish(); }

void GLDriverWarmUp::start() {
  if (thread_.joinable() || !sdlWillUseX11()) return;
  releasing_ = false;
  thread_ = std::thread([this] { run(); });
}

void GLDriverWarmUp::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  releasing_ = true;
  released_.notify_all();
}

void GLDriverWarmUp::finish() {
  release();
  if (thread_.joinable()) thread_.join();
}

void GLDriverWarmUp::run() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  void* gl = x11 != nullptr ? dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
  auto openDisplay = reinterpret_cast<OpenDisplay>(x11 ? dlsym(x11, "XOpenDisplay") : nullptr);
  auto closeDisplay = reinterpret_cast<CloseDisplay>(x11 ? dlsym(x11, "XCloseDisplay") : nullptr);
  auto defaultScreen =
      reinterpret_cast<DefaultScreen>(x11 ? dlsym(x11, "XDefaultScreen") : nullptr);
  auto queryExtensions =
      reinterpret_cast<QueryExtensions>(gl ? dlsym(gl, "glXQueryExtensionsString") : nullptr);
  void* display = nullptr;
  if (openDisplay && closeDisplay && defaultScreen && queryExtensions) {
    display = openDisplay(nullptr);
    if (display != nullptr) queryExtensions(display, defaultScreen(display));
  }
  if (display == nullptr) log("desktop: GL driver not loaded ahead (no GLX display)");
  {
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait(lock, [this] { return releasing_; });
  }
  if (display != nullptr) closeDisplay(display);
  if (gl != nullptr) dlclose(gl);
  if (x11 != nullptr) dlclose(x11);
}

}  // namespace engine
