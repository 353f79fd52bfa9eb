// Fuzz target: the font loader. An accepted font is used as the game's labels use theirs:
// metrics, measuring with kerning, and the glyph bitmaps of every label's text, drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "fuzz_support.h"

namespace {

// The game's label texts: digits and counts, upper-case answers, words of its popups, and a
// few characters beyond ASCII.
const char* const kTexts[] = {
    "0123456789/",   "ABCDEFGHIJKLMNOPQRSTUVWXYZ",        "abcdefghijklmnopqrstuvwxyz",
    "WAVE To AV Ta", "Not enough coins!\nWatch a video?", "CAF\xC3\x89 \xE2\x82\xAC"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::scratchFile(data, size, "font.ttf");
  engine::Font::clearCache();
  engine::GlyphAtlas::clearAll();
  fuzz::CountingRenderer renderer;
  fuzz::freshEngine(renderer);
  engine::Font* font = engine::Font::get(file);
  if (font != nullptr) {
    for (const char* text : kTexts) {
      float w = 0, h = 0;
      font->measure(text, 40, w, h);
      std::vector<uint8_t> coverage;
      int gw = 0, gh = 0, xo = 0, yo = 0;
      for (const char* c = text; *c; ++c)
        font->rasterize(static_cast<unsigned char>(*c), 40, coverage, gw, gh, xo, yo);
    }
    std::vector<uint8_t> coverage;
    int gw = 0, gh = 0, xo = 0, yo = 0;
    font->rasterize(0x20AC, 90, coverage, gw, gh, xo, yo);  // a code point past the byte range
  }
  engine::Scene* scene = engine::Scene::create();
  for (const char* text : kTexts) {
    engine::Label* label = engine::Label::createWithTTF(text, file, 48);
    if (label == nullptr) continue;
    label->setPosition(engine::Vec2(384, 512));
    label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(2, -2), 0);
    scene->addChild(label);
  }
  fuzz::show(scene, 1);
  fuzz::endEngine();
  engine::Font::clearCache();
  engine::GlyphAtlas::clearAll();
  return 0;
}
