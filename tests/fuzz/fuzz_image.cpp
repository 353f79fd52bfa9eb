// Fuzz target: the image loader (PNG at most 4096 a side), as a sprite drawn through the
// counting renderer.
#include <cstddef>
#include <cstdint>

#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "fuzz_support.h"

// Writes the input to a scratch file, shows it as a sprite for one frame, then looks the same path
// up in the texture cache and traps if a side exceeds kMaxSide or the pixel buffer is not exactly
// four bytes per texel.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::scratchFile(data, size, "image.png");
  fuzz::CountingRenderer renderer;
  fuzz::freshEngine(renderer);
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = engine::Scene::create();
  engine::Sprite* sprite = engine::Sprite::create(file);
  if (sprite != nullptr) {
    sprite->setPosition(engine::Vec2(384, 512));
    scene->addChild(sprite);
  }
  fuzz::show(scene, 1);
  engine::Texture* texture = director->getTextureCache()->addImage(file);
  // The cast makes the product size_t arithmetic; a 2 x 3 texture must hold 24 bytes.
  if (texture != nullptr &&
      (texture->getWidth() > engine::Texture::kMaxSide ||
       texture->getHeight() > engine::Texture::kMaxSide ||
       texture->getPixels().size() !=
           static_cast<size_t>(texture->getWidth()) * texture->getHeight() * 4u))
    __builtin_trap();
  fuzz::endEngine();
  return 0;
}
