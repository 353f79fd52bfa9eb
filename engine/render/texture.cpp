// Texture: RGBA8 pixels in memory; decodes image files with stb_image (the engine's only copy of
// its implementation lives here).
#include "engine/render/texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/inflate.h"
#include "engine/core/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// Only PNG is ever decoded (createWithImageData checks the header first); the cap on each side
// also holds inside the decoder.
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 4096
// Every buffer the decoder takes starts zeroed and grows zeroed: a damaged stream that copies
// from bytes it never wrote (deflate distance codes 30 and 31 read as distance 0) then gives
// zeros, never what the memory held before. (The row decoder's inflater refuses such a stream,
// which then comes here.)
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC_SIZED(p, oldSize, newSize) engine::zeroGrown(p, oldSize, newSize)
#define STBI_FREE(p) std::free(p)
namespace engine {
namespace {
void* zeroGrown(void* p, size_t oldSize, size_t newSize) {
  void* grown = std::realloc(p, newSize);
  if (grown != nullptr && newSize > oldSize)
    std::memset(static_cast<uint8_t*>(grown) + oldSize, 0, newSize - oldSize);
  return grown;
}
}  // namespace
}  // namespace engine
#include <stb_image.h>

namespace engine {

namespace {

// Whether every pixel's alpha is 255: a block of pixels at a time with no branch inside it, so
// the compiler can vectorise the test (a 768 x 1024 page is 3 MB to look through).
bool allOpaque(const std::vector<uint8_t>& rgba) {
  constexpr size_t kBlock = 1024;
  const uint8_t* p = rgba.data();
  const size_t pixels = rgba.size() / 4;
  for (size_t at = 0; at < pixels; at += kBlock) {
    const size_t end = std::min(pixels, at + kBlock);
    uint8_t alpha = 255;
    for (size_t i = at; i < end; ++i) alpha &= p[i * 4 + 3];
    if (alpha != 255) return false;
  }
  return true;
}

}  // namespace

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
    texture->opaque_ = width > 0 && height > 0 && allOpaque(rgba);
    texture->pixels_ = std::move(rgba);
    texture->key_ = key;
    return true;
  }));
}

Texture* Texture::createRegion(Texture* page, int width, int height, const Rect& uv, bool opaque,
                               const std::string& key) {
  if (page == nullptr || width <= 0 || height <= 0) return nullptr;
  return createWithInit<Texture>(initWith([&](Texture* texture) {
    texture->page_.reset(page->getPage());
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
  page_.reset(page);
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
  // page_ goes after the observers have seen this texture.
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
  int plteChunks = 0;
  uint32_t plteLength = 0, trnsLength = 0;  // of the first PLTE and tRNS chunks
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
    if (std::memcmp(data + at + 4, "PLTE", 4) == 0) {
      // A PNG has one palette at most. With two, the whole-image decoder keeps the last and
      // reads colours past its entries from memory it never cleared.
      if (facts.plteChunks++ > 0) return "damaged PNG (more than one PLTE chunk)";
      facts.plteLength = length;
    }
    if (std::memcmp(data + at + 4, "tRNS", 4) == 0) {
      if (facts.trnsLength == 0) facts.trnsLength = length;
      for (uint32_t i = 0; i < length && !facts.hasTransparency; ++i)
        facts.hasTransparency = data[at + 8 + i] != 255 || facts.colorType != 3;
    }
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
    at = static_cast<size_t>(next);
  }
  return std::string();
}

// checkPng with its refusal put in why (when given); false when refused.
bool passesChecks(const uint8_t* data, size_t size, PngFacts& facts, std::string* why) {
  const std::string refusal = checkPng(data, size, facts);
  if (refusal.empty()) return true;
  if (why != nullptr) *why = refusal;
  return false;
}

}  // namespace

bool Texture::readPngHeader(const uint8_t* data, size_t size, int& width, int& height, bool& opaque,
                            std::string* why) {
  PngFacts facts;
  if (!passesChecks(data, size, facts, why)) return false;
  width = static_cast<int>(facts.width);
  height = static_cast<int>(facts.height);
  // Grey, colour and palette images are opaque unless transparency entries say otherwise; the
  // alpha of grey+alpha and RGBA images is known only after decoding.
  const uint8_t type = facts.colorType;
  opaque =
      width > 0 && height > 0 && (type == 0 || type == 2 || type == 3) && !facts.hasTransparency;
  return true;
}

Texture* Texture::createPainted(int width, int height, Parts parts, const std::string& key,
                                bool opaque) {
  if (width <= 0 || height <= 0 || !parts.paint) return nullptr;
  if (std::vector<uint8_t>().max_size() / 4 / static_cast<size_t>(width) <
      static_cast<size_t>(height))
    return nullptr;
  return createWithInit<Texture>(initWith([&](Texture* texture) {
    texture->width_ = width;
    texture->height_ = height;
    texture->key_ = key;
    texture->opaque_ = opaque;
    texture->parts_ = std::move(parts);
    // Whoever needs the whole pixels in memory gets the pieces composed.
    texture->restorer_ = [texture, width, height](std::vector<uint8_t>& rgba) {
      rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
      // A piece that cannot be had is logged by the painter and left clear: the page is whole.
      texture->paint([&rgba, width, height](int x, int y, int w, int h, const uint8_t* src) {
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

bool Texture::paint(const Piece& put) const {
  if (!parts_.paint) return false;
  bool all = true;
  for (size_t i = 0; i < parts_.count; ++i) all = parts_.paint(i, put) && all;
  return all;
}

Texture* Texture::createWithImageData(const uint8_t* data, size_t size, const std::string& key,
                                      std::string* why) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!decodePngPixels(data, size, w, h, rgba, why)) return nullptr;
  return createWithPixels(w, h, std::move(rgba), key);
}

bool Texture::decodePng(const uint8_t* data, size_t size, const DecodedUse& use, std::string* why) {
  auto refuse = [why](const std::string& what) {
    if (why != nullptr) *why = what;
    return false;
  };
  PngFacts facts;
  const std::string refusal = checkPng(data, size, facts);
  if (!refusal.empty()) return refuse(refusal);
  // The whole-image decoder is given a copy without empty IDAT chunks (it copies from them to a
  // null buffer) and with a short palette filled up to 256 entries of opaque black: it keeps the
  // palette in memory it never clears, so an index past the entries would give whatever that
  // memory held (the row decoder, and other decoders, give opaque black). A tRNS chunk longer
  // than the palette is left for the decoder to refuse. Chunk CRCs are not checked by it.
  const uint32_t entries = facts.plteLength / 3;
  const bool padPalette = facts.colorType == 3 && facts.plteChunks == 1 && entries > 0 &&
                          entries < 256 && facts.plteLength % 3 == 0 && facts.trnsLength <= entries;
  std::vector<uint8_t> prepared;
  if (facts.hasEmptyIdat || padPalette) {
    prepared.assign(data, data + 8);
    size_t at = 8;
    for (; at + 12 <= size;) {
      const uint32_t length = be32(data + at);
      const uint64_t next = at + 12 + uint64_t{length};
      if (next > size) break;
      const uint8_t* tag = data + at + 4;
      if (length == 0 && std::memcmp(tag, "IDAT", 4) == 0) {
        // left out
      } else if (padPalette && std::memcmp(tag, "PLTE", 4) == 0) {
        const uint8_t full[4] = {0, 0, 3, 0};  // 768: 256 entries
        prepared.insert(prepared.end(), full, full + 4);
        prepared.insert(prepared.end(), tag, tag + 4 + length);
        prepared.insert(prepared.end(), size_t{768} - length, 0);
        prepared.insert(prepared.end(), data + next - 4, data + next);
      } else {
        prepared.insert(prepared.end(), data + at, data + next);
      }
      at = static_cast<size_t>(next);
    }
    prepared.insert(prepared.end(), data + at, data + size);
    data = prepared.data();
    size = prepared.size();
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

namespace {

// The 8-bit, non-interlaced PNGs the game ships, decoded row by row: the inflated rows (about a
// byte a pixel for a palette image) are in memory, the RGBA only a band at a time. Anything
// else (other depths, interlacing, odd chunks) is left to stb_image, decoded whole.
class RowDecoder {
 public:
  // Reads the chunks; false when the file is not one this decoder takes.
  bool open(const uint8_t* data, size_t size) {
    if (size < 33 || be32(data + 8) != 13) return false;
    width_ = static_cast<int>(be32(data + 16));
    height_ = static_cast<int>(be32(data + 20));
    const uint8_t depth = data[24], compression = data[26], filter = data[27], interlace = data[28];
    type_ = data[25];
    if (width_ <= 0 || height_ <= 0 || depth != 8 || compression != 0 || filter != 0 ||
        interlace != 0)
      return false;
    switch (type_) {
      case 0:
        channels_ = 1;
        break;
      case 2:
        channels_ = 3;
        break;
      case 3:
        channels_ = 1;
        break;
      case 4:
        channels_ = 2;
        break;
      case 6:
        channels_ = 4;
        break;
      default:
        return false;
    }
    for (int i = 0; i < 256; ++i) {
      uint8_t* entry = palette_[i];
      entry[0] = entry[1] = entry[2] = 0;
      entry[3] = 255;
    }
    int paletteSize = 0;
    bool ended = false;
    for (size_t at = 8 + 25; at + 12 <= size;) {
      const uint32_t length = be32(data + at);
      const uint8_t* tag = data + at + 4;
      const uint8_t* body = data + at + 8;
      if (at + 12 + uint64_t{length} > size) return false;
      if (std::memcmp(tag, "IDAT", 4) == 0) {
        if (type_ == 3 && paletteSize == 0) return false;
        idat_.insert(idat_.end(), body, body + length);
      } else if (std::memcmp(tag, "PLTE", 4) == 0) {
        if (paletteSize != 0 || !idat_.empty() || length == 0 || length % 3 != 0 ||
            length > 256 * 3)
          return false;
        paletteSize = static_cast<int>(length / 3);
        for (int i = 0; i < paletteSize; ++i) std::memcpy(palette_[i], body + i * 3, 3);
      } else if (std::memcmp(tag, "tRNS", 4) == 0) {
        if (!idat_.empty() || hasKey_) return false;
        if (type_ == 3) {
          if (paletteSize == 0 || length > static_cast<uint32_t>(paletteSize)) return false;
          for (uint32_t i = 0; i < length; ++i) palette_[i][3] = body[i];
        } else if ((type_ == 0 && length == 2) || (type_ == 2 && length == 6)) {
          // The colour key's samples are 16 bits; an 8-bit image uses their low bytes.
          for (uint32_t i = 0; i < length / 2; ++i) key_[i] = body[i * 2 + 1];
          hasKey_ = true;
        } else {
          return false;
        }
      } else if (std::memcmp(tag, "IEND", 4) == 0) {
        ended = true;
        break;
      } else if ((tag[0] & 0x20) == 0) {
        return false;  // a critical chunk this decoder does not know
      }
      at += 12 + length;
    }
    return ended && !idat_.empty();
  }

  // Inflates and unfilters every row; false for a damaged stream (nothing has been handed out).
  bool inflate() {
    stride_ = static_cast<size_t>(width_) * channels_;
    const size_t expected = (stride_ + 1) * static_cast<size_t>(height_);
    if (expected > 0x7fffffffu || idat_.size() > 0x7fffffffu) return false;
    // Not zeroed first: the inflater writes every byte it hands back, and fewer is a failure.
    rows_.reset(new uint8_t[expected]);
    const long got = inflateZlibInto(idat_.data(), idat_.size(), rows_.get(), expected);
    std::vector<uint8_t>().swap(idat_);
    if (got != static_cast<long>(expected)) return false;
    const size_t bpp = static_cast<size_t>(channels_);
    const uint8_t* prior = nullptr;
    for (int y = 0; y < height_; ++y) {
      uint8_t* row = rows_.get() + static_cast<size_t>(y) * (stride_ + 1);
      const uint8_t filter = row[0];
      uint8_t* x = row + 1;
      switch (filter) {
        case 0:
          break;
        case 1:
          for (size_t i = bpp; i < stride_; ++i) x[i] = static_cast<uint8_t>(x[i] + x[i - bpp]);
          break;
        case 2:
          if (prior != nullptr)
            for (size_t i = 0; i < stride_; ++i) x[i] = static_cast<uint8_t>(x[i] + prior[i]);
          break;
        case 3:
          for (size_t i = 0; i < stride_; ++i) {
            const int left = i >= bpp ? x[i - bpp] : 0, up = prior != nullptr ? prior[i] : 0;
            x[i] = static_cast<uint8_t>(x[i] + ((left + up) >> 1));
          }
          break;
        case 4:
          for (size_t i = 0; i < stride_; ++i) {
            const int a = i >= bpp ? x[i - bpp] : 0, b = prior != nullptr ? prior[i] : 0,
                      c = i >= bpp && prior != nullptr ? prior[i - bpp] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            x[i] = static_cast<uint8_t>(x[i] + predicted);
          }
          break;
        default:
          return false;
      }
      prior = x;
    }
    return true;
  }

  int width() const { return width_; }
  int height() const { return height_; }

  // Writes rows [y0, y0 + rows) as RGBA8 to out.
  void convert(int y0, int rows, uint8_t* out) const {
    // One loop per colour type, chosen once per row rather than once per pixel.
    uint8_t* o = out;
    const size_t w = static_cast<size_t>(width_);
    for (int y = y0; y < y0 + rows; ++y, o += w * 4) {
      const uint8_t* s = rows_.get() + static_cast<size_t>(y) * (stride_ + 1) + 1;
      switch (type_) {
        case 0:
          for (size_t x = 0; x < w; ++x) {
            uint8_t* p = o + x * 4;
            p[0] = p[1] = p[2] = s[x];
            p[3] = hasKey_ && s[x] == key_[0] ? 0 : 255;
          }
          break;
        case 2:
          for (size_t x = 0; x < w; ++x) {
            const uint8_t* q = s + x * 3;
            uint8_t* p = o + x * 4;
            p[0] = q[0];
            p[1] = q[1];
            p[2] = q[2];
            p[3] = hasKey_ && q[0] == key_[0] && q[1] == key_[1] && q[2] == key_[2] ? 0 : 255;
          }
          break;
        case 3:
          for (size_t x = 0; x < w; ++x) std::memcpy(o + x * 4, palette_[s[x]], 4);
          break;
        case 4:
          for (size_t x = 0; x < w; ++x) {
            uint8_t* p = o + x * 4;
            p[0] = p[1] = p[2] = s[x * 2];
            p[3] = s[x * 2 + 1];
          }
          break;
        default:
          std::memcpy(o, s, w * 4);
          break;
      }
    }
  }

  // Hands the rows to band, at most bandRows of RGBA8 at a time.
  void emit(int bandRows, const Texture::Band& band) const {
    bandRows = std::max(1, std::min(bandRows, height_));
    std::vector<uint8_t> out(static_cast<size_t>(width_) * bandRows * 4u);
    for (int y0 = 0; y0 < height_; y0 += bandRows) {
      const int rows = std::min(bandRows, height_ - y0);
      convert(y0, rows, out.data());
      band(width_, height_, y0, rows, out.data());
    }
  }

 private:
  int width_ = 0, height_ = 0, channels_ = 0;
  uint8_t type_ = 0;
  size_t stride_ = 0;
  uint8_t palette_[256][4];
  uint8_t key_[3] = {0, 0, 0};
  bool hasKey_ = false;
  std::vector<uint8_t> idat_;
  std::unique_ptr<uint8_t[]> rows_;
};

}  // namespace

bool Texture::decodePngBands(const uint8_t* data, size_t size, int bandRows, const Band& band,
                             std::string* why) {
  PngFacts facts;
  if (!passesChecks(data, size, facts, why)) return false;
  {
    RowDecoder rows;
    if (rows.open(data, size) && rows.inflate()) {
      rows.emit(bandRows, band);
      return true;
    }
  }
  return decodePng(
      data, size,
      [&](int w, int h, const uint8_t* rgba) {
        for (int y = 0; y < h; y += std::max(1, bandRows)) {
          const int rows = std::min(std::max(1, bandRows), h - y);
          band(w, h, y, rows, rgba + static_cast<size_t>(y) * w * 4u);
        }
      },
      why);
}

bool Texture::decodePngPixels(const uint8_t* data, size_t size, int& width, int& height,
                              std::vector<uint8_t>& rgba, std::string* why) {
  PngFacts facts;
  if (!passesChecks(data, size, facts, why)) return false;
  RowDecoder rows;
  if (rows.open(data, size) && rows.inflate()) {
    // Straight into the caller's buffer.
    width = rows.width();
    height = rows.height();
    rgba.resize(static_cast<size_t>(width) * height * 4u);
    rows.convert(0, height, rgba.data());
    return true;
  }
  return decodePng(
      data, size,
      [&](int w, int h, const uint8_t* pixels) {
        width = w;
        height = h;
        rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4u);
      },
      why);
}

}  // namespace engine
