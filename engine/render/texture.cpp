// Texture: RGBA8 pixels in memory; decodes image files with stb_image (the engine's only copy of
// its implementation lives here).
#include "engine/render/texture.h"

#include <cstring>

#include "engine/core/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace engine {

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                   const std::string& key) {
  Texture* texture = new (std::nothrow) Texture();
  if (texture == nullptr) return nullptr;
  if (width < 0 || height < 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) {
    logWarning("Texture: %dx%d pixels for '%s' do not match %zu bytes; using an empty texture",
               width, height, key.c_str(), rgba.size());
    width = height = 0;
    rgba.clear();
  }
  texture->width_ = width;
  texture->height_ = height;
  texture->opaque_ = width > 0 && height > 0;
  for (size_t i = 3; i < rgba.size() && texture->opaque_; i += 4) texture->opaque_ = rgba[i] == 255;
  texture->pixels_ = std::move(rgba);
  texture->key_ = key;
  texture->autorelease();
  return texture;
}

Texture* Texture::createRegion(Texture* page, int width, int height, const Rect& uv, bool opaque,
                               const std::string& key) {
  if (page == nullptr || width <= 0 || height <= 0) return nullptr;
  Texture* texture = new (std::nothrow) Texture();
  if (texture == nullptr) return nullptr;
  page->retain();
  texture->page_ = page->getPage();
  if (texture->page_ != page) {
    texture->page_->retain();
    page->release();
  }
  texture->width_ = width;
  texture->height_ = height;
  texture->region_ = uv;
  texture->opaque_ = opaque;
  texture->key_ = key;
  texture->autorelease();
  return texture;
}

Texture::~Texture() {
  if (page_ != nullptr) page_->release();
}

Texture* Texture::createWithImageData(const uint8_t* data, size_t size, const std::string& key) {
  if (data == nullptr || size == 0 || size > 0x7fffffffu) return nullptr;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (pixels == nullptr) return nullptr;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  std::memcpy(rgba.data(), pixels, rgba.size());
  stbi_image_free(pixels);
  return createWithPixels(w, h, std::move(rgba), key);
}

}  // namespace engine
