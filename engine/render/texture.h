// Texture: decoded RGBA pixels (straight alpha) and, once a GL renderer has uploaded them, the GL
// texture name. A texture of size 0 stands for an image that could not be loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class Texture : public Ref {
 public:
  // Both factories return autoreleased textures: retain one to keep it past the frame.
  // Takes RGBA8 pixels of width x height (may be 0 x 0).
  static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                   const std::string& key = "");
  // Decodes PNG (or any stb_image format) bytes; nullptr when undecodable.
  static Texture* createWithImageData(const uint8_t* data, size_t size,
                                      const std::string& key = "");

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  const std::vector<uint8_t>& getPixels() const { return pixels_; }
  std::vector<uint8_t>& mutablePixels() { return pixels_; }
  const std::string& getKey() const { return key_; }
  // Incremented whenever the pixels change, so renderers know to upload again.
  unsigned getVersion() const { return version_; }
  void markDirty() { ++version_; }

  // Renderer-owned GPU handle and the version it holds.
  unsigned gpuHandle = 0;
  unsigned gpuVersion = 0;

 private:
  Texture() = default;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  std::string key_;
  unsigned version_ = 1;
};

}  // namespace engine
