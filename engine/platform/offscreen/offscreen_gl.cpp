// OffscreenGL: EGL display on Mesa's surfaceless platform (no X server, no GPU needed; the
// software rasteriser is forced), falling back to the default display with a pbuffer. Frames go
// into a texture-backed framebuffer object, which any GLES2 implementation supports.
#include "engine/platform/offscreen/offscreen_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/render/gl/png_writer.h"

namespace engine {

// Builds a GLES2 context without a window and draws into a texture. create() goes from display to
// context, framebuffer and renderer; a step that fails hands over to destroy(), which copes with a
// half-built state because the handles here start at their "none" values. created_ turns true
// last, and makeCurrent() and readPixels() refuse to work without it. readPixels() binds the
// framebuffer but doesn't switch contexts, so with several contexts in use makeCurrent() must come
// first.
struct OffscreenGL::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

namespace {

EGLDisplay openDisplay() {
  // An extension function, so it is looked up at run time; null leads straight to the default
  // display.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay != nullptr) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // A display handle alone proves little: eglInitialize is what tells whether it works, and its
    // failure falls through to the default display.
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
  return EGL_NO_DISPLAY;
}

}  // namespace

OffscreenGL::OffscreenGL() = default;

OffscreenGL::~OffscreenGL() { destroy(); }

bool OffscreenGL::create(int width, int height) {
  destroy();
  if (width <= 0 || height <= 0) {
    logWarning("offscreen gl: bad frame size %dx%d", width, height);
    return false;
  }
  // Same pixels on every machine: never a GPU driver, always the software rasteriser.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  if (!openContext(width, height) || !makeFramebuffer(width, height) || !renderer_.init()) {
    destroy();
    return false;
  }
  width_ = width;
  height_ = height;
  created_ = true;
  return true;
}

// The EGL display and a current GLES2 context on it (logged when there is none).
bool OffscreenGL::openContext(int width, int height) {
  egl_ = std::make_unique<Egl>();
  egl_->display = openDisplay();
  if (egl_->display == EGL_NO_DISPLAY) {
    logWarning("offscreen gl: no EGL display (error 0x%04x)", eglGetError());
    return false;
  }
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE,
                                EGL_OPENGL_ES2_BIT,
                                EGL_SURFACE_TYPE,
                                EGL_PBUFFER_BIT,
                                EGL_RED_SIZE,
                                8,
                                EGL_GREEN_SIZE,
                                8,
                                EGL_BLUE_SIZE,
                                8,
                                EGL_ALPHA_SIZE,
                                8,
                                EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(egl_->display, configAttrs, &config, 1, &count)) count = 0;
  const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  // Without a config, a configless context (EGL_KHR_no_config_context) still renders into FBOs.
  egl_->context = eglCreateContext(egl_->display, count > 0 ? config : EGL_NO_CONFIG_KHR,
                                   EGL_NO_CONTEXT, contextAttrs);
  if (egl_->context == EGL_NO_CONTEXT) {
    logWarning("offscreen gl: no GLES2 context (error 0x%04x)", eglGetError());
    return false;
  }
  // Surfaceless first; a small pbuffer where the display insists on a surface.
  if (!eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_->context)) {
    if (count > 0) {
      const EGLint pbufferAttrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
      egl_->surface = eglCreatePbufferSurface(egl_->display, config, pbufferAttrs);
    }
    if (egl_->surface == EGL_NO_SURFACE ||
        !eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context)) {
      logWarning("offscreen gl: cannot make the context current (error 0x%04x)", eglGetError());
      return false;
    }
  }
  return true;
}

// The texture-backed framebuffer the frames go into, cleared to black.
bool OffscreenGL::makeFramebuffer(int width, int height) {
  glGenTextures(1, &colorTexture_);
  glBindTexture(GL_TEXTURE_2D, colorTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    logWarning("offscreen gl: framebuffer %dx%d incomplete (0x%04x)", width, height, status);
    return false;
  }
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

void OffscreenGL::destroy() {
  // GL deletes act on the current context, so ours is made current first; otherwise the same names
  // could belong to another context's objects.
  if (egl_ && egl_->context != EGL_NO_CONTEXT &&
      eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context)) {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
  }
  // Forget the renderer's GL objects even when the context is gone (they went with it).
  renderer_.shutdown();
  // Zeroed so that a repeated destroy() has no names left to delete.
  framebuffer_ = colorTexture_ = 0;
  if (egl_) {
    if (egl_->display != EGL_NO_DISPLAY) {
      // EGL puts off destroying a context or surface that is still current, so both are released
      // from the thread first.
      eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (egl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->surface);
      if (egl_->context != EGL_NO_CONTEXT) eglDestroyContext(egl_->display, egl_->context);
      // The display stays initialised: Mesa shares it per process and terminating it would pull
      // it from under any other offscreen context.
    }
    egl_.reset();
  }
  created_ = false;
  width_ = height_ = 0;
}

bool OffscreenGL::makeCurrent() {
  if (!created_) return false;
  if (!eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context)) return false;
  // The binding is part of the context's state, and other drawing may have left a different
  // framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return true;
}

bool OffscreenGL::readPixels(std::vector<uint8_t>& rgba) {
  if (!created_) {
    // Emptied so the caller can't mistake an earlier frame's pixels for this one.
    rgba.clear();
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return GLES2Renderer::readPixels(width_, height_, rgba);
}

bool OffscreenGL::writePng(const std::string& path) {
  std::vector<uint8_t> rgba;
  if (!readPixels(rgba)) {
    logWarning("offscreen gl: %s: no frame to write", path.c_str());
    return false;
  }
  return writePngFile(path, width_, height_, rgba);
}

}  // namespace engine
