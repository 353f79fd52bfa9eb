// ParticleEffect: a particle emitter loaded from a particle-designer property list. Particles
// live in a fixed pool sized once from maxParticles. A missing or malformed file logs one line
// and gives an effect that emits nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/scene/node.h"
#include "engine/store/value.h"

namespace engine {

class Texture;
struct ParticleConfig;

class ParticleEffect : public Node {
 public:
  // Never nullptr (short of memory): a missing or malformed file gives an empty effect. The
  // plist's sourcePositionx/y becomes the effect's initial position; particles are emitted
  // around the effect's origin and live in its space (they move with it).
  static ParticleEffect* create(const std::string& plistFile);
  const char* getClassName() const override { return "ParticleEffect"; }

  // Number of live particles.
  int getParticleCount() const { return particleCount_; }
  // The most particles alive at once (the file's maxParticles).
  int getTotalParticles() const { return totalParticles_; }
  // Particles emitted per second: maxParticles / particleLifespan.
  float getEmissionRate() const { return emissionRate_; }
  // Seconds of emission; -1 is endless.
  float getDuration() const { return duration_; }
  // False once a finite effect has stopped emitting (and always for an empty effect).
  bool isActive() const { return active_; }
  // A finished effect removes itself from its parent once its last particle has died.
  void setAutoRemoveOnFinish(bool v) { autoRemoveOnFinish_ = v; }
  // Stops emitting; live particles finish their lives.
  void stopSystem();
  // Drops every particle and starts emitting again from time 0.
  void resetSystem();
  // The particles' image (nullptr for an empty effect) and the file it was made from.
  Texture* getTexture() const { return texture_.get(); }
  const std::string& getFileName() const { return fileName_; }

  void update(float dt) override;
  void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  ParticleEffect();
  ~ParticleEffect() override;
  bool initWithFile(const std::string& plistFile);

 private:
  void loadTexture(const ValueMap& dict);
  void emitParticle();

  struct Particle {
    Vec2 pos, startPos, dir;
    float radialAccel = 0, tangentialAccel = 0;
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
  };
  float randomMinus1To1();

  std::unique_ptr<ParticleConfig> config_;
  uint32_t rng_ = 0x9e3779b9u;
  std::vector<Particle> particles_;
  std::string fileName_;
  RefPtr<Texture> texture_;
  std::string ownKey_;  // texture_ came inside the file: its name to the renderer's ownTexture
  int totalParticles_ = 0;
  int particleCount_ = 0;
  float emissionRate_ = 0;
  float emitCounter_ = 0;
  float elapsed_ = 0;
  float duration_ = 0;
  bool active_ = false;
  bool autoRemoveOnFinish_ = false;
};

}  // namespace engine
