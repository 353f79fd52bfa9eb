// Renderer: receives textured, tinted quads in world (design) coordinates, batches consecutive
// quads with the same texture and blend mode into one draw call, clips by scissor rectangles and
// counts draw calls and quads per frame. Backends (GLES2, or none) implement submit().
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/geometry.h"

namespace engine {

class Texture;

struct QuadVertex {
  float x, y;  // world coordinates, design units
  float u, v;  // texture coordinates (v = 0 at the image's top row)
  uint8_t r, g, b, a;
};

struct Quad {
  QuadVertex bl, br, tl, tr;
};

struct BlendFunc {
  unsigned src = 0x0302;  // GL_SRC_ALPHA
  unsigned dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
  bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};

struct FrameStats {
  unsigned drawCalls = 0;
  unsigned quads = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Starts a frame for a framebuffer of the given pixels showing the given design area.
  virtual void beginFrame(int pixelWidth, int pixelHeight, const Size& designSize);
  // Ends the frame: flushes the last batch. lastFrameStats() then holds this frame's counts.
  virtual void endFrame();

  // Queues one quad (texture nullptr = solid white texture tinted by the vertex colours).
  void drawQuad(Texture* texture, const Quad& quad, const BlendFunc& blend = BlendFunc());
  // A solid rectangle in world coordinates.
  void drawRect(const Rect& rect, const Color4B& color);
  // Clips everything drawn until the matching pop to rect (world coordinates), intersected with
  // the current clip.
  void pushScissor(const Rect& worldRect);
  void popScissor();

  const FrameStats& lastFrameStats() const { return last_; }
  const FrameStats& currentFrameStats() const { return current_; }

 protected:
  // Draws one batch of quads sharing texture and blend, under the given clip (or none).
  virtual void submit(Texture* texture, const BlendFunc& blend, const std::vector<Quad>& quads,
                      const Rect* clip) = 0;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  Size designSize_;

 private:
  void flush();
  std::vector<Quad> batch_;
  Texture* batchTexture_ = nullptr;
  BlendFunc batchBlend_;
  std::vector<Rect> clips_;
  FrameStats current_, last_;
};

// Counts batches without drawing (headless runs and benchmarks).
class CountingRenderer : public Renderer {
 protected:
  void submit(Texture*, const BlendFunc&, const std::vector<Quad>&, const Rect*) override {}
};

}  // namespace engine
