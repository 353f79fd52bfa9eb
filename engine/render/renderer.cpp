// Renderer base: collects quads into batches of one texture and blend mode, keeps the scissor
// stack and counts draw calls; backends only implement submit().
#include "engine/render/renderer.h"

#include "engine/render/texture_cache.h"

namespace engine {

void Renderer::beginFrame(int pixelWidth, int pixelHeight, const Size& designSize) {
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
  designSize_ = designSize;
  batch_.clear();
  batchTexture_ = nullptr;
  clips_.clear();
  current_ = FrameStats();
}

void Renderer::endFrame() {
  flush();
  clips_.clear();
  last_ = current_;
}

void Renderer::drawQuad(Texture* texture, const Quad& quad, const BlendFunc& blend) {
  if (texture == nullptr) texture = TextureCache::getInstance()->whiteTexture();
  if (!batch_.empty() && (texture != batchTexture_ || blend != batchBlend_)) flush();
  batchTexture_ = texture;
  batchBlend_ = blend;
  batch_.push_back(quad);
  ++current_.quads;
}

void Renderer::drawRect(const Rect& rect, const Color4B& color) {
  auto vertex = [&](float x, float y, float u, float v) {
    return QuadVertex{x, y, u, v, color.r, color.g, color.b, color.a};
  };
  Quad quad;
  quad.bl = vertex(rect.getMinX(), rect.getMinY(), 0, 1);
  quad.br = vertex(rect.getMaxX(), rect.getMinY(), 1, 1);
  quad.tl = vertex(rect.getMinX(), rect.getMaxY(), 0, 0);
  quad.tr = vertex(rect.getMaxX(), rect.getMaxY(), 1, 0);
  drawQuad(nullptr, quad);
}

void Renderer::pushScissor(const Rect& worldRect) {
  flush();
  clips_.push_back(clips_.empty() ? worldRect : clips_.back().intersection(worldRect));
}

void Renderer::popScissor() {
  flush();
  if (!clips_.empty()) clips_.pop_back();
}

void Renderer::flush() {
  if (batch_.empty()) return;
  submit(batchTexture_, batchBlend_, batch_, clips_.empty() ? nullptr : &clips_.back());
  ++current_.drawCalls;
  batch_.clear();
}

}  // namespace engine
