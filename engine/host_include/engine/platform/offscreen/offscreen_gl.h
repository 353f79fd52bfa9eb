// OffscreenGL: a GL ES 2 context without a window (EGL on Mesa's surfaceless platform, software
// rasteriser), rendering into a framebuffer object of a fixed pixel size, for screenshots and
// golden-image tests. Attach renderer() to the Director to draw frames into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gles2_renderer.h"

namespace engine {

class OffscreenGL {
 public:
  OffscreenGL();
  ~OffscreenGL();
  OffscreenGL(const OffscreenGL&) = delete;
  OffscreenGL& operator=(const OffscreenGL&) = delete;

  // Creates the context and a w x h framebuffer and makes them current. Logs and returns false
  // when no EGL display, context or framebuffer can be had.
  [[nodiscard]] bool create(int width, int height);
  void destroy();
  bool isCreated() const { return created_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Makes this context and its framebuffer current again (after another context was used).
  bool makeCurrent();
  // The renderer drawing into the framebuffer (nullptr before create()).
  GLES2Renderer* renderer() { return created_ ? &renderer_ : nullptr; }
  // The framebuffer's pixels, RGBA8, top row first.
  bool readPixels(std::vector<uint8_t>& rgba);
  // Writes the framebuffer as a PNG file.
  [[nodiscard]] bool writePng(const std::string& path);

 private:
  // create's two halves; on false, create destroys what they made.
  bool openContext(int width, int height);
  bool makeFramebuffer(int width, int height);
  struct Egl;
  std::unique_ptr<Egl> egl_;
  GLES2Renderer renderer_;
  unsigned framebuffer_ = 0, colorTexture_ = 0;
  int width_ = 0, height_ = 0;
  bool created_ = false;
};

}  // namespace engine
