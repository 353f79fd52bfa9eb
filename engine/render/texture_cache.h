// TextureCache: each image file is decoded once per process, whatever screen asks for it. The
// director owns it (and hands it on across Director::reset); nodes reach it through NodeHooks.
#pragma once

#include <map>
#include <string>

namespace engine {

class Texture;

class TextureCache {
 public:
  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache() { removeAll(); }
  // The texture for an asset name (retained by the cache). A missing or undecodable file logs one
  // line naming it and gives an empty texture of size 0 (also cached, so it logs once).
  Texture* addImage(const std::string& filename);
  size_t size() const { return textures_.size(); }
  unsigned long decodeCount() const { return decodes_; }
  // Forgets every texture (GPU handles must already be released by the renderer).
  void removeAll();

 private:
  std::map<std::string, Texture*> textures_;
  unsigned long decodes_ = 0;
};

}  // namespace engine
