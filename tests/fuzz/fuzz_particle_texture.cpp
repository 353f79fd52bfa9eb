// Fuzz target: the texture bytes a particle file embeds (base64 in textureImageData, plain or
// gzip/zlib compressed), through the loader's inflate, decode and the counting renderer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/particle_effect.h"
#include "engine/scene/scene.h"
#include "fuzz_support.h"

namespace {

// Wraps the raw input in base64 inside a small, otherwise valid particle file, so mutations reach
// the embedded texture's decoding instead of being spent on the XML around it. The effect runs for
// ten frames, and a texture it ends up with must keep both sides within kMaxSide.
std::string base64(const uint8_t* in, size_t n) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    // Missing bytes of the last group count as zero bits and their digits become '='. The single
    // byte 0x4D gives indices 19 and 16, so "TQ==".
    uint32_t v = static_cast<uint32_t>(in[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(in[i + 1]) << 8;
    if (i + 2 < n) v |= in[i + 2];
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < n ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < n ? digits[v & 63] : '=';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The base64 alphabet has no '<' or '&', so no input can break out of the string element.
  const std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
      "<key>maxParticles</key><integer>20</integer>"
      "<key>particleLifespan</key><real>1</real>"
      "<key>startParticleSize</key><real>16</real>"
      "<key>startColorAlpha</key><real>1</real>"
      "<key>textureFileName</key><string>not_there.png</string>"
      "<key>textureImageData</key><string>" +
      base64(data, size) + "</string></dict></plist>";
  const std::string file =
      fuzz::scratchFile(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), "texture.plist");
  fuzz::CountingRenderer renderer;
  fuzz::freshEngine(renderer);
  engine::Scene* scene = engine::Scene::create();
  engine::ParticleEffect* effect = engine::ParticleEffect::create(file);
  if (effect != nullptr) scene->addChild(effect);
  fuzz::show(scene, 10);
  // Read before endEngine(), which replaces the scene holding the effect and empties the texture
  // cache.
  engine::Texture* texture = effect != nullptr ? effect->getTexture() : nullptr;
  if (texture != nullptr && (texture->getWidth() > engine::Texture::kMaxSide ||
                             texture->getHeight() > engine::Texture::kMaxSide))
    __builtin_trap();
  fuzz::endEngine();
  return 0;
}
