// GlyphAtlas: glyphs of one font at one size, rasterised on first use into the one texture that
// every size of that font shares, so all labels of a font draw from one texture and batch
// together. The texture also holds a few opaque white texels (solid colours draw from them) and
// may host small images an atlas index puts there, so that what labels interleave with batches
// with them too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Font;
class Texture;

class GlyphAtlas {
 public:
  struct Glyph {
    float u0, v0, u1, v1;  // texture coordinates
    int width, height;     // pixels
    int xoff, yoff;        // offset of the bitmap's lower-left from the pen, y up
    float advance;
  };
  struct Page;  // a font's texture and where its next glyph goes
  // The atlas of (font, size), created on first use; nullptr when the font is missing.
  static GlyphAtlas* get(const std::string& fontFile, float size);
  static void clearAll();
  // Places a block of RGBA pixels (an atlas index's images, composed) on the font's page, once per
  // key: false when it does not fit. Then hostedRegion gives its images.
  static bool hostBlock(const std::string& fontFile, const std::string& key, int width, int height,
                        const std::vector<uint8_t>& rgba);
  static bool hasBlock(const std::string& fontFile, const std::string& key);
  // An image of a hosted block (its rectangle in the block's pixels): a region of the font's page
  // that follows the page when it grows. Autoreleased; nullptr without that block.
  static Texture* hostedRegion(const std::string& fontFile, const std::string& key, int x, int y,
                               int width, int height, bool opaque, const std::string& imageKey);

  // The glyph of a code point (rasterised and packed on first use).
  const Glyph* glyph(int codepoint);
  Texture* texture() const;
  Font* font() const { return font_; }
  float size() const { return size_; }

 private:
  GlyphAtlas() = default;
  Font* font_ = nullptr;
  float size_ = 0;
  Page* page_ = nullptr;  // owned by the font's page list
  std::map<int, Glyph> glyphs_;
};

}  // namespace engine
