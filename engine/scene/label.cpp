// Label: TrueType text measured from the font and drawn glyph by glyph from a shared atlas,
// with an optional drop shadow drawn underneath.
#include "engine/scene/label.h"

#include <cmath>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// Decodes UTF-8; malformed bytes become U+FFFD so a bad string still lays out.
std::vector<int> decodeUtf8(const std::string& s) {
  std::vector<int> out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
      len = 4;
      cp = c & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + len > s.size()) {
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  return createWithInit<Label>(
      initWith([&](Label* label) { return label->initWithTTF(text, fontFile, fontSize); }));
}

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
  if (!init()) return false;
  text_ = text;
  fontFile_ = fontFile;
  fontSize_ = fontSize;
  // A missing font leaves the label empty (size 0); Font::get has logged the file name.
  updateContentSize();
  return true;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  updateContentSize();
}

void Label::updateContentSize() {
  // Looked up again rather than kept: the font cache may have been cleared since.
  font_ = Font::get(fontFile_);
  if (font_ == nullptr || fontSize_ <= 0) {
    setContentSize(Size());
    return;
  }
  float w = 0, h = 0;
  font_->measure(text_, fontSize_, w, h);
  setContentSize(Size(w, h));
}

void Label::setTextColor(const Color4B& c) {
  setColor(Color3B(c.r, c.g, c.b));
  setOpacity(c.a);
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
  shadowEnabled_ = true;
  shadowColor_ = color;
  shadowOffset_ = offset;
  shadowBlur_ = blurRadius < 0 ? 0 : blurRadius;
}

void Label::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
  if (renderer == nullptr || text_.empty() || fontSize_ <= 0) return;
  GlyphAtlas* atlas = GlyphAtlas::get(fontFile_, fontSize_);
  if (atlas == nullptr) return;
  Font* font = atlas->font();
  const std::vector<int> codepoints = decodeUtf8(text_);

  // Rasterise every glyph before emitting quads so the atlas does not change under a batch.
  struct Placed {
    const GlyphAtlas::Glyph* glyph;
    float x, y;  // lower left of the bitmap in node space
  };
  std::vector<Placed> placed;
  placed.reserve(codepoints.size());
  const float lineHeight = font->lineHeight(fontSize_);
  const float ascent = font->ascent(fontSize_);
  const float top = getContentSize().height;
  float penX = 0;
  float baseline = top - ascent;
  int prev = -1;
  for (int cp : codepoints) {
    if (cp == '\n') {
      penX = 0;
      baseline -= lineHeight;
      prev = -1;
      continue;
    }
    if (prev >= 0) penX += font->kerning(prev, cp, fontSize_);
    const GlyphAtlas::Glyph* g = atlas->glyph(cp);
    if (g != nullptr) {
      if (g->width > 0 && g->height > 0) {
        placed.push_back(
            {g, penX + static_cast<float>(g->xoff), baseline + static_cast<float>(g->yoff)});
      }
      penX += g->advance;
    }
    prev = cp;
  }
  Texture* texture = atlas->texture();
  if (placed.empty() || texture == nullptr) return;

  auto emit = [&](float dx, float dy, uint8_t r, uint8_t gg, uint8_t b, uint8_t a) {
    for (const Placed& p : placed) {
      const GlyphAtlas::Glyph& g = *p.glyph;
      const float x0 = p.x + dx, y0 = p.y + dy;
      const float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
      auto vertex = [&](float x, float y, float u, float v) {
        Vec2 q = nodeToWorld.apply(Vec2(x, y));
        return QuadVertex{q.x, q.y, u, v, r, gg, b, a};
      };
      Quad quad;
      quad.bl = vertex(x0, y0, g.u0, g.v1);
      quad.br = vertex(x1, y0, g.u1, g.v1);
      quad.tl = vertex(x0, y1, g.u0, g.v0);
      quad.tr = vertex(x1, y1, g.u1, g.v0);
      renderer->drawQuad(texture, quad);
    }
  };

  const uint8_t opacity = getOpacity();
  if (shadowEnabled_) {
    const uint8_t sa = static_cast<uint8_t>(shadowColor_.a * opacity / 255);
    if (shadowBlur_ <= 0) {
      emit(shadowOffset_.width, shadowOffset_.height, shadowColor_.r, shadowColor_.g,
           shadowColor_.b, sa);
    } else {
      // Blur approximated by four faint copies spread by the radius around the offset.
      const float r = static_cast<float>(shadowBlur_) * 0.5f;
      const uint8_t faint = static_cast<uint8_t>(sa / 3);
      const float offsets[4][2] = {{-r, 0}, {r, 0}, {0, -r}, {0, r}};
      for (const auto& o : offsets) {
        emit(shadowOffset_.width + o[0], shadowOffset_.height + o[1], shadowColor_.r,
             shadowColor_.g, shadowColor_.b, faint);
      }
    }
  }
  const Color3B& c = getColor();
  emit(0, 0, c.r, c.g, c.b, opacity);
}

}  // namespace engine
