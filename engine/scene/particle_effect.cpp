// ParticleEffect: reads a particle-designer property list (emitter settings, blend factors and a
// texture file or an embedded, optionally gzip-compressed PNG), emits into a fixed pool at
// maxParticles / particleLifespan per second, moves particles in gravity or radius mode in the
// effect's own space, and draws one quad per particle.
#include "engine/scene/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/base64.h"
#include "engine/core/file_utils.h"
#include "engine/core/inflate.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node_hooks.h"
#include "engine/store/dictionary.h"

namespace engine {

namespace {

constexpr int kMaxPool = 10000;
// An embedded texture is a small PNG; its inflated bytes are capped well above any real one.
constexpr size_t kMaxInflatedTexture = 16u << 20;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

float number(const ValueMap& map, const char* key, float fallback = 0.0f) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second.asFloat();
}

Color4F clampColor(Color4F c) {
  auto c01 = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
  return Color4F{c01(c.r), c01(c.g), c01(c.b), c01(c.a)};
}

uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.0f), 1.0f) * 255.0f));
}

}  // namespace

struct ParticleEffect::Config {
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
  uint32_t rng = 0x9e3779b9u;

  // Uniform in [-1, 1]. The effect's own generator: particles look random but never consume the
  // game's random sequence, and a run repeats exactly.
  float randomMinus1To1() {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return static_cast<float>(rng) / 4294967295.0f * 2.0f - 1.0f;
  }
};

ParticleEffect* ParticleEffect::create(const std::string& plistFile) {
  ParticleEffect* effect = new (std::nothrow) ParticleEffect();
  if (effect == nullptr) return nullptr;
  if (!effect->initWithFile(plistFile)) {
    delete effect;
    return nullptr;
  }
  effect->autorelease();
  return effect;
}

ParticleEffect::ParticleEffect() = default;

ParticleEffect::~ParticleEffect() {
  delete config_;
  if (texture_ != nullptr) texture_->release();
}

bool ParticleEffect::initWithFile(const std::string& plistFile) {
  if (!Node::init()) return false;
  fileName_ = plistFile;
  config_ = new (std::nothrow) Config();
  if (config_ == nullptr) return false;
  // Updates run from creation, like every schedule; a broken file just has nothing to emit.
  scheduleUpdate();

  std::string xml;
  if (!FileUtils::getInstance()->getString(plistFile, xml)) {
    logWarning("ParticleEffect: cannot read '%s'; the effect stays empty", plistFile.c_str());
    return true;
  }
  ValueMap dict;
  std::string error;
  if (!Dictionary::parsePlist(xml, dict, &error)) {
    logWarning("ParticleEffect: '%s' is not a valid property list (%s); the effect stays empty",
               plistFile.c_str(), error.c_str());
    return true;
  }

  const int maxParticles = static_cast<int>(number(dict, "maxParticles"));
  const float life = number(dict, "particleLifespan");
  if (maxParticles <= 0 || !(life > 0)) {
    logWarning(
        "ParticleEffect: '%s' has no particles to emit (maxParticles %d, particleLifespan %g)",
        plistFile.c_str(), maxParticles, static_cast<double>(life));
    return true;
  }

  Config& c = *config_;
  for (char ch : plistFile) c.rng = (c.rng ^ static_cast<uint8_t>(ch)) * 16777619u;
  if (c.rng == 0) c.rng = 1;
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

  // The designer's emitter position is where the effect starts; screens usually place it anew.
  setPosition(Vec2(number(dict, "sourcePositionx"), number(dict, "sourcePositiony")));

  totalParticles_ = maxParticles;
  if (totalParticles_ > kMaxPool) {
    logWarning("ParticleEffect: '%s' asks for %d particles; capped at %d", plistFile.c_str(),
               maxParticles, kMaxPool);
    totalParticles_ = kMaxPool;
  }
  particles_.resize(static_cast<size_t>(totalParticles_));
  emissionRate_ = static_cast<float>(maxParticles) / life;
  const float duration = number(dict, "duration", -1.0f);
  duration_ = duration < 0 ? -1.0f : duration;

  loadTexture(dict);
  active_ = true;
  return true;
}

void ParticleEffect::loadTexture(const ValueMap& dict) {
  std::string textureName;
  if (auto it = dict.find("textureFileName"); it != dict.end()) textureName = it->second.asString();
  NodeHooks* hooks = NodeHooks::current();
  if (!textureName.empty() && hooks != nullptr &&
      FileUtils::getInstance()->isFileExist(textureName)) {
    texture_ = hooks->textureCache()->addImage(textureName);
    if (texture_ != nullptr) texture_->retain();
    return;
  }
  auto it = dict.find("textureImageData");
  if (it == dict.end()) {
    logWarning("ParticleEffect: '%s' has no texture ('%s' not found, no textureImageData)",
               fileName_.c_str(), textureName.c_str());
    return;
  }
  std::vector<uint8_t> bytes;
  bool ok = true;
  if (it->second.getType() == Value::Type::Data) {
    bytes = it->second.asData();
  } else {
    ok = decodeBase64(it->second.asString(), bytes);
  }
  ok = ok && !bytes.empty();
  // The format also allows a plain PNG; a compressed one is inflated first.
  if (ok && isCompressed(bytes)) {
    std::vector<uint8_t> inflated;
    ok = inflateBytes(bytes, kMaxInflatedTexture, inflated);
    bytes.swap(inflated);
  }
  if (ok) {
    texture_ =
        Texture::createWithImageData(bytes.data(), bytes.size(), fileName_ + "#" + textureName);
  }
  if (texture_ == nullptr) {
    logWarning("ParticleEffect: '%s': textureImageData is not a decodable image",
               fileName_.c_str());
    return;
  }
  texture_->retain();
}

void ParticleEffect::stopSystem() {
  active_ = false;
  emitCounter_ = 0;
}

void ParticleEffect::resetSystem() {
  particleCount_ = 0;
  emitCounter_ = 0;
  elapsed_ = 0;
  active_ = totalParticles_ > 0;
}

void ParticleEffect::emitParticle() {
  Config& c = *config_;
  Particle& p = particles_[static_cast<size_t>(particleCount_++)];
  p.timeToLive = std::max(0.0f, c.life + c.lifeVar * c.randomMinus1To1());
  const float life = std::max(p.timeToLive, 1e-6f);
  p.pos = Vec2(c.posVar.x * c.randomMinus1To1(), c.posVar.y * c.randomMinus1To1());
  p.startPos = Vec2();

  const Color4F start = clampColor({c.startColor.r + c.startColorVar.r * c.randomMinus1To1(),
                                    c.startColor.g + c.startColorVar.g * c.randomMinus1To1(),
                                    c.startColor.b + c.startColorVar.b * c.randomMinus1To1(),
                                    c.startColor.a + c.startColorVar.a * c.randomMinus1To1()});
  const Color4F end = clampColor({c.endColor.r + c.endColorVar.r * c.randomMinus1To1(),
                                  c.endColor.g + c.endColorVar.g * c.randomMinus1To1(),
                                  c.endColor.b + c.endColorVar.b * c.randomMinus1To1(),
                                  c.endColor.a + c.endColorVar.a * c.randomMinus1To1()});
  p.color = start;
  p.deltaColor = Color4F{(end.r - start.r) / life, (end.g - start.g) / life,
                         (end.b - start.b) / life, (end.a - start.a) / life};

  p.size = std::max(0.0f, c.startSize + c.startSizeVar * c.randomMinus1To1());
  if (c.endSize == -1.0f) {  // -1: keep the start size
    p.deltaSize = 0;
  } else {
    const float endSize = std::max(0.0f, c.endSize + c.endSizeVar * c.randomMinus1To1());
    p.deltaSize = (endSize - p.size) / life;
  }
  p.rotation = c.startSpin + c.startSpinVar * c.randomMinus1To1();
  const float endSpin = c.endSpin + c.endSpinVar * c.randomMinus1To1();
  p.deltaRotation = (endSpin - p.rotation) / life;

  const float angle = (c.angle + c.angleVar * c.randomMinus1To1()) * kDegToRad;
  if (c.emitterType == 1) {
    const float startRadius = c.maxRadius + c.maxRadiusVar * c.randomMinus1To1();
    const float endRadius = c.minRadius + c.minRadiusVar * c.randomMinus1To1();
    p.radius = startRadius;
    p.deltaRadius = (endRadius - startRadius) / life;
    p.angle = angle;
    p.degreesPerSecond =
        (c.rotatePerSecond + c.rotatePerSecondVar * c.randomMinus1To1()) * kDegToRad;
    p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
  } else {
    const float speed = c.speed + c.speedVar * c.randomMinus1To1();
    p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    p.radialAccel = c.radialAccel + c.radialAccelVar * c.randomMinus1To1();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * c.randomMinus1To1();
  }
}

void ParticleEffect::update(float dt) {
  if (dt <= 0) return;
  if (active_ && emissionRate_ > 0) {
    const float rate = 1.0f / emissionRate_;
    if (particleCount_ < totalParticles_) emitCounter_ += dt;
    while (particleCount_ < totalParticles_ && emitCounter_ >= rate) {
      emitParticle();
      emitCounter_ -= rate;
    }
    elapsed_ += dt;
    if (duration_ >= 0 && elapsed_ >= duration_) stopSystem();
  }

  const Config& c = *config_;
  int i = 0;
  while (i < particleCount_) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // Swap the last live particle into the hole: the pool never moves or grows.
      particles_[static_cast<size_t>(i)] = particles_[static_cast<size_t>(particleCount_ - 1)];
      --particleCount_;
      continue;
    }
    if (c.emitterType == 1) {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    } else {
      Vec2 radial;
      const float len = p.pos.length();
      if (len > 0) radial = p.pos * (1.0f / len);
      const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
      const Vec2 accel = radial * p.radialAccel + tangential + c.gravity;
      p.dir = p.dir + accel * dt;
      p.pos = p.pos + p.dir * dt;
    }
    p.color = Color4F{p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                      p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }

  if (!active_ && particleCount_ == 0 && autoRemoveOnFinish_ && getParent() != nullptr) {
    unscheduleUpdate();
    // Stay alive until the end of the frame: the scheduler is still walking its list.
    retain();
    removeFromParent();
    autorelease();
  }
}

void ParticleEffect::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
  if (renderer == nullptr || particleCount_ == 0 || texture_ == nullptr ||
      texture_->getWidth() == 0) {
    return;
  }
  const Color3B& tint = getColor();
  const float opacity = getOpacity() / 255.0f;
  for (int i = 0; i < particleCount_; ++i) {
    const Particle& p = particles_[static_cast<size_t>(i)];
    const float h = p.size * 0.5f;
    if (h <= 0) continue;
    const float r = -p.rotation * kDegToRad;  // degrees clockwise
    const float cs = std::cos(r) * h, sn = std::sin(r) * h;
    auto corner = [&](float sx, float sy) {
      // (sx, sy) in {-1, 1}: a corner of the square, rotated about the particle's centre.
      return nodeToWorld.apply(Vec2(p.pos.x + sx * cs - sy * sn, p.pos.y + sx * sn + sy * cs));
    };
    const Color4F col = clampColor(p.color);
    const uint8_t cr = toByte(col.r * tint.r / 255.0f), cg = toByte(col.g * tint.g / 255.0f),
                  cb = toByte(col.b * tint.b / 255.0f), ca = toByte(col.a * opacity);
    auto vertex = [&](const Vec2& at, float u, float v) {
      return QuadVertex{at.x, at.y, u, v, cr, cg, cb, ca};
    };
    Quad quad;
    quad.bl = vertex(corner(-1, -1), 0, 1);
    quad.br = vertex(corner(1, -1), 1, 1);
    quad.tl = vertex(corner(-1, 1), 0, 0);
    quad.tr = vertex(corner(1, 1), 1, 0);
    renderer->drawQuad(texture_, quad, config_->blend);
  }
}

}  // namespace engine
