// GlyphAtlas: glyphs of one font at one size, rasterised on first use into the one texture that
// every size of that font shares, so all labels of a font draw from one texture and batch
// together.
#pragma once

#include <map>
#include <string>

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
