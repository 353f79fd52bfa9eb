// Fuzz target: a whole particle file, loaded as the game loads one and run for a second of
// frames through the counting renderer (emission, motion, drawing, its texture's upload).
#include <cstddef>
#include <cstdint>

#include "engine/render/texture_cache.h"
#include "engine/scene/particle_effect.h"
#include "engine/scene/scene.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::scratchFile(data, size, "effect.plist");
  fuzz::CountingRenderer renderer;
  fuzz::freshEngine(renderer);
  engine::Scene* scene = engine::Scene::create();
  engine::ParticleEffect* effect = engine::ParticleEffect::create(file);
  if (effect != nullptr) {
    effect->setPosition(engine::Vec2(384, 512));
    scene->addChild(effect);
  }
  fuzz::show(scene, 60);
  if (effect != nullptr && effect->getParticleCount() > effect->getTotalParticles())
    __builtin_trap();
  fuzz::endEngine();
  return 0;
}
