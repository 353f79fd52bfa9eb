// GlyphAtlas: shelf-packs the glyphs of every size of one font into one RGBA texture (white,
// alpha = coverage) as they are first needed, after a 2 x 2 block of opaque white (the solid
// texel) and beside any image blocks hosted there; the texture grows in height when full.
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

// The solid block's texels: (1, 1) to (2, 2); its centre samples white under any filter.
constexpr int kSolidAt = 1, kSolidSide = 2;

struct GlyphAtlas::Page {
  RefPtr<Texture> texture;
  std::string key;
  int penX = kSolidAt + kSolidSide + 1, penY = 1, rowHeight = kSolidSide;
  bool fullLogged = false;
  std::vector<GlyphAtlas*> users;                     // the sizes drawing from this page
  std::map<std::string, std::pair<int, int>> blocks;  // hosted blocks' top-left corners, by key
  // Regions of the hosted images, moved when it grows. Declared after texture: they go first.
  std::vector<RefPtr<Texture>> hosted;
  void markSolidTexel() {
    texture->setSolidTexel(Vec2(
        static_cast<float>(kSolidAt + kSolidSide / 2) / kPageWidth,
        static_cast<float>(kSolidAt + kSolidSide / 2) / static_cast<float>(texture->getHeight())));
  }
  // Room for w x h pixels with a one-pixel gutter (so neighbours do not bleed under linear
  // filtering), growing the page when needed: false when it is full.
  bool place(int w, int h, int& x, int& y) {
    if (w + 2 > kPageWidth) return false;
    if (penX + w + 1 > kPageWidth) {
      penX = 1;
      penY += rowHeight + 1;
      rowHeight = 0;
    }
    if (penY + h + 1 > texture->getHeight() && !growTo(penY + h + 1)) return false;
    x = penX;
    y = penY;
    penX += w + 1;
    rowHeight = std::max(rowHeight, h);
    return true;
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
    // The page's reference to the old texture goes to the pool, drained after the frame.
    texture.detach()->autorelease();
    texture.reset(grown);
    const float scale = static_cast<float>(oldHeight) / static_cast<float>(newHeight);
    for (GlyphAtlas* atlas : users) {
      for (auto& entry : atlas->glyphs_) {
        entry.second.v0 *= scale;
        entry.second.v1 *= scale;
      }
    }
    for (const RefPtr<Texture>& region : hosted) {
      const Rect& uv = region->getRegion();
      region->moveRegion(
          grown, Rect(uv.getMinX(), uv.getMinY() * scale, uv.size.width, uv.size.height * scale));
    }
    markSolidTexel();
    return true;
  }
};

namespace {

std::map<std::string, std::unique_ptr<GlyphAtlas::Page>>& pages() {
  static auto* all = new std::map<std::string, std::unique_ptr<GlyphAtlas::Page>>();
  return *all;
}

}  // namespace

namespace {

// The font's page, made on first use; nullptr when out of memory.
GlyphAtlas::Page* pageOf(const std::string& fontFile) {
  std::unique_ptr<GlyphAtlas::Page>& page = pages()[fontFile];
  if (page == nullptr) {
    std::unique_ptr<GlyphAtlas::Page> fresh(new (std::nothrow) GlyphAtlas::Page());
    if (fresh == nullptr) return nullptr;
    fresh->key = "<glyphs " + fontFile + ">";
    std::vector<uint8_t> pixels = clearPixels(kPageWidth, kFirstPageHeight);
    for (int y = kSolidAt; y < kSolidAt + kSolidSide; ++y) {
      for (int x = kSolidAt; x < kSolidAt + kSolidSide; ++x)
        pixels[(static_cast<size_t>(y) * kPageWidth + x) * 4u + 3u] = 255;
    }
    fresh->texture.reset(
        Texture::createWithPixels(kPageWidth, kFirstPageHeight, std::move(pixels), fresh->key));
    if (fresh->texture == nullptr) return nullptr;
    fresh->markSolidTexel();
    page = std::move(fresh);
  }
  return page.get();
}

}  // namespace

bool GlyphAtlas::hasBlock(const std::string& fontFile, const std::string& key) {
  auto it = pages().find(fontFile);
  return it != pages().end() && it->second->blocks.count(key) > 0;
}

bool GlyphAtlas::hostBlock(const std::string& fontFile, const std::string& key, int width,
                           int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u)
    return false;
  Page* page = pageOf(fontFile);
  if (page == nullptr) return false;
  if (page->blocks.count(key) > 0) return true;
  int x0 = 0, y0 = 0;
  if (!page->place(width, height, x0, y0)) {
    logWarning("GlyphAtlas: no room for %dx%d pixels of '%s' on the page of '%s'", width, height,
               key.c_str(), fontFile.c_str());
    return false;
  }
  std::vector<uint8_t>& pixels = page->texture->mutablePixels();
  const size_t row = static_cast<size_t>(width) * 4u;
  for (int y = 0; y < height; ++y) {
    std::copy(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
              rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
              pixels.begin() + static_cast<std::ptrdiff_t>(
                                   ((static_cast<size_t>(y0 + y) * kPageWidth) + x0) * 4u));
  }
  page->texture->markDirty();
  page->blocks[key] = {x0, y0};
  return true;
}

Texture* GlyphAtlas::hostedRegion(const std::string& fontFile, const std::string& key, int x, int y,
                                  int width, int height, bool opaque, const std::string& imageKey) {
  auto found = pages().find(fontFile);
  if (found == pages().end()) return nullptr;
  Page& page = *found->second;
  auto block = page.blocks.find(key);
  if (block == page.blocks.end()) return nullptr;
  const float pw = static_cast<float>(kPageWidth);
  const float ph = static_cast<float>(page.texture->getHeight());
  const Rect uv((block->second.first + x) / pw, (block->second.second + y) / ph, width / pw,
                height / ph);
  Texture* region = Texture::createRegion(page.texture.get(), width, height, uv, opaque, imageKey);
  if (region == nullptr) return nullptr;
  page.hosted.emplace_back(region);
  return region;
}

GlyphAtlas* GlyphAtlas::get(const std::string& fontFile, float size) {
  auto key = std::make_pair(fontFile, size);
  auto& all = atlases();
  auto it = all.find(key);
  if (it != all.end()) return it->second.get();
  Font* font = Font::get(fontFile);
  if (font == nullptr || size <= 0) return nullptr;

  Page* page = pageOf(fontFile);
  if (page == nullptr) return nullptr;
  std::unique_ptr<GlyphAtlas> atlas(new (std::nothrow) GlyphAtlas());
  if (atlas == nullptr) return nullptr;
  atlas->font_ = font;
  atlas->size_ = size;
  atlas->page_ = page;
  page->users.push_back(atlas.get());
  GlyphAtlas* result = atlas.get();
  all[key] = std::move(atlas);
  return result;
}

void GlyphAtlas::clearAll() {
  atlases().clear();
  pages().clear();
}

Texture* GlyphAtlas::texture() const { return page_->texture.get(); }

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
  int x0 = 0, y0 = 0;
  if (w > 0 && h > 0) {
    if (!page.place(w, h, x0, y0)) {
      if (!page.fullLogged) {
        logWarning("GlyphAtlas: atlas of '%s' is full at size %g; further glyphs are not drawn",
                   font_->fileName().c_str(), static_cast<double>(size_));
        page.fullLogged = true;
      }
      w = h = 0;  // keeps the advance so text still lays out
    } else {
      Texture* texture = page.texture.get();
      const float fh = static_cast<float>(texture->getHeight());
      std::vector<uint8_t>& pixels = texture->mutablePixels();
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
    }
  }
  g.width = w;
  g.height = h;
  g.xoff = xoff;
  g.yoff = yoff;
  return &glyphs_.emplace(codepoint, g).first->second;
}

}  // namespace engine
