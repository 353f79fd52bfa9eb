// CPU side of drawing: image decoding and the texture cache, sprites and labels as quads, font
// measurement, the glyph atlas, and the renderer's batching and clipping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/director/director.h"
#include "engine/render/font.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "host/harness/temp_dir.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace engine;

namespace {

// Keeps every batch it is asked to draw.
class RecordingRenderer : public Renderer {
 public:
  struct Batch {
    Texture* texture;
    BlendFunc blend;
    std::vector<Quad> quads;
    bool clipped;
    Rect clip;
    BatchStyle style;
  };
  std::vector<Batch> batches;

  // One frame of a tree, drawn from the world origin.
  void frame(Node* root) {
    batches.clear();
    beginFrame(768, 1024, Size(768, 1024));
    root->visit(this, AffineTransform::identity());
    endFrame();
  }

 protected:
  void submit(Texture* texture, const BlendFunc& blend, const std::vector<Quad>& quads,
              const Rect* clip) override {
    batches.push_back(
        {texture, blend, quads, clip != nullptr, clip != nullptr ? *clip : Rect(), batchStyle()});
  }
};

class RenderCpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::reset();
    savedRoot_ = FileUtils::getInstance()->getAssetRoot();
    FileUtils::getInstance()->setAssetRoot(PICNAME_TEST_FIXTURES);
    Director::getInstance()->getTextureCache()->removeAll();
    GlyphAtlas::clearAll();
    Font::clearCache();
    setLogSink(&logs);
  }
  void TearDown() override {
    setLogSink(nullptr);
    Director::getInstance()->getAutoreleasePool()->clear();
    Director::reset();
    Director::getInstance()->getTextureCache()->removeAll();
    GlyphAtlas::clearAll();
    Font::clearCache();
    FileUtils::getInstance()->setAssetRoot(savedRoot_);
  }
  size_t linesMentioning(const std::string& text) const {
    size_t n = 0;
    for (const std::string& line : logs.lines()) n += line.find(text) != std::string::npos;
    return n;
  }
  RecordingLogSink logs;
  std::string savedRoot_;
};

const uint8_t* pixelAt(const Texture* t, int x, int y) {
  return &t->getPixels()[(static_cast<size_t>(y) * t->getWidth() + x) * 4];
}

}  // namespace

// Only PNG is decoded, and only up to 4096 pixels a side, judged from the header before any
// pixel memory is taken; anything else stands as a missing image, with one line naming the file.
TEST_F(RenderCpuTest, ImagesAreDecodedOnlyAsPngOfAtMost4096PerSide) {
  const struct {
    const char* file;
    int width, height;
    const char* reason;  // a word of the log line; nullptr: none
  } cases[] = {
      {"wide_4096x1.png", 4096, 1, nullptr},
      {"wide_4097x1.png", 0, 0, "4097x1"},
      {"tga_5000x5000.png", 0, 0, "not a PNG"},  // an 18-byte TGA header under a PNG name
      {"not_an_image.png", 0, 0, "not a PNG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    logs.clear();
    Texture* t = Director::getInstance()->getTextureCache()->addImage(c.file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getWidth(), c.width);
    EXPECT_EQ(t->getHeight(), c.height);
    if (c.reason == nullptr) {
      EXPECT_TRUE(logs.lines().empty());
    } else {
      ASSERT_EQ(logs.lines().size(), 1u);
      EXPECT_NE(logs.lines()[0].find(c.file), std::string::npos) << logs.lines()[0];
      EXPECT_NE(logs.lines()[0].find(c.reason), std::string::npos) << logs.lines()[0];
    }
  }
}

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A PNG of the given channels from stb_image_write, which picks a filter per row.
std::vector<uint8_t> writtenPng(int w, int h, int channels) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * channels);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>((i * 7919u) ^ (i / 13u) ^ (i % 5u == 0 ? 0u : i * 3u));
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(pixels.data(), w * channels, w, h, channels, &length);
  std::vector<uint8_t> out(png, png + length);
  STBIW_FREE(png);
  return out;
}

// A small PNG whose every row but the first uses the one filter given (0 none .. 4 Paeth). Its
// samples are multiples of 10 from 80 to 120, so the Paeth predictor's distances often tie
// (left 80, above 110, corner 100 ties left with corner).
std::vector<uint8_t> filteredPng(int channels, int filter) {
  const int w = 9, h = 7;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * channels);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(80 + 10 * ((i * 2654435761u >> 7) % 5u));
  stbi_write_force_png_filter = filter;
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(pixels.data(), w * channels, w, h, channels, &length);
  stbi_write_force_png_filter = -1;
  std::vector<uint8_t> out(png, png + length);
  STBIW_FREE(png);
  return out;
}

// The same file with a chunk put right after its header.
std::vector<uint8_t> withChunk(std::vector<uint8_t> png, const char* tag,
                               const std::vector<uint8_t>& body) {
  // Sized once and filled in place (g++ 12 with -fsanitize=thread misreads growing it by inserts
  // as an out-of-bounds copy); the CRC stays zero: it is not checked.
  std::vector<uint8_t> chunk(4 + 4 + body.size() + 4, 0);
  chunk[3] = static_cast<uint8_t>(body.size());
  std::copy(tag, tag + 4, chunk.begin() + 4);
  std::copy(body.begin(), body.end(), chunk.begin() + 8);
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  return png;
}

}  // namespace

// The row decoder gives exactly the pixels of the whole-image decoder, in bands of any height,
// for every image the game ships and every kind of 8-bit PNG; a damaged stream hands out no band.
TEST_F(RenderCpuTest, BandedDecodingGivesTheWholeDecodersPixels) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const auto& entry : std::filesystem::directory_iterator(PICNAME_ASSETS_DIR)) {
    if (entry.path().extension() == ".png")
      files.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
  }
  ASSERT_GT(files.size(), 100u);
  for (int channels = 1; channels <= 4; ++channels)
    files.emplace_back("written, channels " + std::to_string(channels),
                       writtenPng(37, 23, channels));
  for (int channels = 1; channels <= 4; ++channels) {
    for (int filter = 0; filter <= 4; ++filter)
      files.emplace_back(
          "filter " + std::to_string(filter) + ", channels " + std::to_string(channels),
          filteredPng(channels, filter));
  }
  // Colour keys: a grey and an RGB value whose pixels turn clear.
  files.emplace_back("grey key", withChunk(writtenPng(37, 23, 1), "tRNS", {0, 0}));
  const std::vector<uint8_t> rgb = writtenPng(37, 23, 3);
  std::vector<uint8_t> first;  // the colour of the top left pixel becomes the key
  ASSERT_TRUE(Texture::decodePng(rgb.data(), rgb.size(),
                                 [&](int, int, const uint8_t* p) { first.assign(p, p + 3); }));
  files.emplace_back("rgb key", withChunk(rgb, "tRNS", {0, first[0], 0, first[1], 0, first[2]}));
  size_t palette = 0;
  for (const auto& [name, png] : files) {
    SCOPED_TRACE(name);
    palette += png.size() > 25 && png[25] == 3;
    int w = 0, h = 0;
    std::vector<uint8_t> whole;
    ASSERT_TRUE(Texture::decodePng(png.data(), png.size(), [&](int pw, int ph, const uint8_t* p) {
      w = pw;
      h = ph;
      whole.assign(p, p + static_cast<size_t>(pw) * ph * 4u);
    }));
    int pw = 0, ph = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(Texture::decodePngPixels(png.data(), png.size(), pw, ph, pixels));
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    EXPECT_TRUE(pixels == whole);
    std::vector<uint8_t> banded;
    int next = 0;
    ASSERT_TRUE(Texture::decodePngBands(
        png.data(), png.size(), 7, [&](int bw, int bh, int y, int rows, const uint8_t* p) {
          EXPECT_EQ(bw, w);
          EXPECT_EQ(bh, h);
          EXPECT_EQ(y, next);
          EXPECT_LE(rows, 7);
          next = y + rows;
          banded.insert(banded.end(), p, p + static_cast<size_t>(rows) * bw * 4u);
        }));
    EXPECT_EQ(next, h);
    EXPECT_TRUE(banded == whole);
  }
  EXPECT_GT(palette, 50u);  // the shipped images are mostly palette images

  // The keyed pixels are clear, the others opaque.
  for (const char* keyed : {"grey key", "rgb key"}) {
    SCOPED_TRACE(keyed);
    const auto& png = std::find_if(files.begin(), files.end(), [&](const auto& f) {
                        return f.first == keyed;
                      })->second;
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(Texture::decodePngPixels(png.data(), png.size(), w, h, pixels));
    size_t clear = 0, opaque = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) {
      clear += pixels[i] == 0;
      opaque += pixels[i] == 255;
    }
    EXPECT_GT(clear, 0u);
    EXPECT_EQ(clear + opaque, pixels.size() / 4);
  }

  // A stream damaged halfway: refused with a reason, and no band was handed out first.
  std::vector<uint8_t> damaged = readFile(std::string(PICNAME_ASSETS_DIR) + "/LC_BG.png");
  ASSERT_GT(damaged.size(), 1000u);
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) damaged[i] ^= 0x5a;
  int bands = 0;
  std::string why;
  EXPECT_FALSE(Texture::decodePngBands(
      damaged.data(), damaged.size(), 32, [&](int, int, int, int, const uint8_t*) { ++bands; },
      &why));
  EXPECT_EQ(bands, 0);
  EXPECT_NE(why.find("damaged PNG"), std::string::npos) << why;
}

// A second PLTE chunk (the fuzz regression case): the whole-image decoder took the last palette and
// coloured indices past its entries from memory it never cleared, so the two decoders, and two
// runs of one, disagreed. Every path refuses the file now, saying why.
TEST_F(RenderCpuTest, APngWithTwoPalettesIsRefusedByEveryPath) {
  const std::vector<uint8_t> png =
      readFile(std::string(PICNAME_FUZZ_REGRESSIONS) + "/image_paths/two_plte_chunks.png");
  ASSERT_FALSE(png.empty());
  const std::string reason = "damaged PNG (more than one PLTE chunk)";
  std::string why;
  int w = 0, h = 0;
  bool opaque = false;
  EXPECT_FALSE(Texture::readPngHeader(png.data(), png.size(), w, h, opaque, &why));
  EXPECT_EQ(why, reason);
  std::vector<uint8_t> pixels;
  why.clear();
  EXPECT_FALSE(Texture::decodePngPixels(png.data(), png.size(), w, h, pixels, &why));
  EXPECT_EQ(why, reason);
  why.clear();
  EXPECT_FALSE(Texture::decodePng(
      png.data(), png.size(), [](int, int, const uint8_t*) {}, &why));
  EXPECT_EQ(why, reason);
  why.clear();
  EXPECT_FALSE(Texture::decodePngBands(
      png.data(), png.size(), 32, [](int, int, int, int, const uint8_t*) {}, &why));
  EXPECT_EQ(why, reason);
}

TEST_F(RenderCpuTest, DecodedImageKeepsItsTopRowFirst) {
  std::vector<uint8_t> png;
  ASSERT_TRUE(FileUtils::getInstance()->getData("red_blue_4x2.png", png));
  Texture* t = Texture::createWithImageData(png.data(), png.size(), "red_blue_4x2.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getWidth(), 4);
  EXPECT_EQ(t->getHeight(), 2);
  EXPECT_EQ(pixelAt(t, 3, 0)[0], 255);  // top row red
  EXPECT_EQ(pixelAt(t, 3, 0)[2], 0);
  EXPECT_EQ(pixelAt(t, 0, 1)[2], 255);  // bottom row blue
  EXPECT_EQ(pixelAt(t, 0, 1)[3], 255);

  const uint8_t junk[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(Texture::createWithImageData(junk, sizeof junk), nullptr);
  // Pixels that do not match the size give an empty texture instead of a bad one.
  Texture* bad = Texture::createWithPixels(2, 2, std::vector<uint8_t>(3, 0), "bad");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->getWidth(), 0);
}

TEST_F(RenderCpuTest, TextureDecodedOnceForTwoSprites) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  const unsigned long before = cache->decodeCount();
  Sprite* a = Sprite::create("red_blue_4x2.png");
  Sprite* b = Sprite::create("red_blue_4x2.png");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(cache->decodeCount(), before + 1);
  EXPECT_EQ(a->getTexture(), b->getTexture());
  EXPECT_EQ(a->getContentSize(), Size(4, 2));
  EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(a->getFileName(), "red_blue_4x2.png");
  EXPECT_TRUE(logs.entries().empty());
}

TEST_F(RenderCpuTest, UnloadableImageLogsOnceAndGivesAnEmptySprite) {
  for (const char* file : {"no_such_picture.png", "not_an_image.png"}) {
    SCOPED_TRACE(file);
    logs.clear();
    Sprite* first = Sprite::create(file);
    Sprite* second = Sprite::create(file);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getContentSize(), Size(0, 0));
    ASSERT_NE(first->getTexture(), nullptr);
    EXPECT_EQ(first->getTexture()->getWidth(), 0);
    EXPECT_EQ(logs.entries().size(), 1u);
    EXPECT_EQ(linesMentioning(file), 1u);

    // It still takes part in the scene graph, but draws nothing.
    Node* root = Node::create();
    root->addChild(first);
    first->setPosition(10, 10);
    EXPECT_EQ(first->getBoundingBox().size, Size(0, 0));
    RecordingRenderer renderer;
    renderer.frame(root);
    EXPECT_EQ(renderer.lastFrameStats().quads, 0u);
  }
}

TEST_F(RenderCpuTest, SpriteDrawsOneTintedQuadWithTheImageTopAtVZero) {
  Sprite* s = Sprite::create("red_blue_4x2.png");
  s->setPosition(100, 100);
  s->setColor(Color3B(10, 20, 30));
  s->setOpacity(128);
  RecordingRenderer renderer;
  renderer.frame(s);
  ASSERT_EQ(renderer.batches.size(), 1u);
  ASSERT_EQ(renderer.batches[0].quads.size(), 1u);
  EXPECT_EQ(renderer.batches[0].texture, s->getTexture());
  EXPECT_EQ(renderer.batches[0].blend, BlendFunc());
  const Quad& q = renderer.batches[0].quads[0];
  // Centred on (100,100): 4 x 2 units.
  EXPECT_FLOAT_EQ(q.bl.x, 98);
  EXPECT_FLOAT_EQ(q.bl.y, 99);
  EXPECT_FLOAT_EQ(q.tr.x, 102);
  EXPECT_FLOAT_EQ(q.tr.y, 101);
  EXPECT_EQ(q.tl.v, 0.0f);
  EXPECT_EQ(q.tr.v, 0.0f);
  EXPECT_EQ(q.bl.v, 1.0f);
  EXPECT_EQ(q.br.u, 1.0f);
  for (const QuadVertex& v : {q.bl, q.br, q.tl, q.tr}) {
    EXPECT_EQ(v.r, 10);
    EXPECT_EQ(v.g, 20);
    EXPECT_EQ(v.b, 30);
    EXPECT_EQ(v.a, 128);
  }

  // A solid sprite draws its colour through the white texture.
  Sprite* panel = Sprite::createSolid(Size(50, 20));
  panel->setAnchorPoint(Vec2(0, 0));
  renderer.frame(panel);
  ASSERT_EQ(renderer.batches.size(), 1u);
  EXPECT_EQ(renderer.batches[0].texture, renderer.whiteTexture());
  EXPECT_FLOAT_EQ(renderer.batches[0].quads[0].tr.x, 50);
}

TEST_F(RenderCpuTest, QuadsBatchByTextureAndBlendUnlessAnotherKindCoversThem) {
  const int n = 10;
  struct Case {
    const char* what;
    bool alternate, blendBreak;
    float spacing;
    unsigned drawCalls;
  };
  const Case cases[] = {
      {"one texture", false, false, 10, 1},
      {"alternating textures side by side: one batch each", true, false, 10, 2},
      {"alternating textures, each over the one before: in order", true, false, 1, n},
      {"one texture, blend change in the middle", false, true, 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* root = Node::create();
    for (int i = 0; i < n; ++i) {
      Sprite* s = Sprite::create(c.alternate && i % 2 ? "green_2x2.png" : "red_blue_4x2.png");
      s->setPosition(10 + i * c.spacing, 10);
      if (c.blendBreak && i >= n / 2) s->setBlendFunc(kBlendOne, kBlendOneMinusSrcAlpha);
      root->addChild(s);
    }
    RecordingRenderer renderer;
    renderer.frame(root);
    EXPECT_EQ(renderer.lastFrameStats().drawCalls, c.drawCalls);
    EXPECT_EQ(renderer.lastFrameStats().quads, static_cast<unsigned>(n));
    ASSERT_EQ(renderer.batches.size(), c.drawCalls);
    if (c.alternate && c.spacing == 10) {
      // Every sprite of one image, in the order they were drawn.
      ASSERT_EQ(renderer.batches[0].quads.size(), 5u);
      for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(renderer.batches[0].quads[i].bl.x, 8 + i * 20);
    }
  }
}

TEST_F(RenderCpuTest, ScissorIntersectsTheCurrentClipAndHiddenQuadsAreDropped) {
  RecordingRenderer r;
  r.beginFrame(768, 1024, Size(768, 1024));
  r.drawRect(Rect(0, 0, 10, 10), Color4B::WHITE);
  r.pushScissor(Rect(0, 0, 100, 100));
  r.drawRect(Rect(0, 0, 10, 10), Color4B::WHITE);
  r.pushScissor(Rect(50, 50, 100, 100));
  r.drawRect(Rect(0, 0, 10, 10), Color4B::WHITE);  // wholly outside the clip
  r.drawRect(Rect(40, 40, 20, 20), Color4B::WHITE);
  r.popScissor();
  r.drawRect(Rect(0, 0, 10, 10), Color4B::WHITE);  // back in the first clip: joins its batch
  r.popScissor();
  r.drawRect(Rect(0, 0, 10, 10), Color4B::WHITE);    // over the clipped batch: after it
  r.drawRect(Rect(768, 0, 10, 10), Color4B::WHITE);  // beyond the frame's right edge
  r.drawRect(Rect(0, -10, 10, 10), Color4B::WHITE);  // just below it
  r.endFrame();

  ASSERT_EQ(r.batches.size(), 4u);
  EXPECT_FALSE(r.batches[0].clipped);
  EXPECT_TRUE(r.batches[1].clipped);
  EXPECT_EQ(r.batches[1].clip.size, Size(100, 100));
  EXPECT_EQ(r.batches[1].quads.size(), 2u);
  EXPECT_EQ(r.batches[2].clip.origin, Vec2(50, 50));
  EXPECT_EQ(r.batches[2].clip.size, Size(50, 50));
  EXPECT_FALSE(r.batches[3].clipped);
  EXPECT_EQ(r.lastFrameStats().drawCalls, 4u);
  EXPECT_EQ(r.lastFrameStats().quads, 5u);

  // Stats belong to one frame.
  r.beginFrame(768, 1024, Size(768, 1024));
  r.drawRect(Rect(0, 0, 1, 1), Color4B::BLACK);
  r.endFrame();
  EXPECT_EQ(r.lastFrameStats().drawCalls, 1u);
  EXPECT_EQ(r.lastFrameStats().quads, 1u);
}

// A batch is tinted when any vertex colour is not opaque white, and texel-exact (the backend
// may sample nearest) only when every quad puts whole texels onto whole pixels one to one.
TEST_F(RenderCpuTest, BatchesSayWhetherTheyAreTintedAndDrawTexelsOneToOne) {
  Texture* image = Texture::createWithPixels(32, 16, std::vector<uint8_t>(32 * 16 * 4, 200));
  Texture* page = Texture::createWithPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200));
  // The 16 x 8 region at (16, 32) of the page.
  Texture* region =
      Texture::createRegion(page, 16, 8, Rect(0.25f, 0.5f, 0.25f, 0.125f), false, "region");
  const Color4B white(255, 255, 255, 255);
  auto quad = [](const Rect& r, const Color4B& c, bool mirrored = false) {
    auto v = [&](float x, float y, float u, float vv) {
      return QuadVertex{x, y, u, vv, c.r, c.g, c.b, c.a};
    };
    const float u0 = mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
    return Quad{v(r.getMinX(), r.getMinY(), u0, 1), v(r.getMaxX(), r.getMinY(), u1, 1),
                v(r.getMinX(), r.getMaxY(), u0, 0), v(r.getMaxX(), r.getMaxY(), u1, 0)};
  };
  // The image turned a quarter: its rows run up the quad (16 x 32 pixels for its 32 x 16).
  Quad rotated = quad(Rect(10, 10, 16, 32), white);
  rotated.bl.u = 1, rotated.bl.v = 1;
  rotated.br.u = 1, rotated.br.v = 0;
  rotated.tl.u = 0, rotated.tl.v = 1;
  rotated.tr.u = 0, rotated.tr.v = 0;
  const struct {
    const char* what;
    float pixelsPerUnit;
    Texture* texture;
    std::vector<Quad> quads;
    bool tinted, exact;
  } cases[] = {
      {"whole pixels, one to one", 1, image, {quad(Rect(10, 20, 32, 16), white)}, false, true},
      {"mirrored", 1, image, {quad(Rect(10, 20, 32, 16), white, true)}, false, true},
      {"half a pixel off", 1, image, {quad(Rect(10.5f, 20, 32, 16), white)}, false, false},
      {"stretched by one pixel", 1, image, {quad(Rect(10, 20, 33, 16), white)}, false, false},
      {"drawn at half size", 1, image, {quad(Rect(10, 20, 16, 8), white)}, false, false},
      {"half size on a framebuffer of twice the design",
       2,
       image,
       {quad(Rect(10, 20, 16, 8), white)},
       false,
       true},
      {"whole design units, fractional pixels",
       1.5f,
       image,
       {quad(Rect(11, 20, 32, 16), white)},
       false,
       false},
      {"turned a quarter", 1, image, {rotated}, false, false},
      {"atlas region one to one", 1, region, {quad(Rect(3, 4, 16, 8), white)}, false, true},
      {"solid colour (1 x 1 white texture) at any size",
       1,
       nullptr,
       {quad(Rect(0.3f, 0.7f, 50.2f, 3), Color4B(10, 20, 30, 255))},
       true,
       true},
      {"translucent",
       1,
       image,
       {quad(Rect(10, 20, 32, 16), Color4B(255, 255, 255, 254))},
       true,
       true},
      {"one tinted, one scaled quad of the batch",
       1,
       image,
       {quad(Rect(10, 20, 32, 16), Color4B(255, 0, 255, 255)), quad(Rect(100, 20, 64, 32), white)},
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingRenderer r;
    r.beginFrame(static_cast<int>(768 * c.pixelsPerUnit), static_cast<int>(1024 * c.pixelsPerUnit),
                 Size(768, 1024));
    for (const Quad& q : c.quads) r.drawQuad(c.texture, q);
    r.endFrame();
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.batches[0].style.tinted, c.tinted);
    EXPECT_EQ(r.batches[0].style.texelExact, c.exact);
  }
}

TEST_F(RenderCpuTest, OpaqueQuadsOfTheDefaultBlendDrawWithoutBlending) {
  Texture* solid = Texture::createWithPixels(1, 1, {9, 9, 9, 255});
  Texture* seeThrough = Texture::createWithPixels(2, 1, {9, 9, 9, 255, 9, 9, 9, 254});
  const BlendFunc additive{kBlendSrcAlpha, kBlendOne};
  struct Case {
    const char* what;
    Texture* texture;
    uint8_t alpha;
    BlendFunc blend;
    BlendFunc drawn;
  };
  const Case cases[] = {
      {"opaque texture, opaque colour", solid, 255, BlendFunc(), BlendFunc::opaque()},
      {"opaque texture, translucent colour", solid, 254, BlendFunc(), BlendFunc()},
      {"a texture with one translucent pixel", seeThrough, 255, BlendFunc(), BlendFunc()},
      {"another blend", solid, 255, additive, additive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingRenderer r;
    r.beginFrame(768, 1024, Size(768, 1024));
    Quad q;
    q.bl = {0, 0, 0, 1, 255, 255, 255, c.alpha};
    q.br = {10, 0, 1, 1, 255, 255, 255, c.alpha};
    q.tl = {0, 10, 0, 0, 255, 255, 255, c.alpha};
    q.tr = {10, 10, 1, 0, 255, 255, 255, c.alpha};
    r.drawQuad(c.texture, q, c.blend);
    r.endFrame();
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.batches[0].blend, c.drawn);
  }
}

TEST_F(RenderCpuTest, NodesAtScaleZeroAreNotDrawn) {
  Node* root = Node::create();
  Node* popup = Node::create();
  popup->setScale(0);
  popup->addChild(Sprite::create("red_blue_4x2.png"));
  root->addChild(popup);
  Sprite* flat = Sprite::create("red_blue_4x2.png");
  flat->setScaleY(0);
  root->addChild(flat);
  RecordingRenderer renderer;
  renderer.frame(root);
  EXPECT_EQ(renderer.lastFrameStats().quads, 0u);
  popup->setScale(1);
  renderer.frame(root);
  EXPECT_EQ(renderer.lastFrameStats().quads, 1u);
}

TEST_F(RenderCpuTest, AtlasImagesAreRegionsOfOnePageAndBatchTogether) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  const unsigned long before = cache->decodeCount();  // the cache outlives each test's director
  ASSERT_TRUE(cache->loadAtlasIndex("two_images.atlas"));
  Sprite* red = Sprite::create("red_blue_4x2.png");
  Sprite* green = Sprite::create("green_2x2.png");
  EXPECT_EQ(red->getContentSize(), Size(4, 2)) << "the image's own size";
  EXPECT_EQ(green->getContentSize(), Size(2, 2));
  Texture* page = red->getTexture()->getPage();
  ASSERT_NE(page, red->getTexture());
  EXPECT_EQ(green->getTexture()->getPage(), page);
  EXPECT_EQ(cache->decodeCount(), before + 2) << "each file decoded once, for the page";
  ASSERT_EQ(page->getWidth(), 16);

  // The image sits at its place, its edge repeated two pixels outwards; the rest is clear.
  std::vector<uint8_t> file;
  ASSERT_TRUE(FileUtils::getInstance()->getData("red_blue_4x2.png", file));
  Texture* source = Texture::createWithImageData(file.data(), file.size());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(pixelAt(page, 2, 2), pixelAt(page, 2, 2) + 4),
            std::vector<uint8_t>(pixelAt(source, 0, 0), pixelAt(source, 0, 0) + 4));
  EXPECT_EQ(std::vector<uint8_t>(pixelAt(page, 0, 0), pixelAt(page, 0, 0) + 4),
            std::vector<uint8_t>(pixelAt(source, 0, 0), pixelAt(source, 0, 0) + 4));
  EXPECT_EQ(std::vector<uint8_t>(pixelAt(page, 7, 5), pixelAt(page, 7, 5) + 4),
            std::vector<uint8_t>(pixelAt(source, 3, 1), pixelAt(source, 3, 1) + 4));
  EXPECT_EQ(pixelAt(page, 15, 7)[3], 0);

  // Alternating images of one page draw in one batch, texture coordinates on the page.
  Node* root = Node::create();
  for (int i = 0; i < 4; ++i) {
    Sprite* s = Sprite::create(i % 2 ? "green_2x2.png" : "red_blue_4x2.png");
    s->setPosition(10 + i * 3, 10);
    root->addChild(s);
  }
  RecordingRenderer renderer;
  renderer.frame(root);
  ASSERT_EQ(renderer.batches.size(), 1u);
  EXPECT_EQ(renderer.batches[0].texture, page);
  const Quad& q = renderer.batches[0].quads[0];
  EXPECT_FLOAT_EQ(q.tl.u, 2.0f / 16);
  EXPECT_FLOAT_EQ(q.tl.v, 2.0f / 8);
  EXPECT_FLOAT_EQ(q.br.u, 6.0f / 16);
  EXPECT_FLOAT_EQ(q.br.v, 4.0f / 8);
}

TEST_F(RenderCpuTest, AtlasIndexProblemsLeaveImagesLoadingOneByOne) {
  struct Case {
    const char* what;
    const char* index;  // written to a temporary bad.atlas, or nullptr for none
  };
  const Case cases[] = {
      {"missing index", nullptr},
      {"wrong header", "an atlas 1\npage p 16 8\nred_blue_4x2.png 2 2 4 2\n"},
      {"place outside its page", "picname-atlas 1\npage p 16 8\nred_blue_4x2.png 14 2 4 2\n"},
      {"image before any page", "picname-atlas 1\nred_blue_4x2.png 2 2 4 2\n"},
      {"a page's glyphs naming no font", "picname-atlas 1\npage p 16 8 glyphs\n"},
      {"a page line with more than a size", "picname-atlas 1\npage p 16 8 big\n"},
      {"image placed twice",
       "picname-atlas 1\npage p 16 8\nred_blue_4x2.png 2 2 4 2\n"
       "red_blue_4x2.png 8 2 4 2\n"},
  };
  const std::string path = ::testing::TempDir() + "picname_bad.atlas";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Director::getInstance()->getTextureCache()->removeAll();
    std::remove(path.c_str());
    if (c.index != nullptr) {
      FILE* f = std::fopen(path.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(c.index, f);
      std::fclose(f);
    }
    logs.clear();
    EXPECT_FALSE(Director::getInstance()->getTextureCache()->loadAtlasIndex(path));
    EXPECT_EQ(linesMentioning("picname_bad.atlas"), 1u);
    Sprite* s = Sprite::create("red_blue_4x2.png");
    EXPECT_EQ(s->getTexture()->getPage(), s->getTexture()) << "a texture of its own";
    EXPECT_EQ(s->getContentSize(), Size(4, 2));
  }
  std::remove(path.c_str());
}

TEST_F(RenderCpuTest, AtlasImageThatDoesNotFitItsPlaceDrawsAloneAndAMissingOneIsEmpty) {
  ASSERT_TRUE(Director::getInstance()->getTextureCache()->loadAtlasIndex("misfit.atlas"));
  Sprite* misfit = Sprite::create("red_blue_4x2.png");
  EXPECT_EQ(misfit->getContentSize(), Size(4, 2)) << "the file's own size";
  EXPECT_EQ(misfit->getTexture()->getPage(), misfit->getTexture());
  EXPECT_EQ(linesMentioning("red_blue_4x2.png"), 1u);
  Sprite* missing = Sprite::create("no_such_picture.png");
  EXPECT_EQ(missing->getContentSize(), Size(0, 0));
  EXPECT_EQ(linesMentioning("no_such_picture.png"), 1u);
}

// A painted page (the desktop window's) reads only its images' headers when an image is asked
// for; its pieces, one image and its border strips at a time, make exactly the composed page.
TEST_F(RenderCpuTest, APaintedAtlasPageReadsHeadersAndPaintsTheComposedPixels) {
  TextureCache composed;
  ASSERT_TRUE(composed.loadAtlasIndex("two_images.atlas"));
  const Texture* whole = composed.addImage("red_blue_4x2.png")->getPage();
  composed.addImage("green_2x2.png");

  TextureCache painted;
  painted.setPaintedPages(true);
  ASSERT_TRUE(painted.loadAtlasIndex("two_images.atlas"));
  Texture* red = painted.addImage("red_blue_4x2.png");
  Texture* green = painted.addImage("green_2x2.png");
  Texture* page = red->getPage();
  ASSERT_NE(page, red);
  EXPECT_EQ(green->getPage(), page);
  EXPECT_EQ(red->getWidth(), 4);
  EXPECT_EQ(red->getHeight(), 2);
  EXPECT_EQ(painted.decodeCount(), 0u) << "nothing decoded before the page is painted";
  EXPECT_TRUE(page->getPixels().empty());
  ASSERT_EQ(page->getWidth(), whole->getWidth());
  ASSERT_EQ(page->getHeight(), whole->getHeight());

  std::vector<uint8_t> canvas(whole->getPixels().size(), 0);
  int pieces = 0;
  const int pw = page->getWidth(), ph = page->getHeight();
  EXPECT_TRUE(page->paint([&](int x, int y, int w, int h, const uint8_t* rgba) {
    ++pieces;
    ASSERT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= pw && y + h <= ph)
        << x << "," << y << " " << w << "x" << h;
    for (int row = 0; row < h; ++row)
      std::copy(rgba + row * w * 4, rgba + (row + 1) * w * 4, &canvas[((y + row) * pw + x) * 4]);
  }));
  EXPECT_EQ(canvas, whole->getPixels());
  EXPECT_GE(pieces, 2 * 5) << "each image and its four border strips";
  // Whatever needs the whole page in memory gets it composed.
  ASSERT_TRUE(page->ensurePixels());
  EXPECT_EQ(page->getPixels(), whole->getPixels());
}

// Painted or composed, an image that does not fit its place is drawn on its own and a missing
// one is empty; one whose header is sound but whose pixels are damaged is found when the page is
// painted: one line names it, its place stays clear, the page's other images are painted.
TEST_F(RenderCpuTest, APaintedPageLogsWhatItCannotHaveAndLeavesItsPlaceClear) {
  harness::TempDir dir("picname-painted");
  ASSERT_TRUE(dir.ok());
  std::vector<uint8_t> good;
  ASSERT_TRUE(FileUtils::getInstance()->getData("red_blue_4x2.png", good));
  // The same file with its compressed stream's header zeroed: the chunks stay sound.
  std::vector<uint8_t> broken = good;
  size_t idat = 8;
  while (idat + 8 < broken.size() &&
         std::string(broken.begin() + idat + 4, broken.begin() + idat + 8) != "IDAT") {
    idat += 12 + ((broken[idat] << 24) | (broken[idat + 1] << 16) | (broken[idat + 2] << 8) |
                  broken[idat + 3]);
  }
  ASSERT_LT(idat + 10, broken.size());
  broken[idat + 8] = broken[idat + 9] = 0;
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir.path() + "/" + name, std::ios::binary) << bytes;
  };
  write("good.png", std::string(good.begin(), good.end()));
  write("broken.png", std::string(broken.begin(), broken.end()));
  write("p.atlas",
        "picname-atlas 1\npage p 32 8\ngood.png 2 2 4 2\nbroken.png 10 2 4 2\n"
        "misfit.png 18 2 2 2\nmissing.png 26 2 2 2\n");
  write("misfit.png", std::string(good.begin(), good.end()));
  FileUtils::getInstance()->setAssetRoot(dir.path());

  TextureCache cache;
  cache.setPaintedPages(true);
  ASSERT_TRUE(cache.loadAtlasIndex("p.atlas"));
  Texture* broke = cache.addImage("broken.png");
  ASSERT_NE(broke->getPage(), broke) << "its header is sound: it is placed";
  Texture* misfit = cache.addImage("misfit.png");
  EXPECT_EQ(misfit->getPage(), misfit);
  EXPECT_EQ(misfit->getWidth(), 4);
  EXPECT_EQ(linesMentioning("misfit.png"), 1u);
  EXPECT_EQ(cache.addImage("missing.png")->getWidth(), 0);
  EXPECT_EQ(linesMentioning("missing.png"), 1u);
  EXPECT_EQ(linesMentioning("broken.png"), 0u);

  Texture* page = broke->getPage();
  ASSERT_TRUE(page->ensurePixels());
  EXPECT_EQ(linesMentioning("broken.png"), 1u);
  EXPECT_EQ(pixelAt(page, 11, 2)[3], 0) << "the damaged image's place is clear";
  Texture* source = Texture::createWithImageData(good.data(), good.size());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(pixelAt(page, 2, 2), pixelAt(page, 2, 2) + 4),
            std::vector<uint8_t>(pixelAt(source, 0, 0), pixelAt(source, 0, 0) + 4));
}

// Images taller than a band are painted a band of rows at a time, each with the border beside
// it: the painted page is the composed one, pixel for pixel.
TEST_F(RenderCpuTest, TallImagesArePaintedInBandsWithTheirBorders) {
  harness::TempDir dir("picname-bands");
  ASSERT_TRUE(dir.ok());
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir.path() + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  };
  write("tall.png", writtenPng(37, 75, 4));
  write("rgb.png", writtenPng(20, 70, 3));
  const std::string index =
      "picname-atlas 1\npage p 72 84\ntall.png 2 2 37 75\nrgb.png 45 2 20 70\n";
  write("p.atlas", std::vector<uint8_t>(index.begin(), index.end()));
  FileUtils::getInstance()->setAssetRoot(dir.path());

  TextureCache composed;
  ASSERT_TRUE(composed.loadAtlasIndex("p.atlas"));
  const Texture* whole = composed.addImage("tall.png")->getPage();
  ASSERT_EQ(whole->getPixels().size(), 72u * 84u * 4u);
  TextureCache painted;
  painted.setPaintedPages(true);
  ASSERT_TRUE(painted.loadAtlasIndex("p.atlas"));
  Texture* page = painted.addImage("tall.png")->getPage();
  std::vector<uint8_t> canvas(whole->getPixels().size(), 0);
  int pieces = 0;
  EXPECT_TRUE(page->paint([&](int x, int y, int w, int h, const uint8_t* rgba) {
    ++pieces;
    for (int row = 0; row < h; ++row)
      std::copy(rgba + row * w * 4, rgba + (row + 1) * w * 4, &canvas[((y + row) * 72 + x) * 4]);
  }));
  EXPECT_TRUE(canvas == whole->getPixels());
  // 75 and 70 rows are three bands each, with two side strips a band, and a top and a bottom.
  EXPECT_EQ(pieces, 2 * (3 * 3 + 2));
}

// Images decoded ahead on a thread (while a window opens) are what a decode gives, taken when
// asked for, on their own or for a page being painted; one that failed there loads the usual
// way, which logs it.
TEST_F(RenderCpuTest, PrefetchedImagesAreTakenWhenAskedForAndAFailedOneLoadsTheUsualWay) {
  TextureCache composed;
  ASSERT_TRUE(composed.loadAtlasIndex("two_images.atlas"));
  const Texture* whole = composed.addImage("red_blue_4x2.png")->getPage();
  composed.addImage("green_2x2.png");
  harness::TempDir dir("picname-prefetch");
  ASSERT_TRUE(dir.ok());
  for (const char* name : {"red_blue_4x2.png", "green_2x2.png", "widget_button.png",
                           "two_images.atlas", "not_an_image.png"}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FileUtils::getInstance()->getData(name, bytes));
    std::ofstream(dir.path() + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> buttonFile;
  ASSERT_TRUE(FileUtils::getInstance()->getData("widget_button.png", buttonFile));
  Texture* decoded = Texture::createWithImageData(buttonFile.data(), buttonFile.size());
  ASSERT_NE(decoded, nullptr);
  FileUtils::getInstance()->setAssetRoot(dir.path());

  TextureCache cache;
  cache.setPaintedPages(true);
  ASSERT_TRUE(cache.loadAtlasIndex("two_images.atlas"));
  cache.prefetch({"red_blue_4x2.png", "green_2x2.png", "not_an_image.png", "widget_button.png"});
  // A lone image is painted too: its pixels come when asked for, and taking the last one waits
  // for the thread to have done them all.
  Texture* button = cache.addImage("widget_button.png");
  EXPECT_TRUE(button->getPixels().empty());
  ASSERT_TRUE(button->ensurePixels());
  EXPECT_EQ(button->getPixels(), decoded->getPixels());
  Texture* page = cache.addImage("red_blue_4x2.png")->getPage();  // the headers are read now
  // The files are gone now: the pixels painted can only come from the thread's decodes.
  std::remove((dir.path() + "/red_blue_4x2.png").c_str());
  std::remove((dir.path() + "/green_2x2.png").c_str());
  ASSERT_EQ(page->getWidth(), whole->getWidth());
  std::vector<uint8_t> canvas(whole->getPixels().size(), 0);
  const int pw = page->getWidth();
  EXPECT_TRUE(page->paint([&](int x, int y, int w, int h, const uint8_t* rgba) {
    for (int row = 0; row < h; ++row)
      std::copy(rgba + row * w * 4, rgba + (row + 1) * w * 4, &canvas[((y + row) * pw + x) * 4]);
  }));
  EXPECT_EQ(canvas, whole->getPixels());
  EXPECT_FALSE(page->paint([](int, int, int, int, const uint8_t*) {}))
      << "each prefetched image is taken once; a later paint reads the (gone) files again";
  EXPECT_EQ(linesMentioning("not_an_image.png"), 0u);
  EXPECT_EQ(cache.addImage("not_an_image.png")->getWidth(), 0);
  EXPECT_EQ(linesMentioning("not_an_image.png"), 1u);
  cache.endPrefetch();
}

// A painted page made with read-ahead on has its images decoded on a thread before it is drawn:
// painting it then takes those pixels (the files may be gone by then) and makes the composed
// page. Under the cap the thread stops after the largest image, and painting decodes the rest
// itself; a page let go before it is drawn frees what was read for it.
TEST_F(RenderCpuTest, ReadAheadDecodesAPagesImagesBeforeItIsPaintedWithinItsCap) {
  TextureCache composed;
  ASSERT_TRUE(composed.loadAtlasIndex("two_images.atlas"));
  const std::vector<uint8_t> whole = composed.addImage("red_blue_4x2.png")->getPage()->getPixels();
  std::map<std::string, std::vector<uint8_t>> files;
  for (const char* name :
       {"red_blue_4x2.png", "green_2x2.png", "two_images.atlas", "widget_button.png"})
    ASSERT_TRUE(FileUtils::getInstance()->getData(name, files[name]));
  harness::TempDir dir("picname-read-ahead");
  ASSERT_TRUE(dir.ok());
  auto writeFiles = [&] {
    for (const auto& file : files)
      std::ofstream(dir.path() + "/" + file.first, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.second.data()),
                 static_cast<std::streamsize>(file.second.size()));
  };
  auto removeImages = [&] {
    std::remove((dir.path() + "/red_blue_4x2.png").c_str());
    std::remove((dir.path() + "/green_2x2.png").c_str());
  };
  FileUtils::getInstance()->setAssetRoot(dir.path());
  auto paint = [](Texture* page, std::vector<uint8_t>& canvas) {
    canvas.assign(static_cast<size_t>(page->getWidth()) * page->getHeight() * 4, 0);
    const int pw = page->getWidth();
    return page->paint([&](int x, int y, int w, int h, const uint8_t* rgba) {
      for (int row = 0; row < h; ++row)
        std::copy(rgba + row * w * 4, rgba + (row + 1) * w * 4, &canvas[((y + row) * pw + x) * 4]);
    });
  };

  {  // Room for the whole page: both images come from the thread.
    writeFiles();
    TextureCache cache;
    cache.setPaintedPages(true);
    cache.setReadAhead(1 << 20);
    ASSERT_TRUE(cache.loadAtlasIndex("two_images.atlas"));
    cache.pauseReadAhead(true);
    Texture* page = cache.addImage("red_blue_4x2.png")->getPage();
    ASSERT_EQ(page->partCount(), 2u);
    EXPECT_FALSE(page->partReady(0)) << "queued while the thread is paused";
    cache.pauseReadAhead(false);
    cache.settleReadAhead();
    EXPECT_TRUE(page->partReady(0) && page->partReady(1)) << "decoded: taking them waits for none";
    EXPECT_EQ(cache.readAheadBytes(), (4u * 2u + 2u * 2u) * 4u);
    removeImages();
    std::vector<uint8_t> canvas;
    EXPECT_TRUE(paint(page, canvas));
    EXPECT_EQ(canvas, whole);
    EXPECT_EQ(cache.readAheadBytes(), 0u) << "taken";
    EXPECT_FALSE(paint(page, canvas)) << "each is taken once; a repaint reads the (gone) files";
  }
  {  // A cap of one byte: the largest image is read ahead, the other is left to the painter.
    writeFiles();
    TextureCache cache;
    cache.setPaintedPages(true);
    cache.setReadAhead(1);
    ASSERT_TRUE(cache.loadAtlasIndex("two_images.atlas"));
    Texture* page = cache.addImage("green_2x2.png")->getPage();
    cache.settleReadAhead();
    EXPECT_EQ(cache.readAheadBytes(), 4u * 2u * 4u) << "red_blue_4x2.png only";
    std::remove((dir.path() + "/red_blue_4x2.png").c_str());
    logs.clear();
    std::vector<uint8_t> canvas;
    EXPECT_TRUE(paint(page, canvas)) << "green_2x2.png decoded by the painter from its file";
    EXPECT_EQ(canvas, whole);
    EXPECT_EQ(linesMentioning("green_2x2.png"), 0u);
  }
  {  // What was wanted 60 frames before a page made later, read or queued behind the cap, gives
     // way to it (a pop-up never opened must not hold up the next screen); the page it was for
     // decodes it itself. Age alone, or a page's own files behind its pixels, drops nothing.
    writeFiles();
    TextureCache cache;
    cache.setPaintedPages(true);
    cache.setReadAhead(1);
    ASSERT_TRUE(cache.loadAtlasIndex("two_images.atlas"));
    Texture* page = cache.addImage("red_blue_4x2.png")->getPage();
    cache.settleReadAhead();
    for (int i = 0; i < 61; ++i) {
      cache.pauseReadAhead(true);
      cache.pauseReadAhead(false);
    }
    cache.settleReadAhead();
    EXPECT_EQ(cache.readAheadBytes(), 4u * 2u * 4u) << "61 frames: red_blue_4x2.png still held";
    EXPECT_FALSE(page->partReady(1)) << "and green_2x2.png still queued behind it";
    Texture* button = cache.addImage("widget_button.png");
    cache.settleReadAhead();
    EXPECT_EQ(cache.readAheadBytes(), static_cast<size_t>(button->getWidth()) *
                                          static_cast<size_t>(button->getHeight()) * 4u)
        << "the page made later is read ahead";
    EXPECT_TRUE(page->partReady(0) && page->partReady(1)) << "the first one's left to its painter";
    std::vector<uint8_t> canvas;
    EXPECT_TRUE(paint(page, canvas)) << "which decodes its images from their files";
    EXPECT_EQ(canvas, whole);
  }
  {  // Let go before it is drawn.
    writeFiles();
    TextureCache cache;
    cache.setPaintedPages(true);
    cache.setReadAhead(1 << 20);
    ASSERT_TRUE(cache.loadAtlasIndex("two_images.atlas"));
    cache.addImage("red_blue_4x2.png");
    cache.settleReadAhead();
    ASSERT_GT(cache.readAheadBytes(), 0u);
    Director::getInstance()->getAutoreleasePool()->clear();  // only the cache holds them now
    EXPECT_EQ(cache.removeUnused(), 2u) << "the region and its page";
    EXPECT_EQ(cache.readAheadBytes(), 0u);
  }
}

// What a PNG's header says of its opacity: only grey, colour and palette images without
// transparency entries below 255 are surely opaque; anything else is judged after decoding.
TEST_F(RenderCpuTest, APngHeaderTellsSizeAndSureOpacity) {
  auto chunk = [](const std::string& type, const std::string& data) {
    std::string c;
    for (int shift : {24, 16, 8, 0}) c += static_cast<char>((data.size() >> shift) & 0xff);
    return c + type + data + std::string(4, '\0');  // the CRC is not checked
  };
  auto png = [&](uint8_t colorType, const std::string& trns) {
    std::string ihdr = std::string("\0\0\0\x05\0\0\0\x03", 8) + static_cast<char>(8) +
                       static_cast<char>(colorType) + std::string(3, '\0');
    std::string file = "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr);
    if (!trns.empty()) file += chunk("tRNS", trns);
    return file + chunk("IDAT", std::string(4, '\x01')) + chunk("IEND", "");
  };
  const struct {
    const char* what;
    std::string file;
    bool ok, opaque;
  } cases[] = {
      {"colour", png(2, ""), true, true},
      {"palette", png(3, ""), true, true},
      {"palette, opaque entries", png(3, "\xff\xff"), true, true},
      {"palette, a clear entry", png(3, std::string("\xff\0", 2)), true, false},
      {"grey with a transparent value", png(0, std::string("\0\x07", 2)), true, false},
      {"rgba", png(6, ""), true, false},
      {"truncated", png(2, "").substr(0, 40), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    bool opaque = !c.opaque;
    std::string why;
    const auto* data = reinterpret_cast<const uint8_t*>(c.file.data());
    ASSERT_EQ(Texture::readPngHeader(data, c.file.size(), w, h, opaque, &why), c.ok) << why;
    if (!c.ok) continue;
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(opaque, c.opaque);
  }
}

// An index page marked "glyphs FONT" goes onto the font's glyph page: its images batch with the
// font's labels and move with the page when it grows; one too wide for it gets a page of its own.
TEST_F(RenderCpuTest, ImagesOnAGlyphPageBatchWithItsLabelsAndMoveWhenItGrows) {
  TextureCache* cache = Director::getInstance()->getTextureCache();
  ASSERT_TRUE(cache->loadAtlasIndex("glyph_page.atlas"));
  std::vector<uint8_t> file;
  ASSERT_TRUE(FileUtils::getInstance()->getData("red_blue_4x2.png", file));
  Texture* source = Texture::createWithImageData(file.data(), file.size());
  ASSERT_NE(source, nullptr);
  // The image's pixel (x, y) where its region lies on its page now.
  auto onPage = [](Texture* region, int x, int y) {
    Texture* page = region->getPage();
    const Rect& uv = region->getRegion();
    return std::vector<uint8_t>(pixelAt(page, static_cast<int>(uv.getMinX() * page->getWidth()) + x,
                                        static_cast<int>(uv.getMinY() * page->getHeight()) + y),
                                pixelAt(page, static_cast<int>(uv.getMinX() * page->getWidth()) + x,
                                        static_cast<int>(uv.getMinY() * page->getHeight()) + y) +
                                    4);
  };
  auto sourceAt = [&](int x, int y) {
    return std::vector<uint8_t>(pixelAt(source, x, y), pixelAt(source, x, y) + 4);
  };

  Sprite* image = Sprite::create("red_blue_4x2.png");
  EXPECT_EQ(image->getContentSize(), Size(4, 2));
  GlyphAtlas* font = GlyphAtlas::get("test.ttf", 20);
  ASSERT_NE(font, nullptr);
  Texture* page = font->texture();
  EXPECT_EQ(image->getTexture()->getPage(), page);
  EXPECT_EQ(onPage(image->getTexture(), 0, 0), sourceAt(0, 0));
  EXPECT_EQ(onPage(image->getTexture(), 3, 1), sourceAt(3, 1));

  // A label, the image over it and a solid rectangle: one batch.
  Node* root = Node::create();
  Label* label = Label::createWithTTF("AB", "test.ttf", 20);
  label->setPosition(100, 100);
  root->addChild(label);
  image->setPosition(100, 100);
  root->addChild(image);
  Sprite* solid = Sprite::createSolid(Size(30, 10));
  solid->setPosition(300, 100);
  root->addChild(solid);
  RecordingRenderer renderer;
  renderer.frame(root);
  ASSERT_EQ(renderer.batches.size(), 1u);
  EXPECT_EQ(renderer.batches[0].texture, page);

  // The page grows: the image's region follows it to the new texture.
  GlyphAtlas* big = GlyphAtlas::get("test.ttf", 120);
  ASSERT_NE(big, nullptr);
  for (int c = 'A'; c <= 'Z'; ++c) big->glyph(c);
  ASSERT_NE(font->texture(), page) << "the page grew";
  EXPECT_EQ(image->getTexture()->getPage(), font->texture());
  EXPECT_EQ(onPage(image->getTexture(), 0, 0), sourceAt(0, 0));
  EXPECT_EQ(onPage(image->getTexture(), 3, 1), sourceAt(3, 1));

  // 600 pixels do not fit across a glyph page.
  Sprite* wide = Sprite::create("green_2x2.png");
  EXPECT_EQ(wide->getContentSize(), Size(2, 2));
  EXPECT_NE(wide->getTexture()->getPage(), font->texture());
  EXPECT_EQ(wide->getTexture()->getPage()->getKey(), "<atlas wide>");
}

// A solid colour joins the newest batch it may of a texture with a solid texel, drawn from that
// texel; otherwise it draws from the white texture.
TEST_F(RenderCpuTest, SolidColoursJoinABatchOfATextureWithASolidTexel) {
  GlyphAtlas* font = GlyphAtlas::get("test.ttf", 20);
  ASSERT_NE(font, nullptr);
  Texture* page = font->texture();
  ASSERT_TRUE(page->hasSolidTexel());
  const Vec2 white = page->getSolidTexel();
  const uint8_t* texel = pixelAt(page, static_cast<int>(white.x * page->getWidth()),
                                 static_cast<int>(white.y * page->getHeight()));
  EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), std::vector<uint8_t>(4, 255));
  Texture* other = Texture::createWithPixels(2, 2, std::vector<uint8_t>(16, 128));

  RecordingRenderer r;
  r.beginFrame(768, 1024, Size(768, 1024));
  Label* label = Label::createWithTTF("A", "test.ttf", 20);
  label->setPosition(20, 20);
  label->visit(&r, AffineTransform::identity());
  r.drawRect(Rect(200, 200, 10, 10), Color4B(10, 20, 30, 200));  // apart: joins the label
  Quad over = Quad{{0, 0, 0, 1, 255, 255, 255, 255},
                   {100, 0, 1, 1, 255, 255, 255, 255},
                   {0, 100, 0, 0, 255, 255, 255, 255},
                   {100, 100, 1, 0, 255, 255, 255, 255}};
  r.drawQuad(other, over);                                     // over the label
  r.drawRect(Rect(10, 10, 30, 30), Color4B(10, 20, 30, 200));  // over both: after them
  r.endFrame();
  ASSERT_EQ(r.batches.size(), 3u);
  EXPECT_EQ(r.batches[0].texture, page);
  ASSERT_EQ(r.batches[0].quads.size(), 2u);
  const Quad& rect = r.batches[0].quads[1];
  for (const QuadVertex& v : {rect.bl, rect.br, rect.tl, rect.tr}) {
    EXPECT_FLOAT_EQ(v.u, white.x);
    EXPECT_FLOAT_EQ(v.v, white.y);
  }
  EXPECT_TRUE(r.batches[0].style.tinted);
  EXPECT_EQ(r.batches[1].texture, other);
  EXPECT_EQ(r.batches[2].texture, r.whiteTexture());
}

// A solid texel is only where a linear sample mixes nothing but opaque white: the corner shared by
// 2 x 2 such texels.
TEST_F(RenderCpuTest, ASolidTexelIsFoundOnlyAmidTwoByTwoOpaqueWhiteTexels) {
  const std::vector<uint8_t> white = {255, 255, 255, 255};
  struct Case {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> whites;  // texels made opaque white; the rest half clear
    std::vector<uint8_t> last;                // what the last of them gets instead
    float u, v;                               // expected solid texel; negative = none
  };
  const Case cases[] = {
      {"a block amid others", 4, 3, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, white, 2.0f / 4, 2.0f / 3},
      {"the first of two blocks",
       5,
       2,
       {{3, 0}, {4, 0}, {3, 1}, {4, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1}},
       white,
       1.0f / 5,
       1.0f / 2},
      {"one texel short of opaque",
       2,
       2,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
       {255, 255, 255, 254},
       -1,
       -1},
      {"one texel short of white",
       2,
       2,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
       {255, 254, 255, 255},
       -1,
       -1},
      {"white only along a diagonal", 3, 3, {{0, 0}, {1, 1}, {2, 2}, {1, 0}}, white, -1, -1},
      {"a single row", 8, 1, {{0, 0}, {1, 0}, {2, 0}}, white, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width * c.height) * 4u, 128);
    for (size_t i = 0; i < c.whites.size(); ++i) {
      const std::vector<uint8_t>& colour = i + 1 == c.whites.size() ? c.last : white;
      const size_t at = static_cast<size_t>(c.whites[i].second * c.width + c.whites[i].first) * 4u;
      std::copy(colour.begin(), colour.end(), pixels.begin() + static_cast<long>(at));
    }
    Texture* t = Texture::createWithPixels(c.width, c.height, pixels);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->findSolidTexel(), c.u >= 0);
    EXPECT_EQ(t->hasSolidTexel(), c.u >= 0);
    if (c.u >= 0) {
      EXPECT_FLOAT_EQ(t->getSolidTexel().x, c.u);
      EXPECT_FLOAT_EQ(t->getSolidTexel().y, c.v);
    }
  }
}

// The renderer's own images share one page with a white block: they and solid colours drawn
// among them batch together; each sits in a ring of its repeated edge texels.
TEST_F(RenderCpuTest, OwnTexturesAreRegionsOfOnePageWithASolidTexel) {
  RecordingRenderer r;
  // A 3 x 2 image of distinct texels.
  std::vector<uint8_t> image;
  for (uint8_t i = 0; i < 6; ++i)
    image.insert(image.end(), {i, static_cast<uint8_t>(10 * i), 7, 200});
  Texture* a = r.ownTexture("a", 3, 2, [&] { return image; });
  Texture* b = r.ownTexture("b", 5, 5, [] { return std::vector<uint8_t>(100, 255); });
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(r.ownTexture("a", 3, 2, [] { return std::vector<uint8_t>(24, 0); }), a)
      << "made once per key";
  EXPECT_EQ(r.ownTexture("a", 4, 2, [] { return std::vector<uint8_t>(32, 0); }), nullptr)
      << "a key made in another size";
  Texture* page = a->getPage();
  ASSERT_NE(page, a);
  EXPECT_EQ(b->getPage(), page);
  EXPECT_TRUE(page->hasSolidTexel());
  EXPECT_FALSE(a->isOpaque());
  EXPECT_TRUE(b->isOpaque());

  // The region's texels, and its ring: pixel (x, y) of the ring around the image repeats the
  // nearest of the image's texels.
  const int x0 = static_cast<int>(a->getRegion().getMinX() * page->getWidth() + 0.5f);
  const int y0 = static_cast<int>(a->getRegion().getMinY() * page->getHeight() + 0.5f);
  for (int y = -1; y <= 2; ++y) {
    for (int x = -1; x <= 3; ++x) {
      const int sx = std::min(std::max(x, 0), 2), sy = std::min(std::max(y, 0), 1);
      const uint8_t* texel = pixelAt(page, x0 + x, y0 + y);
      EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4),
                std::vector<uint8_t>(&image[(sy * 3 + sx) * 4], &image[(sy * 3 + sx) * 4] + 4))
          << x << "," << y;
    }
  }
  const Vec2 white = page->getSolidTexel();
  for (int dy = -1; dy <= 0; ++dy) {
    for (int dx = -1; dx <= 0; ++dx) {
      const uint8_t* texel = pixelAt(page, static_cast<int>(white.x * page->getWidth()) + dx,
                                     static_cast<int>(white.y * page->getHeight()) + dy);
      EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), std::vector<uint8_t>(4, 255));
    }
  }

  Quad q{{0, 0, 0, 1, 255, 255, 255, 255},
         {30, 0, 1, 1, 255, 255, 255, 255},
         {0, 20, 0, 0, 255, 255, 255, 255},
         {30, 20, 1, 0, 255, 255, 255, 255}};
  r.beginFrame(768, 1024, Size(768, 1024));
  r.drawQuad(a, q);
  r.drawRect(Rect(0, 0, 768, 1024), Color4B(0, 0, 0, 100));  // over it
  r.drawQuad(b, q);                                          // over both
  r.endFrame();
  ASSERT_EQ(r.batches.size(), 1u);
  EXPECT_EQ(r.batches[0].texture, page);
  EXPECT_EQ(r.batches[0].quads.size(), 3u);

  // Too wide for the page: a texture of its own, with its pixels.
  Texture* wide = r.ownTexture("wide", 300, 1, [] { return std::vector<uint8_t>(1200, 255); });
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->getPage(), wide);
  EXPECT_EQ(wide->getPixels().size(), 1200u);
}

TEST_F(RenderCpuTest, AGlyphPageThatFillsUpGrowsAndKeepsItsGlyphs) {
  GlyphAtlas* big = GlyphAtlas::get("test.ttf", 120);
  ASSERT_NE(big, nullptr);
  // The coverage under a glyph's texture coordinates, summed.
  auto coverage = [](GlyphAtlas* atlas, const GlyphAtlas::Glyph& g) {
    Texture* t = atlas->texture();
    long sum = 0;
    for (int y = static_cast<int>(g.v0 * t->getHeight()); y < g.v1 * t->getHeight(); ++y) {
      for (int x = static_cast<int>(g.u0 * t->getWidth()); x < g.u1 * t->getWidth(); ++x)
        sum += pixelAt(t, x, y)[3];
    }
    return sum;
  };
  const GlyphAtlas::Glyph* a = big->glyph('A');
  ASSERT_GT(a->width, 0);
  const long before = coverage(big, *a);
  const int firstHeight = big->texture()->getHeight();
  for (int c = 'B'; c <= 'Z'; ++c) big->glyph(c);
  GlyphAtlas* small = GlyphAtlas::get("test.ttf", 20);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->texture(), big->texture()) << "one page for every size of the font";
  EXPECT_GT(big->texture()->getHeight(), firstHeight);
  EXPECT_GT(before, 0);
  EXPECT_EQ(coverage(big, *big->glyph('A')), before) << "the same glyph where it now lies";
  EXPECT_GT(big->glyph('Z')->width, 0) << "all of them found room";

  // Every two glyphs on the page, of either size, keep a clear pixel between them: linear
  // filtering at a glyph's edge never picks up its neighbour.
  for (int c = 'A'; c <= 'Z'; ++c) small->glyph(c);
  struct Box {
    int x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  const float pw = static_cast<float>(big->texture()->getWidth());
  const float ph = static_cast<float>(big->texture()->getHeight());
  for (GlyphAtlas* atlas : {big, small}) {
    for (int c = 'A'; c <= 'Z'; ++c) {
      const GlyphAtlas::Glyph* g = atlas->glyph(c);
      boxes.push_back(
          {static_cast<int>(std::lround(g->u0 * pw)), static_cast<int>(std::lround(g->v0 * ph)),
           static_cast<int>(std::lround(g->u1 * pw)), static_cast<int>(std::lround(g->v1 * ph))});
    }
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      const int gapX = std::max(b.x0 - a.x1, a.x0 - b.x1);
      const int gapY = std::max(b.y0 - a.y1, a.y0 - b.y1);
      EXPECT_TRUE(gapX >= 1 || gapY >= 1) << "glyphs " << i << " and " << j;
    }
  }
}

TEST_F(RenderCpuTest, FontMeasuresWidestLineAndLineCount) {
  Font* font = Font::get("test.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Font::get("test.ttf"), font);
  const float size = 50;
  EXPECT_GT(font->ascent(size), 0);
  EXPECT_LT(font->descent(size), 0);
  // Pixel height: ascent minus descent is the requested size.
  EXPECT_NEAR(font->ascent(size) - font->descent(size), size, 1e-3f);
  float w1, h1, w2, h2, w3, h3, w0, h0;
  font->measure("W", size, w1, h1);
  font->measure("WW", size, w2, h2);
  font->measure("WW\nW", size, w3, h3);
  font->measure("", size, w0, h0);
  EXPECT_GT(w1, 0);
  EXPECT_NEAR(w2, 2 * font->advance('W', size) + font->kerning('W', 'W', size), 1e-4f);
  EXPECT_FLOAT_EQ(h1, font->lineHeight(size));
  EXPECT_FLOAT_EQ(w3, w2);
  EXPECT_FLOAT_EQ(h3, 2 * h1);
  EXPECT_EQ(w0, 0);
  EXPECT_EQ(h0, 0);
}

TEST_F(RenderCpuTest, LabelSizeComesFromTheFontAndGrowsWithText) {
  Label* label = Label::createWithTTF("4", "test.ttf", 40);
  ASSERT_NE(label, nullptr);
  const Size one = label->getContentSize();
  EXPECT_GT(one.width, 0);
  EXPECT_FLOAT_EQ(one.height, Font::get("test.ttf")->lineHeight(40));
  label->setString("4/40");
  EXPECT_GT(label->getContentSize().width, one.width);
  EXPECT_EQ(label->getContentSize().height, one.height);
  EXPECT_EQ(label->getString(), "4/40");
  EXPECT_EQ(label->getColor(), Color3B::WHITE);
  EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // A larger size measures larger.
  Label* big = Label::createWithTTF("4", "test.ttf", 80);
  EXPECT_GT(big->getContentSize().width, one.width);
  EXPECT_TRUE(logs.entries().empty());
}

TEST_F(RenderCpuTest, LabelWithMissingFontLogsOnceAndIsEmpty) {
  Label* a = Label::createWithTTF("PACKS", "no_such_font.ttf", 50);
  Label* b = Label::createWithTTF("PACKS", "no_such_font.ttf", 50);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getContentSize(), Size(0, 0));
  EXPECT_EQ(linesMentioning("no_such_font.ttf"), 1u);
  EXPECT_EQ(logs.entries().size(), 1u);
  RecordingRenderer renderer;
  renderer.frame(a);
  EXPECT_EQ(renderer.lastFrameStats().quads, 0u);
}

// Every cut of the shipped font (zero bytes, inside the directory, inside each table) either is
// refused with one line naming the file, the label then empty, or reads exactly as the whole
// file does (a cut that only loses tables the engine never reads). Under the sanitizer build this
// is also the proof that no cut reads outside the buffer.
TEST_F(RenderCpuTest, TruncatedFontIsRefusedOrReadsAsTheWholeFont) {
  std::vector<uint8_t> whole;
  ASSERT_TRUE(
      FileUtils::getInstance()->getData(std::string(PICNAME_ASSETS_DIR) + "/arial.ttf", whole));
  harness::TempDir dir("picname-font");
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.path() + "/cut.ttf";
  const std::string text = "WAVE Ta 0123\nxyz";
  auto measure = [&](Size& size, size_t& quads) {
    Label* label = Label::createWithTTF(text, file, 40);
    ASSERT_NE(label, nullptr);
    size = label->getContentSize();
    RecordingRenderer renderer;
    renderer.frame(label);
    quads = renderer.lastFrameStats().quads;
  };
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()),
             static_cast<std::streamsize>(whole.size()));
  Size full;
  size_t fullQuads = 0;
  measure(full, fullQuads);
  ASSERT_GT(full.width, 0);
  ASSERT_TRUE(logs.entries().empty());

  std::vector<size_t> cuts = {0, 1, 4, 11, 12, 13, 100, 200, whole.size() - 1};
  for (size_t cut = 300; cut < whole.size(); cut += whole.size() / 97) cuts.push_back(cut);
  size_t refused = 0;
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Font::clearCache();
    Director::getInstance()->getTextureCache()->removeAll();
    GlyphAtlas::clearAll();
    logs.clear();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(cut));
    Size size;
    size_t quads = 0;
    measure(size, quads);
    if (logs.entries().empty()) {
      EXPECT_EQ(size, full);
      EXPECT_EQ(quads, fullQuads);
    } else {
      ++refused;
      EXPECT_EQ(logs.entries().size(), 1u);
      EXPECT_EQ(linesMentioning("cut.ttf"), 1u);
      EXPECT_EQ(size, Size(0, 0));
      EXPECT_EQ(quads, 0u);
    }
  }
  EXPECT_GT(refused, cuts.size() / 2);
}

TEST_F(RenderCpuTest, LabelDrawsShadowFirstThenTextFromOneAtlas) {
  Label* label = Label::createWithTTF("HI", "test.ttf", 50);
  label->setPosition(384, 900);
  label->enableShadow(Color4B::BLACK, Size(2, -2), 0);
  label->setColor(Color3B(0, 255, 0));
  RecordingRenderer renderer;
  renderer.frame(label);

  ASSERT_EQ(renderer.batches.size(), 1u);  // shadow and text share the atlas texture
  const std::vector<Quad>& quads = renderer.batches[0].quads;
  ASSERT_EQ(quads.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    const Quad& shadow = quads[i];
    const Quad& text = quads[i + 2];
    EXPECT_EQ(shadow.bl.r, 0);
    EXPECT_EQ(shadow.bl.g, 0);
    EXPECT_EQ(text.bl.g, 255);
    EXPECT_EQ(text.bl.r, 0);
    EXPECT_FLOAT_EQ(shadow.bl.x, text.bl.x + 2);
    EXPECT_FLOAT_EQ(shadow.tr.y, text.tr.y - 2);
    EXPECT_EQ(shadow.tl.u, text.tl.u);
  }
  // The glyphs lie inside the label's box, and the atlas holds their coverage.
  const Rect box = label->getBoundingBox();
  for (int i = 2; i < 4; ++i) {
    EXPECT_TRUE(box.containsPoint(Vec2(quads[i].bl.x, quads[i].bl.y)));
    EXPECT_TRUE(box.containsPoint(Vec2(quads[i].tr.x, quads[i].tr.y)));
  }
  Texture* atlas = renderer.batches[0].texture;
  ASSERT_NE(atlas, nullptr);
  const Quad& h = quads[2];
  const int cx = static_cast<int>((h.tl.u + h.tr.u) / 2 * atlas->getWidth());
  int covered = 0;
  for (int y = static_cast<int>(h.tl.v * atlas->getHeight()); y < h.bl.v * atlas->getHeight();
       ++y) {
    covered += pixelAt(atlas, cx, y)[3] > 128;
    EXPECT_EQ(pixelAt(atlas, cx, y)[0], 255);  // white, alpha carries the glyph
  }
  EXPECT_GT(covered, 0);  // the middle of "H" crosses its bar

  // Labels of one font, at one size or another, draw in one batch.
  Label* other = Label::createWithTTF("OK", "test.ttf", 50);
  label->addChild(other);
  Label* small = Label::createWithTTF("ok", "test.ttf", 20);
  small->setPosition(0, -200);
  label->addChild(small);
  renderer.frame(label);
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 1u);
  EXPECT_EQ(renderer.lastFrameStats().quads, 8u);
}

// With skipping on, a frame equal to the last presented one is left out, and whatever differs
// (a vertex, a texture's pixels, a clip, the framebuffer, the viewport or its bars) or a request
// presents the next frame at once. Off (the default) every frame is submitted.
TEST_F(RenderCpuTest, UnchangedFramesAreLeftOutAndAnyChangePresents) {
  struct Scene {
    float x = 10;
    bool clip = false;
    float clipWidth = 200;
    int width = 768;
    Rect viewport;
    Color4B bar{0, 0, 0, 255};
  };
  struct Case {
    const char* what;
    std::function<void(Scene&, Texture*, RecordingRenderer&)> change;
  };
  const Case cases[] = {
      {"a quad moves", [](Scene& s, Texture*, RecordingRenderer&) { s.x = 11; }},
      {"a clip begins", [](Scene& s, Texture*, RecordingRenderer&) { s.clip = true; }},
      {"the framebuffer grows", [](Scene& s, Texture*, RecordingRenderer&) { s.width = 800; }},
      {"the viewport moves",
       [](Scene& s, Texture*, RecordingRenderer&) { s.viewport = Rect(8, 0, 752, 1024); }},
      {"the texture's pixels change",
       [](Scene&, Texture* t, RecordingRenderer&) { t->markDirty(); }},
      {"a repaint is asked for",
       [](Scene&, Texture*, RecordingRenderer& r) { r.requestRepaint(); }},
  };
  Texture* image = Texture::createWithPixels(16, 16, std::vector<uint8_t>(16 * 16 * 4, 200));
  image->retain();
  auto draw = [image](RecordingRenderer& r, const Scene& s) {
    r.batches.clear();
    r.setViewport(s.viewport, s.bar);
    r.beginFrame(s.width, 1024, Size(768, 1024));
    if (s.clip) r.pushScissor(Rect(0, 0, s.clipWidth, 200));
    Quad q;
    q.bl = {s.x, 10, 0, 1, 255, 255, 255, 255};
    q.br = {s.x + 16, 10, 1, 1, 255, 255, 255, 255};
    q.tl = {s.x, 26, 0, 0, 255, 255, 255, 255};
    q.tr = {s.x + 16, 26, 1, 0, 255, 255, 255, 255};
    r.drawQuad(image, q);
    r.drawRect(Rect(100, 100, 20, 20), Color4B(255, 0, 0, 128));
    if (s.clip) r.popScissor();
    r.endFrame();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingRenderer r;
    r.setSkipUnchangedFrames(true);
    Scene s;
    draw(r, s);
    EXPECT_TRUE(r.lastFramePresented());
    EXPECT_EQ(r.batches.size(), 2u);
    draw(r, s);
    EXPECT_FALSE(r.lastFramePresented());
    EXPECT_TRUE(r.batches.empty());
    EXPECT_EQ(r.lastFrameStats().drawCalls, 0u);
    EXPECT_EQ(r.lastFrameStats().quads, 2u);
    c.change(s, image, r);
    draw(r, s);
    EXPECT_TRUE(r.lastFramePresented());
    EXPECT_EQ(r.batches.size(), 2u);
    draw(r, s);
    EXPECT_FALSE(r.lastFramePresented());
    EXPECT_EQ(r.presentedFrames(), 2u);
  }

  // A clip of another size is another picture.
  RecordingRenderer clipped;
  clipped.setSkipUnchangedFrames(true);
  Scene s;
  s.clip = true;
  draw(clipped, s);
  s.clipWidth = 150;
  draw(clipped, s);
  EXPECT_TRUE(clipped.lastFramePresented());

  // Off, every frame is submitted.
  RecordingRenderer plain;
  for (int i = 0; i < 3; ++i) draw(plain, Scene());
  EXPECT_TRUE(plain.lastFramePresented());
  EXPECT_EQ(plain.presentedFrames(), 3u);
  image->release();
}

// A texture of the presented frame that dies may be followed by another at the same address
// with the same version (the allocator hands the freed block out again): the frame after it is
// presented whatever it holds.
TEST_F(RenderCpuTest, ADestroyedTextureOfThePresentedFramePresentsTheNext) {
  RecordingRenderer r;
  r.setSkipUnchangedFrames(true);
  auto draw = [&r](Texture* t) {
    r.beginFrame(768, 1024, Size(768, 1024));
    Quad q;
    q.bl = {10, 10, 0, 1, 255, 255, 255, 255};
    q.br = {18, 10, 1, 1, 255, 255, 255, 255};
    q.tl = {10, 18, 0, 0, 255, 255, 255, 255};
    q.tr = {18, 18, 1, 0, 255, 255, 255, 255};
    r.drawQuad(t, q);
    r.endFrame();
  };
  Texture* first = Texture::createWithPixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 90), "a");
  first->retain();
  draw(first);
  draw(first);
  EXPECT_FALSE(r.lastFramePresented());
  first->release();
  Director::getInstance()->getAutoreleasePool()->clear();  // the first texture dies
  Texture* second = Texture::createWithPixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 90), "b");
  second->retain();
  draw(second);
  EXPECT_TRUE(r.lastFramePresented());
  draw(second);
  EXPECT_FALSE(r.lastFramePresented());
  second->release();
}
