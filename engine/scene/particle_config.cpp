// ParticleConfig: maps a particle file's keys to the emitter's numbers.
#include "engine/scene/particle_config.h"

#include "engine/core/log.h"
#include "engine/scene/blend_factor.h"

namespace engine {

namespace {

float number(const ValueMap& map, const char* key, float fallback = 0.0f) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second.asFloat();
}

}  // namespace

bool ParticleConfig::fromDictionary(const ValueMap& dict, const std::string& fileName,
                                    ParticleConfig& c) {
  c = ParticleConfig();
  const int maxParticles = static_cast<int>(number(dict, "maxParticles"));
  const float life = number(dict, "particleLifespan");
  if (maxParticles <= 0 || !(life > 0)) {
    logWarning(
        "ParticleEffect: '%s' has no particles to emit (maxParticles %d, particleLifespan %g)",
        fileName.c_str(), maxParticles, static_cast<double>(life));
    return false;
  }

  c.emitterType = static_cast<int>(number(dict, "emitterType"));
  c.angle = number(dict, "angle");
  c.angleVar = number(dict, "angleVariance");
  c.speed = number(dict, "speed");
  c.speedVar = number(dict, "speedVariance");
  c.life = life;
  c.lifeVar = number(dict, "particleLifespanVariance");
  c.gravity = Vec2(number(dict, "gravityx"), number(dict, "gravityy"));
  c.radialAccel = number(dict, "radialAcceleration");
  c.radialAccelVar = number(dict, "radialAccelVariance");
  c.tangentialAccel = number(dict, "tangentialAcceleration");
  c.tangentialAccelVar = number(dict, "tangentialAccelVariance");
  c.posVar = Vec2(number(dict, "sourcePositionVariancex"), number(dict, "sourcePositionVariancey"));
  c.startSize = number(dict, "startParticleSize");
  c.startSizeVar = number(dict, "startParticleSizeVariance");
  c.endSize = number(dict, "finishParticleSize");
  // The designer writes this one key with a capital F.
  c.endSizeVar =
      number(dict, "FinishParticleSizeVariance", number(dict, "finishParticleSizeVariance"));
  c.startSpin = number(dict, "rotationStart");
  c.startSpinVar = number(dict, "rotationStartVariance");
  c.endSpin = number(dict, "rotationEnd");
  c.endSpinVar = number(dict, "rotationEndVariance");
  auto colour = [&dict](const std::string& prefix) {
    return Color4F{number(dict, (prefix + "Red").c_str()), number(dict, (prefix + "Green").c_str()),
                   number(dict, (prefix + "Blue").c_str()),
                   number(dict, (prefix + "Alpha").c_str())};
  };
  c.startColor = colour("startColor");
  c.startColorVar = colour("startColorVariance");
  c.endColor = colour("finishColor");
  c.endColorVar = colour("finishColorVariance");
  c.maxRadius = number(dict, "maxRadius");
  c.maxRadiusVar = number(dict, "maxRadiusVariance");
  c.minRadius = number(dict, "minRadius");
  c.minRadiusVar = number(dict, "minRadiusVariance");
  c.rotatePerSecond = number(dict, "rotatePerSecond");
  c.rotatePerSecondVar = number(dict, "rotatePerSecondVariance");
  c.blend.src =
      static_cast<unsigned>(number(dict, "blendFuncSource", static_cast<float>(kBlendSrcAlpha)));
  c.blend.dst = static_cast<unsigned>(
      number(dict, "blendFuncDestination", static_cast<float>(kBlendOneMinusSrcAlpha)));
  // Our textures keep straight alpha: a source factor of ONE (written for premultiplied images)
  // is the same blend as SRC_ALPHA on a straight-alpha image.
  if (c.blend.src == kBlendOne) c.blend.src = kBlendSrcAlpha;

  c.sourcePosition = Vec2(number(dict, "sourcePositionx"), number(dict, "sourcePositiony"));

  c.totalParticles = maxParticles;
  if (c.totalParticles > kMaxPool) {
    logWarning("ParticleEffect: '%s' asks for %d particles; capped at %d", fileName.c_str(),
               maxParticles, kMaxPool);
    c.totalParticles = kMaxPool;
  }
  c.emissionRate = static_cast<float>(maxParticles) / life;
  const float duration = number(dict, "duration", -1.0f);
  c.duration = duration < 0 ? -1.0f : duration;

  return true;
}

}  // namespace engine
