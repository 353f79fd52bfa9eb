// GlyphAtlas: glyphs of one font at one size packed into one texture, rasterised on first use, so
// all labels of that font and size draw from one texture and batch together.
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
  // The atlas of (font, size), created on first use; nullptr when the font is missing.
  static GlyphAtlas* get(const std::string& fontFile, float size);
  static void clearAll();

  // The glyph of a code point (rasterised and packed on first use).
  const Glyph* glyph(int codepoint);
  Texture* texture() const { return texture_; }
  Font* font() const { return font_; }
  float size() const { return size_; }

  ~GlyphAtlas();

 private:
  GlyphAtlas() = default;
  Font* font_ = nullptr;
  float size_ = 0;
  Texture* texture_ = nullptr;  // retained
  std::map<int, Glyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  bool fullLogged_ = false;
};

}  // namespace engine
