// Texture: RGBA8 pixels in memory; decodes image files with stb_image (the engine's only copy of
// its implementation lives here).
#include "engine/render/texture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// Only PNG is ever decoded (createWithImageData checks the header first); the cap on each side
// also holds inside the decoder.
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 4096
#include <stb_image.h>

namespace engine {

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                   const std::string& key) {
  return createWithInit<Texture>(initWith([&](Texture* texture) {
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
    for (size_t i = 3; i < rgba.size() && texture->opaque_; i += 4)
      texture->opaque_ = rgba[i] == 255;
    texture->pixels_ = std::move(rgba);
    texture->key_ = key;
    return true;
  }));
}

Texture* Texture::createRegion(Texture* page, int width, int height, const Rect& uv, bool opaque,
                               const std::string& key) {
  if (page == nullptr || width <= 0 || height <= 0) return nullptr;
  return createWithInit<Texture>(initWith([&](Texture* texture) {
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
    return true;
  }));
}

void Texture::moveRegion(Texture* page, const Rect& uv) {
  if (page_ == nullptr || page == nullptr || page == this) return;
  page->retain();
  page_->release();
  page_ = page;
  region_ = uv;
}

namespace {

std::vector<std::pair<int, std::function<void(const Texture*)>>>& destroyObservers() {
  static auto* all = new std::vector<std::pair<int, std::function<void(const Texture*)>>>();
  return *all;
}

}  // namespace

Texture::~Texture() {
  for (auto& entry : destroyObservers()) entry.second(this);
  if (page_ != nullptr) page_->release();
}

int Texture::addDestroyObserver(std::function<void(const Texture*)> observer) {
  static int nextId = 1;
  destroyObservers().emplace_back(nextId, std::move(observer));
  return nextId++;
}

void Texture::removeDestroyObserver(int id) {
  auto& all = destroyObservers();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (it->first == id) {
      all.erase(it);
      return;
    }
  }
}

void Texture::dropPixels() {
  if (!restorer_ || page_ != nullptr) return;
  std::vector<uint8_t>().swap(pixels_);
}

bool Texture::ensurePixels() {
  const size_t expected = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u;
  if (pixels_.size() == expected) return true;
  if (!restorer_) return false;
  std::vector<uint8_t> rgba;
  if (!restorer_(rgba) || rgba.size() != expected) {
    logWarning("Texture: cannot get the pixels of '%s' again", key_.c_str());
    return false;
  }
  pixels_ = std::move(rgba);
  return true;
}

bool Texture::findSolidTexel() {
  if (page_ != nullptr || width_ < 2 || height_ < 2) return false;
  const size_t w = static_cast<size_t>(width_), h = static_cast<size_t>(height_);
  if (pixels_.size() != w * h * 4u) return false;
  auto white = [&](size_t x, size_t y) {
    const uint8_t* p = &pixels_[(y * w + x) * 4u];
    return (p[0] & p[1] & p[2] & p[3]) == 255;
  };
  for (size_t y = 0; y + 1 < h; ++y) {
    for (size_t x = 0; x + 1 < w; ++x) {
      if (white(x, y) && white(x + 1, y) && white(x, y + 1) && white(x + 1, y + 1)) {
        // The corner the four texels share: linear filtering there mixes only them, and the
        // nearest texel is one of them.
        solidTexel_ = Vec2(static_cast<float>(x + 1) / static_cast<float>(w),
                           static_cast<float>(y + 1) / static_cast<float>(h));
        return true;
      }
    }
  }
  return false;
}

namespace {

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// What the chunks of a PNG file say before any pixel is decoded.
struct PngFacts {
  uint32_t width = 0, height = 0;
  uint8_t colorType = 0;
  bool hasTransparency = false;  // a tRNS chunk with an entry below 255
  bool hasEmptyIdat = false;
};

// The checks made before decoding: signature, header, size cap, every chunk inside the file.
// Returns the refusal, or an empty string.
std::string checkPng(const uint8_t* data, size_t size, PngFacts& facts) {
  // The game's images are PNG: the signature, then the IHDR chunk with width and height.
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (data == nullptr || size < 24 || std::memcmp(data, kSignature, 8) != 0 ||
      std::memcmp(data + 12, "IHDR", 4) != 0)
    return "not a PNG image";
  if (size > 0x7fffffffu) return "file too large";
  facts.width = be32(data + 16);
  facts.height = be32(data + 20);
  if (facts.width > static_cast<uint32_t>(Texture::kMaxSide) ||
      facts.height > static_cast<uint32_t>(Texture::kMaxSide))
    return std::to_string(facts.width) + "x" + std::to_string(facts.height) +
           " pixels, more than " + std::to_string(Texture::kMaxSide) + " a side";
  facts.colorType = size > 25 ? data[25] : 0;
  // Every chunk must lie inside the file: the decoder sizes its buffer from a chunk's length
  // before it reads the chunk (a 70-byte file claiming a 2 GB chunk took 2 GB).
  for (size_t at = 8;;) {
    if (at + 12 > size) return "damaged PNG (truncated chunk)";
    const uint32_t length = be32(data + at);
    // Empty IDAT chunks carry nothing, but the decoder copies from them to a null buffer
    // (undefined even for no bytes): they are left out before decoding.
    facts.hasEmptyIdat =
        facts.hasEmptyIdat || (length == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0);
    const uint64_t next = at + 12 + uint64_t{length};
    if (next > size) return "damaged PNG (a chunk runs past the end of the file)";
    if (std::memcmp(data + at + 4, "tRNS", 4) == 0) {
      for (uint32_t i = 0; i < length && !facts.hasTransparency; ++i)
        facts.hasTransparency = data[at + 8 + i] != 255 || facts.colorType != 3;
    }
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
    at = static_cast<size_t>(next);
  }
  return std::string();
}

}  // namespace

bool Texture::readPngHeader(const uint8_t* data, size_t size, int& width, int& height, bool& opaque,
                            std::string* why) {
  PngFacts facts;
  const std::string refusal = checkPng(data, size, facts);
  if (!refusal.empty()) {
    if (why != nullptr) *why = refusal;
    return false;
  }
  width = static_cast<int>(facts.width);
  height = static_cast<int>(facts.height);
  // Grey, colour and palette images are opaque unless transparency entries say otherwise; the
  // alpha of grey+alpha and RGBA images is known only after decoding.
  const uint8_t type = facts.colorType;
  opaque =
      width > 0 && height > 0 && (type == 0 || type == 2 || type == 3) && !facts.hasTransparency;
  return true;
}

Texture* Texture::createPainted(int width, int height, Painter painter, const std::string& key) {
  if (width <= 0 || height <= 0 || !painter) return nullptr;
  if (std::vector<uint8_t>().max_size() / 4 / static_cast<size_t>(width) <
      static_cast<size_t>(height))
    return nullptr;
  return createWithInit<Texture>(initWith([&](Texture* texture) {
    texture->width_ = width;
    texture->height_ = height;
    texture->key_ = key;
    texture->painter_ = std::move(painter);
    // Whoever needs the whole pixels in memory gets the pieces composed.
    const Painter& paint = texture->painter_;
    texture->restorer_ = [paint, width, height](std::vector<uint8_t>& rgba) {
      rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
      // A piece that cannot be had is logged by the painter and left clear: the page is whole.
      paint([&rgba, width, height](int x, int y, int w, int h, const uint8_t* src) {
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height) return;
        for (int row = 0; row < h; ++row) {
          std::memcpy(&rgba[(static_cast<size_t>(y + row) * width + x) * 4],
                      src + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
        }
      });
      return true;
    };
    return true;
  }));
}

Texture* Texture::createWithImageData(const uint8_t* data, size_t size, const std::string& key,
                                      std::string* why) {
  Texture* texture = nullptr;
  decodePng(
      data, size,
      [&](int w, int h, const uint8_t* pixels) {
        std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * h * 4u);
        texture = createWithPixels(w, h, std::move(rgba), key);
      },
      why);
  return texture;
}

bool Texture::decodePng(const uint8_t* data, size_t size, const DecodedUse& use, std::string* why) {
  auto refuse = [why](const std::string& what) {
    if (why != nullptr) *why = what;
    return false;
  };
  PngFacts facts;
  const std::string refusal = checkPng(data, size, facts);
  if (!refusal.empty()) return refuse(refusal);
  auto emptyIdat = [&](size_t at) {
    return be32(data + at) == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0;
  };
  const bool hasEmptyIdat = facts.hasEmptyIdat;
  std::vector<uint8_t> stripped;
  if (hasEmptyIdat) {
    stripped.assign(data, data + 8);
    size_t at = 8;
    for (; at + 12 <= size;) {
      const uint64_t next = at + 12 + uint64_t{be32(data + at)};
      if (next > size) break;
      if (!emptyIdat(at)) stripped.insert(stripped.end(), data + at, data + next);
      at = static_cast<size_t>(next);
    }
    stripped.insert(stripped.end(), data + at, data + size);
  }
  if (!stripped.empty()) {
    data = stripped.data();
    size = stripped.size();
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (pixels == nullptr) {
    // Some failures set no reason.
    const char* reason = stbi_failure_reason();
    return refuse(std::string("damaged PNG (") + (reason != nullptr ? reason : "undecodable") +
                  ")");
  }
  use(w, h, pixels);
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine
