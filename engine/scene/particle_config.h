// ParticleConfig: what a particle-designer property list says about an emitter (its numbers,
// colours and blend factors), read apart from the simulation and the drawing that use it.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/render/renderer.h"
#include "engine/store/value.h"

namespace engine {

struct ParticleConfig {
  // The pool never holds more particles than this, whatever the file asks.
  static constexpr int kMaxPool = 10000;

  int totalParticles = 0;  // pool size: maxParticles, capped at kMaxPool
  float emissionRate = 0;  // particles per second: maxParticles / particleLifespan
  float duration = -1;     // seconds of emission; -1 is endless
  Vec2 sourcePosition;     // the designer's emitter position

  int emitterType = 0;  // 0 gravity, 1 radius
  float angle = 0, angleVar = 0;
  float speed = 0, speedVar = 0;
  float life = 0, lifeVar = 0;
  Vec2 gravity;
  float radialAccel = 0, radialAccelVar = 0;
  float tangentialAccel = 0, tangentialAccelVar = 0;
  Vec2 posVar;
  float startSize = 0, startSizeVar = 0, endSize = 0, endSizeVar = 0;
  float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
  Color4F startColor, startColorVar, endColor, endColorVar;
  float maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
  float rotatePerSecond = 0, rotatePerSecondVar = 0;
  BlendFunc blend;

  // Reads the emitter from a particle file's root dictionary (fileName names it in log lines).
  // False, with one log line, when it has no particles to emit.
  static bool fromDictionary(const ValueMap& dict, const std::string& fileName,
                             ParticleConfig& out);
};

}  // namespace engine
