// GlyphAtlas: shelf-packs the glyphs of every size of one font into one RGBA texture (white,
// alpha = coverage) as they are first needed; the texture grows in height when full.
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

// One page per font, as wide as this; it starts this high and doubles in height (up to the
// width's four times) as glyphs fill it.
constexpr int kPageWidth = 512;
constexpr int kFirstPageHeight = 128;
constexpr int kMaxPageHeight = 2048;

// Transparent white pixels: glyph coverage goes into the alpha.
std::vector<uint8_t> clearPixels(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 255);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
  return pixels;
}

std::map<std::pair<std::string, float>, std::unique_ptr<GlyphAtlas>>& atlases() {
  static auto* all = new std::map<std::pair<std::string, float>, std::unique_ptr<GlyphAtlas>>();
  return *all;
}

}  // namespace

struct GlyphAtlas::Page {
  Texture* texture = nullptr;  // retained
  std::string key;
  int penX = 1, penY = 1, rowHeight = 0;
  bool fullLogged = false;
  std::vector<GlyphAtlas*> users;  // the sizes drawing from this page
  ~Page() {
    if (texture != nullptr) texture->release();
  }
  // Doubles the height until it reaches at least `height`, keeping what is drawn. The old texture
  // lives to the end of the frame (quads of this frame may still use it); the glyphs' texture
  // coordinates are rescaled to the new page.
  bool growTo(int height) {
    const int oldHeight = texture->getHeight();
    int newHeight = oldHeight;
    while (newHeight < height && newHeight < kMaxPageHeight) newHeight *= 2;
    if (newHeight < height) return false;
    std::vector<uint8_t> pixels = clearPixels(kPageWidth, newHeight);
    const std::vector<uint8_t>& old = texture->getPixels();
    std::copy(old.begin(), old.end(), pixels.begin());
    Texture* grown = Texture::createWithPixels(kPageWidth, newHeight, std::move(pixels), key);
    if (grown == nullptr) return false;
    grown->retain();
    texture->autorelease();  // the page's reference goes to the pool, drained after the frame
    texture = grown;
    const float scale = static_cast<float>(oldHeight) / static_cast<float>(newHeight);
    for (GlyphAtlas* atlas : users) {
      for (auto& entry : atlas->glyphs_) {
        entry.second.v0 *= scale;
        entry.second.v1 *= scale;
      }
    }
    return true;
  }
};

namespace {

std::map<std::string, std::unique_ptr<GlyphAtlas::Page>>& pages() {
  static auto* all = new std::map<std::string, std::unique_ptr<GlyphAtlas::Page>>();
  return *all;
}

}  // namespace

GlyphAtlas* GlyphAtlas::get(const std::string& fontFile, float size) {
  auto key = std::make_pair(fontFile, size);
  auto& all = atlases();
  auto it = all.find(key);
  if (it != all.end()) return it->second.get();
  Font* font = Font::get(fontFile);
  if (font == nullptr || size <= 0) return nullptr;

  std::unique_ptr<Page>& page = pages()[fontFile];
  if (page == nullptr) {
    std::unique_ptr<Page> fresh(new (std::nothrow) Page());
    if (fresh == nullptr) return nullptr;
    fresh->key = "<glyphs " + fontFile + ">";
    fresh->texture = Texture::createWithPixels(
        kPageWidth, kFirstPageHeight, clearPixels(kPageWidth, kFirstPageHeight), fresh->key);
    if (fresh->texture == nullptr) return nullptr;
    fresh->texture->retain();
    page = std::move(fresh);
  }
  std::unique_ptr<GlyphAtlas> atlas(new (std::nothrow) GlyphAtlas());
  if (atlas == nullptr) return nullptr;
  atlas->font_ = font;
  atlas->size_ = size;
  atlas->page_ = page.get();
  page->users.push_back(atlas.get());
  GlyphAtlas* result = atlas.get();
  all[key] = std::move(atlas);
  return result;
}

void GlyphAtlas::clearAll() {
  atlases().clear();
  pages().clear();
}

Texture* GlyphAtlas::texture() const { return page_->texture; }

const GlyphAtlas::Glyph* GlyphAtlas::glyph(int codepoint) {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return &it->second;

  Glyph g{};
  g.advance = font_->advance(codepoint, size_);
  std::vector<uint8_t> coverage;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  font_->rasterize(codepoint, size_, coverage, w, h, xoff, yoff);
  Page& page = *page_;
  const int side = kPageWidth;
  if (w > 0 && h > 0) {
    // Shelf packing with a one-pixel gutter so neighbours do not bleed under linear filtering.
    if (page.penX + w + 1 > side) {
      page.penX = 1;
      page.penY += page.rowHeight + 1;
      page.rowHeight = 0;
    }
    const bool fits = w + 2 <= side && (page.penY + h + 1 <= page.texture->getHeight() ||
                                        page.growTo(page.penY + h + 1));
    if (!fits) {
      if (!page.fullLogged) {
        logWarning("GlyphAtlas: atlas of '%s' is full at size %g; further glyphs are not drawn",
                   font_->fileName().c_str(), static_cast<double>(size_));
        page.fullLogged = true;
      }
      w = h = 0;  // keeps the advance so text still lays out
    } else {
      Texture* texture = page.texture;
      const float fh = static_cast<float>(texture->getHeight());
      std::vector<uint8_t>& pixels = texture->mutablePixels();
      const int x0 = page.penX, y0 = page.penY;
      for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
          const size_t dst = (static_cast<size_t>(y0 + row) * side + (x0 + col)) * 4u + 3u;
          pixels[dst] = coverage[static_cast<size_t>(row) * w + col];
        }
      }
      texture->markDirty();
      const float fs = static_cast<float>(side);
      g.u0 = static_cast<float>(x0) / fs;
      g.v0 = static_cast<float>(y0) / fh;
      g.u1 = static_cast<float>(x0 + w) / fs;
      g.v1 = static_cast<float>(y0 + h) / fh;
      page.penX += w + 1;
      page.rowHeight = std::max(page.rowHeight, h);
    }
  }
  g.width = w;
  g.height = h;
  g.xoff = xoff;
  g.yoff = yoff;
  return &glyphs_.emplace(codepoint, g).first->second;
}

}  // namespace engine
