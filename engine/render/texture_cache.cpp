// TextureCache: decodes each image file once; a file that cannot be loaded is logged once and
// stands as an empty texture.
#include "engine/render/texture_cache.h"

#include <vector>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine {

Texture* TextureCache::addImage(const std::string& filename) {
  auto it = textures_.find(filename);
  if (it != textures_.end()) return it->second;

  Texture* texture = nullptr;
  std::vector<uint8_t> data;
  if (!FileUtils::getInstance()->getData(filename, data)) {
    logWarning("TextureCache: cannot read image file '%s'", filename.c_str());
  } else {
    ++decodes_;
    std::string why;
    texture = Texture::createWithImageData(data.data(), data.size(), filename, &why);
    if (texture == nullptr)
      logWarning("TextureCache: cannot decode image file '%s' (%s)", filename.c_str(), why.c_str());
  }
  if (texture == nullptr) texture = Texture::createWithPixels(0, 0, {}, filename);
  if (texture == nullptr) return nullptr;  // out of memory
  texture->retain();
  textures_[filename] = texture;
  return texture;
}

void TextureCache::removeAll() {
  for (auto& entry : textures_) entry.second->release();
  textures_.clear();
}

}  // namespace engine
