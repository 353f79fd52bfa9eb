// Font: a TrueType font file loaded once (stb_truetype), with metrics and text measurement at a
// pixel size.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Font {
 public:
  // Cached by file name; nullptr (one log line) when missing, or when its file fails the checks
  // that make every later call safe (see font_check.h).
  static Font* get(const std::string& fontFile);
  static void clearCache();

  // Scale factor for a pixel height (the em size in pixels, like common TTF labels).
  float scaleForSize(float size) const;
  float ascent(float size) const;
  float descent(float size) const;  // negative
  float lineHeight(float size) const;
  float advance(int codepoint, float size) const;
  float kerning(int a, int b, float size) const;
  // Width of the widest line and the total height of the text's lines.
  void measure(const std::string& text, float size, float& width, float& height) const;
  // Rasterises one glyph: 8-bit coverage, its size and offset from the pen on the baseline (y up).
  bool rasterize(int codepoint, float size, std::vector<uint8_t>& coverage, int& w, int& h,
                 int& xoff, int& yoff) const;
  const std::string& fileName() const { return file_; }

  ~Font();

 private:
  Font() = default;
  int glyphFor(int codepoint) const;
  std::string file_;
  int glyphCount_ = 0;
  // Read once: the vertical metrics, in font units, and what labels look up every frame (glyph
  // indices and kerning pairs; stb_truetype searches the font's tables on each call).
  int ascentUnits_ = 0, descentUnits_ = 0, lineGapUnits_ = 0;
  mutable std::unordered_map<int, int> glyphs_;
  mutable std::unordered_map<uint64_t, int> kerns_;
  std::vector<uint8_t> data_;
  void* info_ = nullptr;  // stbtt_fontinfo
};

}  // namespace engine
