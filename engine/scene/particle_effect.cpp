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
#include "engine/scene/particle_config.h"
#include "engine/store/dictionary.h"

namespace engine {

namespace {

// An embedded texture is a small PNG; its inflated bytes are capped well above any real one.
constexpr size_t kMaxInflatedTexture = 16u << 20;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;

Color4F clampColor(Color4F c) {
  auto c01 = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
  return Color4F{c01(c.r), c01(c.g), c01(c.b), c01(c.a)};
}

uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.0f), 1.0f) * 255.0f));
}

}  // namespace

// Uniform in [-1, 1]. The effect's own generator: particles look random but never consume the
// game's random sequence, and a run repeats exactly.
float ParticleEffect::randomMinus1To1() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_) / 4294967295.0f * 2.0f - 1.0f;
}

ParticleEffect* ParticleEffect::create(const std::string& plistFile) {
  return createWithInit<ParticleEffect>(
      initWith([&](ParticleEffect* effect) { return effect->initWithFile(plistFile); }));
}

ParticleEffect::ParticleEffect() = default;

ParticleEffect::~ParticleEffect() = default;

bool ParticleEffect::initWithFile(const std::string& plistFile) {
  if (!Node::init()) return false;
  fileName_ = plistFile;
  config_.reset(new (std::nothrow) ParticleConfig());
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

  if (!ParticleConfig::fromDictionary(dict, plistFile, *config_)) return true;
  for (char ch : plistFile) rng_ = (rng_ ^ static_cast<uint8_t>(ch)) * 16777619u;
  if (rng_ == 0) rng_ = 1;
  // The designer's emitter position is where the effect starts; screens usually place it anew.
  setPosition(config_->sourcePosition);
  totalParticles_ = config_->totalParticles;
  particles_.resize(static_cast<size_t>(totalParticles_));
  emissionRate_ = config_->emissionRate;
  duration_ = config_->duration;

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
    texture_.reset(hooks->textureCache()->addImage(textureName));
    return;
  }
  auto it = dict.find("textureImageData");
  if (it == dict.end()) {
    logWarning("ParticleEffect: '%s' has no texture ('%s' not found, no textureImageData)",
               fileName_.c_str(), textureName.c_str());
    return;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  bool ok = true;
  if (it->second.getType() == Value::Type::Data) {
    bytes = it->second.asData();
  } else if (!decodeBase64(it->second.asString(), bytes)) {
    ok = false;
    why = "bad base64";
  }
  if (ok && bytes.empty()) {
    ok = false;
    why = "no bytes";
  }
  // The format also allows a plain PNG; a compressed one is inflated first.
  if (ok && isCompressed(bytes)) {
    std::vector<uint8_t> inflated;
    ok = inflateBytes(bytes, kMaxInflatedTexture, inflated, &why);
    bytes.swap(inflated);
  }
  if (ok) {
    texture_.reset(Texture::createWithImageData(bytes.data(), bytes.size(),
                                                fileName_ + "#" + textureName, &why));
  }
  if (texture_ == nullptr) {
    logWarning("ParticleEffect: '%s': textureImageData is not a decodable image (%s)",
               fileName_.c_str(), why.c_str());
    return;
  }
  // Named by its pixels too: another file of the same name (another asset folder) is another
  // image to the renderer.
  uint32_t hash = 2166136261u;  // FNV-1a
  for (uint8_t byte : texture_->getPixels()) hash = (hash ^ byte) * 16777619u;
  ownKey_ = texture_->getKey() + "#" + std::to_string(hash);
  // A white core (as a star's) lets a solid colour drawn over the particles, such as a screen
  // fade, join their batch.
  texture_->findSolidTexel();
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
  const ParticleConfig& c = *config_;
  Particle& p = particles_[static_cast<size_t>(particleCount_++)];
  p.timeToLive = std::max(0.0f, c.life + c.lifeVar * randomMinus1To1());
  const float life = std::max(p.timeToLive, 1e-6f);
  p.pos = Vec2(c.posVar.x * randomMinus1To1(), c.posVar.y * randomMinus1To1());
  p.startPos = Vec2();

  const Color4F start = clampColor({c.startColor.r + c.startColorVar.r * randomMinus1To1(),
                                    c.startColor.g + c.startColorVar.g * randomMinus1To1(),
                                    c.startColor.b + c.startColorVar.b * randomMinus1To1(),
                                    c.startColor.a + c.startColorVar.a * randomMinus1To1()});
  const Color4F end = clampColor({c.endColor.r + c.endColorVar.r * randomMinus1To1(),
                                  c.endColor.g + c.endColorVar.g * randomMinus1To1(),
                                  c.endColor.b + c.endColorVar.b * randomMinus1To1(),
                                  c.endColor.a + c.endColorVar.a * randomMinus1To1()});
  p.color = start;
  p.deltaColor = Color4F{(end.r - start.r) / life, (end.g - start.g) / life,
                         (end.b - start.b) / life, (end.a - start.a) / life};

  p.size = std::max(0.0f, c.startSize + c.startSizeVar * randomMinus1To1());
  if (c.endSize == -1.0f) {  // -1: keep the start size
    p.deltaSize = 0;
  } else {
    const float endSize = std::max(0.0f, c.endSize + c.endSizeVar * randomMinus1To1());
    p.deltaSize = (endSize - p.size) / life;
  }
  p.rotation = c.startSpin + c.startSpinVar * randomMinus1To1();
  const float endSpin = c.endSpin + c.endSpinVar * randomMinus1To1();
  p.deltaRotation = (endSpin - p.rotation) / life;

  const float angle = (c.angle + c.angleVar * randomMinus1To1()) * kDegToRad;
  if (c.emitterType == 1) {
    const float startRadius = c.maxRadius + c.maxRadiusVar * randomMinus1To1();
    const float endRadius = c.minRadius + c.minRadiusVar * randomMinus1To1();
    p.radius = startRadius;
    p.deltaRadius = (endRadius - startRadius) / life;
    p.angle = angle;
    p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * randomMinus1To1()) * kDegToRad;
    p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
  } else {
    const float speed = c.speed + c.speedVar * randomMinus1To1();
    p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    p.radialAccel = c.radialAccel + c.radialAccelVar * randomMinus1To1();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * randomMinus1To1();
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

  const ParticleConfig& c = *config_;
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
  Texture* texture = texture_.get();
  if (!ownKey_.empty()) {
    // From the renderer's own page (when it fits there): a host's icon and a fade drawn over
    // the particles then join their batch.
    Texture* own = renderer->ownTexture(ownKey_, texture_->getWidth(), texture_->getHeight(),
                                        [this] { return texture_->getPixels(); });
    if (own != nullptr) texture = own;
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
    renderer->drawQuad(texture, quad, config_->blend);
  }
}

}  // namespace engine
