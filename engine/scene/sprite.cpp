// Sprite: one textured quad sized to its image, tinted by the node colour and opacity.
#include "engine/scene/sprite.h"

#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node_hooks.h"

namespace engine {

Sprite* Sprite::create(const std::string& filename) {
  return createWithInit<Sprite>(
      initWith([&](Sprite* sprite) { return sprite->initWithFile(filename); }));
}

Sprite* Sprite::createSolid(const Size& size) {
  return createWithInit<Sprite>(initWith([&](Sprite* sprite) {
    if (!sprite->init()) return false;
    sprite->setContentSize(size);
    return true;
  }));
}

Sprite::Sprite() : blendSrc_(BlendFunc().src), blendDst_(BlendFunc().dst) {
  setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite::~Sprite() = default;

bool Sprite::initWithFile(const std::string& filename) {
  if (!init()) return false;
  setTexture(filename);
  // A missing image still gives a sprite (of size 0): the cache has logged the file name.
  return true;
}

void Sprite::setTexture(const std::string& filename) {
  fileName_ = filename;
  NodeHooks* hooks = NodeHooks::current();
  Texture* texture = hooks != nullptr ? hooks->textureCache()->addImage(filename) : nullptr;
  texture_.reset(texture);
  if (texture_ != nullptr) {
    setContentSize(
        Size(static_cast<float>(texture_->getWidth()), static_cast<float>(texture_->getHeight())));
  } else {
    setContentSize(Size());
  }
}

void Sprite::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
  if (renderer == nullptr) return;
  const Size& size = getContentSize();
  if (size.width <= 0 || size.height <= 0) return;
  // An image that failed to load draws nothing; a solid sprite (no image) uses the white texture.
  if (texture_ != nullptr && (texture_->getWidth() == 0 || texture_->getHeight() == 0)) return;

  const Color3B& c = getColor();
  const uint8_t a = getOpacity();
  auto vertex = [&](float x, float y, float u, float v) {
    Vec2 p = nodeToWorld.apply(Vec2(x, y));
    return QuadVertex{p.x, p.y, u, v, c.r, c.g, c.b, a};
  };
  Quad quad;
  quad.bl = vertex(0, 0, 0, 1);
  quad.br = vertex(size.width, 0, 1, 1);
  quad.tl = vertex(0, size.height, 0, 0);
  quad.tr = vertex(size.width, size.height, 1, 0);
  BlendFunc blend;
  blend.src = blendSrc_;
  blend.dst = blendDst_;
  renderer->drawQuad(texture_.get(), quad, blend);
}

}  // namespace engine
