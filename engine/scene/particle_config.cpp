// ParticleConfig: maps a particle file's keys to the emitter's numbers.
#include "engine/scene/particle_config.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/blend_factor.h"

namespace engine {

namespace {

// A key the file leaves out reads as the fallback, 0 unless the caller names another, so an
// incomplete file still yields a full set of numbers.
float number(const ValueMap& map, const char* key, float fallback = 0.0f) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second.asFloat();
}

// A blend factor GL knows (ZERO, ONE, SRC_COLOR .. SRC_ALPHA_SATURATE, the CONSTANT_ ones); any
// other number is replaced by the fallback, logged.
unsigned blendFactor(const ValueMap& dict, const char* key, unsigned fallback,
                     const std::string& fileName) {
  // The fallback goes through the same test as a value from the file. Both callers pass a known
  // factor, so a missing key returns it without a log line.
  const float v = number(dict, key, static_cast<float>(fallback));
  // NaN fails the first comparison and a fraction such as 770.5 fails the floor test, so the cast
  // below sees a whole number inside the range.
  if (v >= 0 && v <= static_cast<float>(kBlendOneMinusConstantAlpha) && v == std::floor(v)) {
    const unsigned f = static_cast<unsigned>(v);
    // The known factors are not contiguous: 2 is whole and in range but lies between ONE and
    // SRC_COLOR, so it falls through to the fallback.
    if (f <= kBlendOne || (f >= kBlendSrcColor && f <= kBlendSrcAlphaSaturate) ||
        (f >= kBlendConstantColor && f <= kBlendOneMinusConstantAlpha))
      return f;
  }
  logWarning("ParticleEffect: '%s': %s %g is not a blend factor; using 0x%04x", fileName.c_str(),
             key, static_cast<double>(v), fallback);
  return fallback;
}

}  // namespace

bool ParticleConfig::fromDictionary(const ValueMap& dict, const std::string& fileName,
                                    ParticleConfig& c) {
  // Starting from defaults means a refused file leaves a default config, not the numbers of an
  // earlier read.
  c = ParticleConfig();
  // Every float is range-checked before it becomes an integer: the conversion of a value out of
  // the integer's range is undefined.
  const float maxParticles = number(dict, "maxParticles");
  const float life = number(dict, "particleLifespan");
  // Written as negated comparisons so that NaN is refused too. Passing this also guarantees a pool
  // of at least one particle and a nonzero divisor for the emission rate.
  if (!(maxParticles >= 1) || !(life > 0)) {
    logWarning(
        "ParticleEffect: '%s' has no particles to emit (maxParticles %g, particleLifespan %g)",
        fileName.c_str(), static_cast<double>(maxParticles), static_cast<double>(life));
    return false;
  }

  const float emitterType = number(dict, "emitterType");
  // The cast drops the fraction toward zero, so the open range from -1 to 2 is exactly what lands
  // on 0 or 1: -0.5 gives 0 and 1.9 gives 1. Otherwise the default 0 stays.
  if (emitterType > -1 && emitterType < 2) {
    c.emitterType = static_cast<int>(emitterType);
  } else {
    logWarning(
        "ParticleEffect: '%s': emitterType %g is neither 0 (gravity) nor 1 (radius); using "
        "gravity",
        fileName.c_str(), static_cast<double>(emitterType));
  }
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
  // Kept as read, negative values included: ParticleEffect takes exactly -1 to mean that a
  // particle keeps its start size.
  c.endSize = number(dict, "finishParticleSize");
  // The designer writes this one key with a capital F.
  c.endSizeVar =
      number(dict, "FinishParticleSizeVariance", number(dict, "finishParticleSizeVariance"));
  c.startSpin = number(dict, "rotationStart");
  c.startSpinVar = number(dict, "rotationStartVariance");
  c.endSpin = number(dict, "rotationEnd");
  c.endSpinVar = number(dict, "rotationEndVariance");
  // Joins a prefix and a channel name into one key, as "startColor" and "Red" give
  // "startColorRed". A missing channel is 0, so a colour without its Alpha key is fully
  // transparent.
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
  c.blend.src = blendFactor(dict, "blendFuncSource", kBlendSrcAlpha, fileName);
  c.blend.dst = blendFactor(dict, "blendFuncDestination", kBlendOneMinusSrcAlpha, fileName);
  // Our textures keep straight alpha: a source factor of ONE (written for premultiplied images)
  // is the same blend as SRC_ALPHA on a straight-alpha image.
  if (c.blend.src == kBlendOne) c.blend.src = kBlendSrcAlpha;

  c.sourcePosition = Vec2(number(dict, "sourcePositionx"), number(dict, "sourcePositiony"));

  // Compared as a float, before any cast, so a huge count goes to the cap and not through an
  // undefined conversion.
  if (maxParticles > static_cast<float>(kMaxPool)) {
    logWarning("ParticleEffect: '%s' asks for %g particles; capped at %d", fileName.c_str(),
               static_cast<double>(maxParticles), kMaxPool);
    c.totalParticles = kMaxPool;
  } else {
    // The fraction is dropped: 50.7 gives a pool of 50.
    c.totalParticles = static_cast<int>(maxParticles);
  }
  // Uses the count before the cap. With 20000 particles and a life of 2 seconds the rate is 10000
  // per second, though the pool holds 10000.
  c.emissionRate = maxParticles / life;
  // A missing key means endless, and other negative values become -1 as well. 0 is kept as a real
  // duration: ParticleEffect then stops emitting at the end of its first update.
  const float duration = number(dict, "duration", -1.0f);
  c.duration = duration < 0 ? -1.0f : duration;

  return true;
}

}  // namespace engine
