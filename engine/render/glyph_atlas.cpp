// GlyphAtlas: shelf-packs the glyphs of one (font, size) into one RGBA texture (white, alpha =
// coverage) as they are first needed.
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

std::map<std::pair<std::string, float>, std::unique_ptr<GlyphAtlas>>& atlases() {
  static auto* all = new std::map<std::pair<std::string, float>, std::unique_ptr<GlyphAtlas>>();
  return *all;
}

// Room for roughly 140 glyph cells (printable ASCII and some), within 128..1024 pixels a side.
int atlasSideFor(float size) {
  const float wanted = std::ceil(size * 1.25f) * 12.0f;
  int side = 128;
  while (side < wanted && side < 1024) side *= 2;
  return side;
}

}  // namespace

GlyphAtlas* GlyphAtlas::get(const std::string& fontFile, float size) {
  auto key = std::make_pair(fontFile, size);
  auto& all = atlases();
  auto it = all.find(key);
  if (it != all.end()) return it->second.get();
  Font* font = Font::get(fontFile);
  if (font == nullptr || size <= 0) return nullptr;

  std::unique_ptr<GlyphAtlas> atlas(new (std::nothrow) GlyphAtlas());
  if (atlas == nullptr) return nullptr;
  const int side = atlasSideFor(size);
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side) * 4u, 255);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
  atlas->texture_ =
      Texture::createWithPixels(side, side, std::move(pixels), "<glyphs " + fontFile + ">");
  if (atlas->texture_ == nullptr) return nullptr;
  atlas->texture_->retain();
  atlas->font_ = font;
  atlas->size_ = size;
  GlyphAtlas* result = atlas.get();
  all[key] = std::move(atlas);
  return result;
}

void GlyphAtlas::clearAll() { atlases().clear(); }

GlyphAtlas::~GlyphAtlas() {
  if (texture_ != nullptr) texture_->release();
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(int codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return &it->second;

  Glyph g{};
  g.advance = font_->advance(codepoint, size_);
  std::vector<uint8_t> coverage;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  font_->rasterize(codepoint, size_, coverage, w, h, xoff, yoff);
  const int side = texture_->getWidth();
  if (w > 0 && h > 0) {
    // Shelf packing with a one-pixel gutter so neighbours do not bleed under linear filtering.
    if (penX_ + w + 1 > side) {
      penX_ = 1;
      penY_ += rowHeight_ + 1;
      rowHeight_ = 0;
    }
    if (w + 2 > side || penY_ + h + 1 > side) {
      if (!fullLogged_) {
        logWarning("GlyphAtlas: atlas of '%s' at size %g is full; further glyphs are not drawn",
                   font_->fileName().c_str(), static_cast<double>(size_));
        fullLogged_ = true;
      }
      w = h = 0;  // keeps the advance so text still lays out
    } else {
      std::vector<uint8_t>& pixels = texture_->mutablePixels();
      for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
          const size_t dst = (static_cast<size_t>(penY_ + row) * side + (penX_ + col)) * 4u + 3u;
          pixels[dst] = coverage[static_cast<size_t>(row) * w + col];
        }
      }
      texture_->markDirty();
      const float fs = static_cast<float>(side);
      g.u0 = static_cast<float>(penX_) / fs;
      g.v0 = static_cast<float>(penY_) / fs;
      g.u1 = static_cast<float>(penX_ + w) / fs;
      g.v1 = static_cast<float>(penY_ + h) / fs;
      penX_ += w + 1;
      rowHeight_ = std::max(rowHeight_, h);
    }
  }
  g.width = w;
  g.height = h;
  g.xoff = xoff;
  g.yoff = yoff;
  return &glyphs_.emplace(codepoint, g).first->second;
}

}  // namespace engine
