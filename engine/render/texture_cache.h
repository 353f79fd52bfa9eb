// TextureCache: each image file is decoded once per process, whatever screen asks for it.
#pragma once

#include <map>
#include <string>

namespace engine {

class Texture;

class TextureCache {
 public:
  static TextureCache* getInstance();
  // The texture for an asset name (retained by the cache). A missing or undecodable file logs one
  // line naming it and gives an empty texture of size 0 (also cached, so it logs once).
  Texture* addImage(const std::string& filename);
  // A 1x1 white texture for solid quads.
  Texture* whiteTexture();
  size_t size() const { return textures_.size(); }
  unsigned long decodeCount() const { return decodes_; }
  // Forgets every texture (GPU handles must already be released by the renderer).
  void removeAll();

 private:
  TextureCache() = default;
  std::map<std::string, Texture*> textures_;
  Texture* white_ = nullptr;
  unsigned long decodes_ = 0;
};

}  // namespace engine
