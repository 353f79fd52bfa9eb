// Font: TrueType files parsed with stb_truetype (the engine's only copy of its implementation
// lives here), cached by file name.
#include "engine/render/font.h"

#include <algorithm>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/render/font_check.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {
namespace {

// A failed file is cached as nullptr so it is logged once.
std::map<std::string, std::unique_ptr<Font>>& cache() {
  static auto* fonts = new std::map<std::string, std::unique_ptr<Font>>();
  return *fonts;
}

const stbtt_fontinfo* infoOf(const void* info) { return static_cast<const stbtt_fontinfo*>(info); }

}  // namespace

Font* Font::get(const std::string& fontFile) {
  auto& fonts = cache();
  auto it = fonts.find(fontFile);
  if (it != fonts.end()) return it->second.get();

  std::unique_ptr<Font> font(new (std::nothrow) Font());
  if (font == nullptr) return nullptr;
  font->file_ = fontFile;
  if (!FileUtils::getInstance()->getData(fontFile, font->data_)) {
    logWarning("Font: cannot read font file '%s'", fontFile.c_str());
    font.reset();
  } else if (std::string why; !checkTrueTypeFont(font->data_.data(), font->data_.size(), why)) {
    logWarning("Font: cannot use font file '%s' (%s); its labels draw nothing", fontFile.c_str(),
               why.c_str());
    font.reset();
  } else {
    auto* info = new (std::nothrow) stbtt_fontinfo();
    if (info == nullptr || !stbtt_InitFont(info, font->data_.data(), 0)) {
      logWarning("Font: cannot parse font file '%s'", fontFile.c_str());
      delete info;
      font.reset();
    } else {
      font->info_ = info;
      font->glyphCount_ = trueTypeGlyphCount(font->data_.data());
      stbtt_GetFontVMetrics(info, &font->ascentUnits_, &font->descentUnits_, &font->lineGapUnits_);
    }
  }
  Font* result = font.get();
  fonts[fontFile] = std::move(font);
  return result;
}

void Font::clearCache() { cache().clear(); }

Font::~Font() { delete static_cast<stbtt_fontinfo*>(info_); }

int Font::glyphFor(int codepoint) const {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return it->second;
  // The character map may name glyphs the font does not have: those draw as glyph 0.
  int glyph = stbtt_FindGlyphIndex(infoOf(info_), codepoint);
  glyph = glyph >= 0 && glyph < glyphCount_ ? glyph : 0;
  glyphs_.emplace(codepoint, glyph);
  return glyph;
}

float Font::scaleForSize(float size) const {
  // As stb_truetype's scale for a pixel height: the size over ascender minus descender.
  return size / static_cast<float>(ascentUnits_ - descentUnits_);
}

float Font::ascent(float size) const {
  return static_cast<float>(ascentUnits_) * scaleForSize(size);
}

float Font::descent(float size) const {
  return static_cast<float>(descentUnits_) * scaleForSize(size);
}

float Font::lineHeight(float size) const {
  return static_cast<float>(ascentUnits_ - descentUnits_ + lineGapUnits_) * scaleForSize(size);
}

float Font::advance(int codepoint, float size) const {
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(infoOf(info_), glyphFor(codepoint), &adv, &lsb);
  return static_cast<float>(adv) * scaleForSize(size);
}

float Font::kerning(int a, int b, float size) const {
  const int ga = glyphFor(a), gb = glyphFor(b);
  const uint64_t pair =
      (static_cast<uint64_t>(static_cast<uint32_t>(ga)) << 32) | static_cast<uint32_t>(gb);
  auto it = kerns_.find(pair);
  if (it == kerns_.end())
    it = kerns_.emplace(pair, stbtt_GetGlyphKernAdvance(infoOf(info_), ga, gb)).first;
  return static_cast<float>(it->second) * scaleForSize(size);
}

void Font::measure(const std::string& text, float size, float& width, float& height) const {
  width = 0;
  height = 0;
  if (text.empty()) return;
  // Code points are read as UTF-8 lead bytes plus continuation bytes.
  int lines = 1;
  float lineWidth = 0;
  int prev = -1;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int cp = c;
    size_t len = 1;
    if (c >= 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else if (c >= 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xC0) {
      len = 2;
      cp = c & 0x1F;
    }
    if (len > 1) {
      if (i + len > text.size()) break;
      for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += len;
    if (cp == '\n') {
      width = std::max(width, lineWidth);
      lineWidth = 0;
      prev = -1;
      ++lines;
      continue;
    }
    if (prev >= 0) lineWidth += kerning(prev, cp, size);
    lineWidth += advance(cp, size);
    prev = cp;
  }
  width = std::max(width, lineWidth);
  height = static_cast<float>(lines) * lineHeight(size);
}

bool Font::rasterize(int codepoint, float size, std::vector<uint8_t>& coverage, int& w, int& h,
                     int& xoff, int& yoff) const {
  const float scale = scaleForSize(size);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const int glyph = glyphFor(codepoint);
  stbtt_GetGlyphBitmapBox(infoOf(info_), glyph, scale, scale, &x0, &y0, &x1, &y1);
  w = std::max(0, x1 - x0);
  h = std::max(0, y1 - y0);
  // A glyph box the font claims beyond any label's size is drawn as nothing, not allocated.
  constexpr int kMaxGlyphSide = 2048;
  if (w > kMaxGlyphSide || h > kMaxGlyphSide) w = h = 0;
  xoff = x0;
  yoff = -y1;  // y0/y1 grow downwards from the baseline; the bitmap's lower left is at -y1, y up
  coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (w > 0 && h > 0) {
    stbtt_MakeGlyphBitmap(infoOf(info_), coverage.data(), w, h, w, scale, scale, glyph);
  }
  return true;
}

}  // namespace engine
