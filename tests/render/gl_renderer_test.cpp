// The GLES2 renderer against the pixels it produces: placement and image orientation, blend
// functions per batch, scissor rectangles, large batches, texture re-upload; and batching counts
// and decode-once through the scene graph; partial redraw against full redraws.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/ui/scroll_view.h"
#include "render_test_support.h"

namespace {

using namespace engine;
using rendertest::Image;

Quad quadOver(const Rect& r, const Color4B& c) {
  auto v = [&](float x, float y, float u, float vv) {
    return QuadVertex{x, y, u, vv, c.r, c.g, c.b, c.a};
  };
  Quad q;
  q.bl = v(r.getMinX(), r.getMinY(), 0, 1);
  q.br = v(r.getMaxX(), r.getMinY(), 1, 1);
  q.tl = v(r.getMinX(), r.getMaxY(), 0, 0);
  q.tr = v(r.getMaxX(), r.getMaxY(), 1, 0);
  return q;
}

void expectColor(const Image& img, int x, int y, int r, int g, int b, int tolerance = 3) {
  const uint8_t* p = img.at(x, y);
  EXPECT_NEAR(p[0], r, tolerance) << "red at " << x << "," << y;
  EXPECT_NEAR(p[1], g, tolerance) << "green at " << x << "," << y;
  EXPECT_NEAR(p[2], b, tolerance) << "blue at " << x << "," << y;
}

class GLRendererTest : public rendertest::RenderTest {
 protected:
  GLES2Renderer* renderer() { return gl_->renderer(); }

  // One frame of the 200 x 160 design in a 100 x 80 frame: the image over the design's left
  // half (a tinted batch) and a magenta 20 x 20 rectangle in its lower right corner (a plain one).
  Image drawImageAndCorner(Texture* quads) {
    renderer()->beginFrame(100, 80, Size(200, 160));
    renderer()->drawQuad(quads, quadOver(Rect(0, 0, 100, 160), Color4B(255, 255, 255, 255)));
    renderer()->drawRect(Rect(180, 0, 20, 20), Color4B(255, 0, 255, 255));
    renderer()->endFrame();
    return frame();
  }
};

TEST_F(GLRendererTest, DesignAreaFillsTheFrameAndImageRowsRunTopDown) {
  startEngine(100, 80, 200, 160);
  Texture* quads = Director::getInstance()->getTextureCache()->addImage("quads.png");
  ASSERT_EQ(quads->getWidth(), 32);
  Image img = drawImageAndCorner(quads);
  // The image covers the left half of the design (the left 50 pixels); quadrant colours keep the
  // picture's orientation: red top left, green top right, blue bottom left, white bottom right.
  expectColor(img, 10, 10, 255, 0, 0);
  expectColor(img, 40, 10, 0, 255, 0);
  expectColor(img, 10, 70, 0, 0, 255);
  expectColor(img, 40, 70, 255, 255, 255);
  // Outside it: black, and the rectangle in the design's lower right corner (10 x 10 pixels).
  expectColor(img, 70, 10, 0, 0, 0);
  expectColor(img, 95, 75, 255, 0, 255);
  expectColor(img, 85, 65, 0, 0, 0);
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 2u);
}

// The browser's path: the shaders are handed to the driver first and read only by init(), with
// other GL work between; both programs (tinted and plain) then draw as after init() alone.
TEST_F(GLRendererTest, ShadersStartedAheadOfInitDrawBothKindsOfBatch) {
  startEngine(100, 80, 200, 160);
  renderer()->shutdown();
  renderer()->startInit();
  EXPECT_FALSE(renderer()->isReady());
  Texture* quads = Director::getInstance()->getTextureCache()->addImage("quads.png");
  ASSERT_TRUE(renderer()->init());
  Image img = drawImageAndCorner(quads);
  expectColor(img, 10, 10, 255, 0, 0);
  expectColor(img, 40, 70, 255, 255, 255);
  expectColor(img, 95, 75, 255, 0, 255);
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 2u);
}

TEST_F(GLRendererTest, EachBatchUsesItsOwnBlendFunction) {
  startEngine(40, 40, 40, 40);
  BlendFunc additive{kBlendSrcAlpha, kBlendOne};
  BlendFunc normal{kBlendSrcAlpha, kBlendOneMinusSrcAlpha};
  renderer()->beginFrame(40, 40, Size(40, 40));
  renderer()->drawRect(Rect(0, 0, 40, 40), Color4B(100, 100, 100, 255));
  renderer()->drawQuad(nullptr, quadOver(Rect(0, 0, 20, 40), Color4B(255, 0, 0, 128)), additive);
  renderer()->drawQuad(nullptr, quadOver(Rect(20, 0, 20, 40), Color4B(255, 0, 0, 128)), normal);
  renderer()->endFrame();
  Image img = frame();
  // Additive: grey + half of red. Normal: the average of grey and red.
  expectColor(img, 10, 20, 228, 100, 100);
  expectColor(img, 30, 20, 178, 50, 50);
  EXPECT_EQ(img.at(10, 20)[3], 255) << "the framebuffer stays opaque";
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 3u);
}

TEST_F(GLRendererTest, ScissorClipsToTheDesignRectInPixels) {
  startEngine(100, 100, 200, 200);
  renderer()->beginFrame(100, 100, Size(200, 200));
  renderer()->pushScissor(Rect(50, 50, 100, 100));  // pixels 25..74
  renderer()->drawRect(Rect(0, 0, 200, 200), Color4B::WHITE);
  renderer()->popScissor();
  renderer()->drawRect(Rect(0, 0, 20, 20), Color4B(255, 0, 0, 255));  // after the pop: unclipped
  renderer()->endFrame();
  Image img = frame();
  expectColor(img, 24, 50, 0, 0, 0);
  expectColor(img, 25, 50, 255, 255, 255);
  expectColor(img, 74, 50, 255, 255, 255);
  expectColor(img, 75, 50, 0, 0, 0);
  expectColor(img, 50, 24, 0, 0, 0);  // image rows: 25..74 from the top as well
  expectColor(img, 50, 25, 255, 255, 255);
  expectColor(img, 50, 75, 0, 0, 0);
  expectColor(img, 5, 95, 255, 0, 0);
}

TEST_F(GLRendererTest, ABatchLargerThanSixteenBitIndicesDrawsEveryQuad) {
  // 200 x 100 one-pixel quads in one batch: more vertices than 16-bit indices can address.
  startEngine(200, 100, 200, 100);
  renderer()->beginFrame(200, 100, Size(200, 100));
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      renderer()->drawQuad(nullptr, quadOver(Rect(x, y, 1, 1), Color4B::WHITE));
    }
  }
  renderer()->endFrame();
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 1u);
  EXPECT_EQ(renderer()->lastFrameStats().quads, 20000u);
  Image img = frame();
  size_t white = 0;
  for (size_t i = 0; i < img.rgba.size(); i += 4)
    white += img.rgba[i] == 255 && img.rgba[i + 1] == 255;
  EXPECT_EQ(white, 20000u);
}

TEST_F(GLRendererTest, ChangedPixelsUploadAgainAndUnchangedOnesDoNot) {
  startEngine(16, 16, 16, 16);
  Texture* tex = Texture::createWithPixels(2, 2, std::vector<uint8_t>(16, 0));
  tex->retain();
  auto fill = [&](uint8_t r, uint8_t g, uint8_t b) {
    auto& px = tex->mutablePixels();
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = r;
      px[i + 1] = g;
      px[i + 2] = b;
      px[i + 3] = 255;
    }
  };
  auto drawOnce = [&]() {
    renderer()->beginFrame(16, 16, Size(16, 16));
    renderer()->drawQuad(tex, quadOver(Rect(0, 0, 16, 16), Color4B::WHITE));
    renderer()->endFrame();
    return frame();
  };
  fill(255, 0, 0);
  tex->markDirty();
  unsigned long before = renderer()->uploadCount();
  expectColor(drawOnce(), 8, 8, 255, 0, 0);
  fill(0, 255, 0);  // changed but not marked: the GPU copy stays
  expectColor(drawOnce(), 8, 8, 255, 0, 0);
  EXPECT_EQ(renderer()->uploadCount() - before, 1u);
  tex->markDirty();  // e.g. a glyph atlas that grew
  expectColor(drawOnce(), 8, 8, 0, 255, 0);
  EXPECT_EQ(renderer()->uploadCount() - before, 2u);
  tex->release();
}

// Texels drawn one to one onto whole pixels come out exactly (sampled nearest); the same image
// half a pixel off is filtered, whatever the frame before used; tinted and untinted batches of
// one frame each get their own colours.
TEST_F(GLRendererTest, TexelsOntoWholePixelsAreExactAndOthersAreFiltered) {
  startEngine(64, 64, 64, 64);
  Texture* quads = Director::getInstance()->getTextureCache()->addImage("quads.png");
  ASSERT_EQ(quads->getWidth(), 32);
  auto draw = [&](float x) {
    renderer()->beginFrame(64, 64, Size(64, 64));
    renderer()->drawQuad(quads, quadOver(Rect(x, 32, 32, 32), Color4B::WHITE));
    renderer()->endFrame();
    return frame();
  };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    Image exact = draw(0);
    // The quadrants' edge (texels 15 | 16) stays sharp: red, then green.
    expectColor(exact, 15, 4, 255, 0, 0, 0);
    expectColor(exact, 16, 4, 0, 255, 0, 0);
    expectColor(exact, 0, 31, 0, 0, 255, 0);
    Image shifted = draw(0.5f);
    // Pixel 16's centre lies on that edge: half red, half green.
    expectColor(shifted, 16, 4, 128, 128, 0, 4);
    expectColor(shifted, 8, 4, 255, 0, 0);
  }

  renderer()->beginFrame(64, 64, Size(64, 64));
  renderer()->drawQuad(quads, quadOver(Rect(0, 32, 32, 32), Color4B::WHITE));
  renderer()->drawQuad(quads, quadOver(Rect(32, 0, 32, 32), Color4B(255, 128, 0, 128)));
  renderer()->endFrame();
  ASSERT_EQ(renderer()->lastFrameStats().drawCalls, 2u);
  Image both = frame();
  expectColor(both, 24, 24, 255, 255, 255);
  // White times (255, 128, 0) at half strength over black.
  expectColor(both, 56, 56, 128, 64, 0);
}

// A solid colour drawn from a texture's solid texel, in the batch of that texture's filtered,
// tinted quads, gives the picture the white texture gives in a draw call of its own.
TEST_F(GLRendererTest, ASolidColourFromAFoundSolidTexelDrawsAsFromTheWhiteTexture) {
  startEngine(64, 64, 64, 64);
  // A red ring round a white 2 x 2 core: a sample that strayed off the core would show red.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool core = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      pixels.insert(pixels.end(), {255, static_cast<uint8_t>(core ? 255 : 0),
                                   static_cast<uint8_t>(core ? 255 : 0), 255});
    }
  }
  Texture* cored = Texture::createWithPixels(4, 4, pixels);
  Texture* plain = Texture::createWithPixels(4, 4, pixels);
  ASSERT_TRUE(cored->findSolidTexel());
  auto draw = [&](Texture* t) {
    renderer()->beginFrame(64, 64, Size(64, 64));
    // Scaled and tinted: filtered, not texel-exact.
    renderer()->drawQuad(t, quadOver(Rect(5, 7, 37, 41), Color4B(200, 255, 120, 230)));
    renderer()->drawRect(Rect(0, 0, 64, 64), Color4B(40, 160, 220, 170));
    renderer()->endFrame();
    return frame();
  };
  Image joined = draw(cored);
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 1u);
  Image apart = draw(plain);
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 2u);
  EXPECT_EQ(joined.rgba, apart.rgba);
  // The colour over black alone: 170 / 255 of it.
  expectColor(joined, 60, 2, 27, 107, 147, 1);
}

// An image of the renderer's own page, filtered at its edges and magnified, with a solid colour
// over it, looks as it does from a texture of its own, in one draw call instead of two.
TEST_F(GLRendererTest, AnOwnPageImageDrawsAsFromItsOwnTextureAndTakesASolidColourAlong) {
  startEngine(64, 64, 64, 64);
  // Opaque edges of four colours: a ring of another colour around them would show.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 120), static_cast<uint8_t>(y * 120),
                                   static_cast<uint8_t>(200 - x * 50), 255});
    }
  }
  Texture* own = renderer()->ownTexture("test image", 3, 3, [&] { return pixels; });
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->getPage(), own);
  Texture* alone = Texture::createWithPixels(3, 3, pixels);
  auto draw = [&](Texture* t) {
    renderer()->beginFrame(64, 64, Size(64, 64));
    renderer()->drawQuad(t, quadOver(Rect(3.5f, 5.25f, 50, 41), Color4B(255, 220, 255, 240)));
    renderer()->drawRect(Rect(0, 0, 64, 64), Color4B(10, 0, 30, 90));
    renderer()->endFrame();
    return frame();
  };
  Image onPage = draw(own);
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 1u);
  Image apart = draw(alone);
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 2u);
  int worst = 0;
  for (size_t i = 0; i < onPage.rgba.size(); ++i)
    worst = std::max(worst, std::abs(onPage.rgba[i] - apart.rgba[i]));
  EXPECT_LE(worst, 1) << "the same picture";
}

// Batching through the scene graph: what one frame of a scene costs in draw calls.
struct BatchCase {
  const char* name;
  std::function<void(Scene*)> build;
  unsigned drawCalls;
  unsigned quads;
};

Sprite* spriteAt(const char* file, float x, float y) {
  Sprite* s = Sprite::create(file);
  s->setPosition(x, y);
  return s;
}

TEST_F(GLRendererTest, QuadsOfOneTextureBlendAndClipShareADrawCallUnlessCovered) {
  const std::vector<BatchCase> cases = {
      {"ten sprites of one image",
       [](Scene* s) {
         for (int i = 0; i < 10; ++i) s->addChild(spriteAt("quads.png", 20 + i * 36, 100));
       },
       1, 10},
      {"two images alternating side by side: each image one batch",
       [](Scene* s) {
         for (int i = 0; i < 4; ++i)
           s->addChild(spriteAt(i % 2 ? "disc.png" : "quads.png", 20 + i * 36, 100));
       },
       2, 4},
      {"two images alternating, each over the one before: drawn in order",
       [](Scene* s) {
         for (int i = 0; i < 4; ++i)
           s->addChild(spriteAt(i % 2 ? "disc.png" : "quads.png", 20 + i * 10, 100));
       },
       4, 4},
      {"an additive sprite between two normal ones, apart",
       [](Scene* s) {
         s->addChild(spriteAt("disc.png", 20, 100));
         Sprite* add = spriteAt("disc.png", 60, 100);
         add->setBlendFunc(kBlendSrcAlpha, kBlendOne);
         s->addChild(add);
         s->addChild(spriteAt("disc.png", 100, 100));
       },
       2, 3},
      {"an additive sprite under the next normal one",
       [](Scene* s) {
         s->addChild(spriteAt("disc.png", 20, 100));
         Sprite* add = spriteAt("disc.png", 60, 100);
         add->setBlendFunc(kBlendSrcAlpha, kBlendOne);
         s->addChild(add);
         s->addChild(spriteAt("disc.png", 70, 100));
       },
       3, 3},
      {"solid sprites share the white texture",
       [](Scene* s) {
         for (int i = 0; i < 3; ++i) {
           Sprite* solid = Sprite::createSolid(Size(30, 30));
           solid->setPosition(20 + i * 40, 40);
           s->addChild(solid);
         }
       },
       1, 3},
      {"two labels of one font and size, with shadows",
       [](Scene* s) {
         for (int i = 0; i < 2; ++i) {
           Label* l = Label::createWithTTF("AB", rendertest::fixtureFont(), 20);
           l->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2), 0);
           l->setPosition(20, 40 + i * 40);
           s->addChild(l);
         }
       },
       1, 8},
      {"a clipping view's sprites batch apart; the sprite after it joins the first",
       [](Scene* s) {
         s->addChild(spriteAt("quads.png", 20, 200));
         ScrollView* view = ScrollView::create();
         view->setContentSize(Size(200, 100));
         view->setInnerContainerSize(Size(200, 100));
         view->setClippingEnabled(true);
         view->setScrollBarEnabled(false);
         view->addChild(spriteAt("quads.png", 20, 50));
         view->addChild(spriteAt("quads.png", 60, 50));
         s->addChild(view);
         s->addChild(spriteAt("quads.png", 100, 200));
       },
       2, 4},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    startEngine(240, 240, 480, 480);
    Scene* scene = Scene::create();
    c.build(scene);
    director()->runWithScene(scene);
    frames(1);
    EXPECT_EQ(renderer()->lastFrameStats().drawCalls, c.drawCalls);
    EXPECT_EQ(renderer()->lastFrameStats().quads, c.quads);
  }
}

TEST_F(GLRendererTest, AQuadMovedIntoAnEarlierBatchKeepsWhatLiesOverIt) {
  startEngine(240, 240, 480, 480);
  Scene* scene = Scene::create();
  scene->addChild(spriteAt("quads.png", 20, 100));   // 4..36 x 84..116
  scene->addChild(spriteAt("disc.png", 24, 108));    // over its green quadrant
  scene->addChild(spriteAt("quads.png", 200, 100));  // apart: joins the first batch
  director()->runWithScene(scene);
  frames(1);
  EXPECT_EQ(renderer()->lastFrameStats().drawCalls, 2u);
  Image img = frame();
  expectColor(img, 12, (480 - 108) / 2, 255, 255, 255);  // the disc's centre, over green
  expectColor(img, 3, (480 - 114) / 2, 255, 0, 0);       // red beyond the disc
  expectColor(img, 96, (480 - 108) / 2, 255, 0, 0);      // the second image's red quadrant
}

TEST_F(GLRendererTest, BatchedSpritesAllReachTheFramebuffer) {
  startEngine(240, 240, 480, 480);
  Scene* scene = Scene::create();
  for (int i = 0; i < 10; ++i) scene->addChild(spriteAt("quads.png", 24 + i * 48, 240));
  director()->runWithScene(scene);
  frames(1);
  ASSERT_EQ(renderer()->lastFrameStats().drawCalls, 1u);
  Image img = frame();
  // Each sprite's bottom-right quadrant (white) sits 8 units right and below its centre.
  for (int i = 0; i < 10; ++i)
    expectColor(img, (24 + i * 48 + 8) / 2, 240 - (240 - 8) / 2, 255, 255, 255);
}

TEST_F(GLRendererTest, AnImageIsDecodedAndUploadedOnceWhateverScreenUsesIt) {
  startEngine(120, 120, 240, 240);
  std::vector<uint8_t> px(8 * 8 * 4, 200);
  ASSERT_TRUE(writePngFile(rendertest::fixtureAssets() + "/once.png", 8, 8, px));
  TextureCache* cache = Director::getInstance()->getTextureCache();
  // The fade overlay uses the white texture: upload it before counting.
  renderer()->beginFrame(120, 120, Size(240, 240));
  renderer()->drawRect(Rect(0, 0, 10, 10), Color4B::WHITE);
  renderer()->endFrame();
  const unsigned long decodes = cache->decodeCount();
  const unsigned long uploads = renderer()->uploadCount();

  Scene* first = Scene::create();
  for (int i = 0; i < 3; ++i) first->addChild(spriteAt("once.png", 30 + i * 20, 60));
  director()->runWithScene(first);
  frames(2);
  Scene* second = Scene::create();
  for (int i = 0; i < 2; ++i) second->addChild(spriteAt("once.png", 30 + i * 20, 120));
  director()->replaceScene(second, 0.5f);
  frames(60);
  ASSERT_EQ(director()->getRunningScene(), second);

  EXPECT_EQ(cache->decodeCount() - decodes, 1u);
  EXPECT_EQ(renderer()->uploadCount() - uploads, 1u);
}

}  // namespace

TEST_F(GLRendererTest, AnUploadedImageLeavesMemoryAndComesBackWhenTheGpuCopyIsLost) {
  startEngine(120, 120, 240, 240);
  TextureCache* cache = Director::getInstance()->getTextureCache();
  Scene* scene = Scene::create();
  Sprite* sprite = spriteAt("quads.png", 120, 120);
  scene->addChild(sprite);
  director()->runWithScene(scene);
  frames(1);
  Texture* texture = sprite->getTexture();
  EXPECT_TRUE(texture->getPixels().empty()) << "the GPU holds the pixels after the upload";
  expectColor(frame(), 55, 55, 255, 0, 0);

  // A lost context: every GPU copy goes; the image is decoded again for its next upload.
  const unsigned long decodes = cache->decodeCount();
  renderer()->releaseTextures();
  frames(1);
  expectColor(frame(), 55, 55, 255, 0, 0);
  EXPECT_TRUE(texture->getPixels().empty());
  EXPECT_EQ(cache->decodeCount(), decodes) << "restoring is not a new cache decode";

  // Pixels made in memory (no file to decode again) stay: a glyph atlas is edited in place.
  Texture* own = Texture::createWithPixels(1, 1, {1, 2, 3, 255});
  renderer()->beginFrame(120, 120, Size(240, 240));
  renderer()->drawQuad(own, quadOver(Rect(0, 0, 10, 10), Color4B::WHITE));
  renderer()->endFrame();
  EXPECT_EQ(own->getPixels().size(), 4u);
}

TEST_F(GLRendererTest, ReplacingAScreenReleasesTheImagesOnlyItShowed) {
  startEngine(120, 120, 240, 240);
  TextureCache* cache = Director::getInstance()->getTextureCache();
  // The engine outlives each test: start from an empty cache so that what earlier tests left
  // unused is not counted as released here.
  cache->removeAll();
  Scene* first = Scene::create();
  first->addChild(spriteAt("quads.png", 60, 60));
  first->addChild(spriteAt("disc.png", 120, 60));
  director()->runWithScene(first);
  frames(1);
  const size_t before = cache->size();
  const Texture* disc = static_cast<Sprite*>(first->getChildren()[1])->getTexture();
  bool discDestroyed = false;
  const int observer = Texture::addDestroyObserver(
      [&](const Texture* t) { discDestroyed = discDestroyed || t == disc; });

  Scene* second = Scene::create();
  second->addChild(spriteAt("quads.png", 60, 120));
  director()->replaceScene(second, 0);
  frames(2);
  ASSERT_EQ(director()->getRunningScene(), second);
  EXPECT_EQ(cache->size(), before - 1) << "the disc went, the image both screens show stayed";
  EXPECT_TRUE(discDestroyed);
  Texture::removeDestroyObserver(observer);

  // Shown again later, it is decoded anew.
  const unsigned long decodes = cache->decodeCount();
  Scene* third = Scene::create();
  third->addChild(spriteAt("disc.png", 120, 120));
  director()->replaceScene(third, 0);
  frames(2);
  EXPECT_EQ(cache->decodeCount() - decodes, 1u);
  expectColor(frame(), 60, 60, 255, 255, 255);
}

namespace {

// Turns the desktop window's memory settings on for one test and off again however it ends.
struct DesktopMemorySettings {
  DesktopMemorySettings(TextureCache* cache, Renderer* renderer, bool painted, bool release)
      : cache_(cache), renderer_(renderer) {
    cache_->setPaintedPages(painted);
    renderer_->setReleaseOnSceneChange(release);
  }
  ~DesktopMemorySettings() {
    cache_->setPaintedPages(false);
    renderer_->setReleaseOnSceneChange(false);
    cache_->removeAll();
  }
  TextureCache* cache_;
  Renderer* renderer_;
};

}  // namespace

// An atlas page painted onto the GPU image by image draws what the composed page draws, never
// holds the whole page in memory, and after a lost context it is painted again, whole.
TEST_F(GLRendererTest, APaintedAtlasPageDrawsAsTheComposedOneAndComesBackWholeWhenLost) {
  {
    std::ofstream index(rendertest::fixtureAssets() + "/paint.atlas");
    index << "picname-atlas 1\npage p 80 48\nquads.png 2 2 32 32\ndisc.png 38 2 32 32\n"
             "bar.png 2 38 24 8\n";
  }
  Texture* page = nullptr;
  auto draw = [&](bool painted) {
    startEngine(120, 120, 240, 240);
    TextureCache* cache = director()->getTextureCache();
    cache->removeAll();
    cache->setPaintedPages(painted);
    EXPECT_TRUE(cache->loadAtlasIndex("paint.atlas"));
    Scene* scene = Scene::create();
    Sprite* quads = spriteAt("quads.png", 60, 60);
    scene->addChild(quads);
    scene->addChild(spriteAt("disc.png", 170, 60));
    scene->addChild(spriteAt("bar.png", 120, 180));
    page = quads->getTexture()->getPage();
    EXPECT_NE(page, quads->getTexture());
    director()->runWithScene(scene);
    frames(1);
    return frame();
  };
  const Image composed = draw(false);
  DesktopMemorySettings desktop(director()->getTextureCache(), renderer(), true, false);
  const Image painted = draw(true);
  const rendertest::Diff diff = rendertest::compareImages(painted, composed);
  EXPECT_EQ(diff.fractionOff, 0.0);
  EXPECT_LT(diff.meanAbs, 0.002);
  EXPECT_TRUE(page->getPixels().empty()) << "the page went up in pieces";
  expectColor(composed, 26, 86, 255, 0, 0);  // the red quarter of quads.png

  renderer()->releaseTextures();
  frames(1);
  const rendertest::Diff again = rendertest::compareImages(frame(), composed);
  EXPECT_EQ(again.fractionOff, 0.0);
  EXPECT_LT(again.meanAbs, 0.002);
  EXPECT_TRUE(page->getPixels().empty());
}

// With release on scene change (the desktop window's), the first frame of another scene frees
// the GPU copies of what it does not draw before it uploads anything; a texture drawn again later
// goes up again, and one both scenes draw stays.
TEST_F(GLRendererTest, AScreenComingIntoViewFreesTheGpuCopiesOfWhatItDoesNotDraw) {
  startEngine(120, 120, 240, 240);
  DesktopMemorySettings desktop(director()->getTextureCache(), renderer(), false, true);
  Sprite* disc = spriteAt("disc.png", 120, 120);
  disc->retain();  // kept alive by the test between the scenes
  Scene* first = Scene::create();
  first->addChild(spriteAt("quads.png", 60, 60));
  first->addChild(disc);
  director()->runWithScene(first);
  frames(1);
  const unsigned long uploads = renderer()->uploadCount();

  Scene* second = Scene::create();
  second->addChild(spriteAt("quads.png", 60, 60));
  director()->replaceScene(second, 0);
  frames(2);
  ASSERT_EQ(director()->getRunningScene(), second);
  EXPECT_EQ(renderer()->uploadCount(), uploads) << "the image both scenes draw stays up";

  disc->removeFromParent();
  Scene* third = Scene::create();
  third->addChild(disc);
  director()->replaceScene(third, 0);
  frames(1);
  EXPECT_EQ(renderer()->uploadCount() - uploads, 1u) << "the disc left the GPU and came back";
  expectColor(frame(), 60, 60, 255, 255, 255);
  disc->release();
}

// With uploads ahead (the desktop window's), a fade's incoming scene goes up a slice a frame
// while the outgoing one shows: with room for it, the first frame showing it uploads nothing; with
// a budget too small to finish, its textures are finished before they are drawn. Either way
// that frame and the ones after are what the same fade draws uploading everything at once.
TEST_F(GLRendererTest, AFadesIncomingTexturesGoUpInSlicesAndAreWholeWhenFirstDrawn) {
  {
    std::ofstream index(rendertest::fixtureAssets() + "/slices.atlas");
    index << "picname-atlas 1\npage s 80 40\nquads.png 2 2 32 32\ndisc.png 38 2 32 32\n";
  }
  struct Run {
    Image firstShown, settled;
    unsigned long uploadsWhenShown = 0;
  };
  // The fade lasts `fade` seconds; `shownAt` is the frame its second scene first shows in.
  auto run = [&](size_t budget, float fade, int shownAt) {
    Run r;
    startEngine(120, 120, 240, 240);
    DesktopMemorySettings desktop(director()->getTextureCache(), renderer(), true, true);
    renderer()->setUploadAheadBudget(budget);
    EXPECT_TRUE(director()->getTextureCache()->loadAtlasIndex("slices.atlas"));
    director()->runWithScene(Scene::create());
    frames(1);
    Scene* second = Scene::create();
    second->addChild(spriteAt("quads.png", 60, 60));
    second->addChild(spriteAt("disc.png", 170, 60));
    second->addChild(spriteAt("bar.png", 120, 180));  // a lone image, painted too
    director()->replaceScene(second, fade);
    frames(shownAt - 1);
    EXPECT_NE(director()->getRunningScene(), second);
    const unsigned long before = renderer()->uploadCount();
    frames(1);
    r.uploadsWhenShown = renderer()->uploadCount() - before;
    r.firstShown = frame();
    frames(60);
    EXPECT_EQ(director()->getRunningScene(), second);
    r.settled = frame();
    renderer()->setUploadAheadBudget(0);
    return r;
  };
  auto expectSame = [](const Image& a, const Image& b, const char* what) {
    const rendertest::Diff diff = rendertest::compareImages(a, b);
    EXPECT_EQ(diff.fractionOff, 0.0) << what;
    EXPECT_LT(diff.meanAbs, 0.002) << what;
  };
  // 0.55 s: the second scene shows from frame 17; 0.09 s: from frame 3.
  const Run slow = run(0, 0.55f, 17);
  EXPECT_EQ(slow.uploadsWhenShown, 2u) << "without uploads ahead: the page and the lone image";
  expectColor(slow.settled, 26, 86, 255, 0, 0);  // the red quarter of quads.png
  const Run ahead = run(1024, 0.55f, 17);
  EXPECT_EQ(ahead.uploadsWhenShown, 0u) << "all went up during the fade";
  expectSame(ahead.firstShown, slow.firstShown, "first frame shown, uploaded ahead");
  expectSame(ahead.settled, slow.settled, "after the fade, uploaded ahead");

  const Run quick = run(0, 0.09f, 3);
  const Run starved = run(1, 0.09f, 3);
  EXPECT_EQ(starved.uploadsWhenShown, 1u) << "the page was begun, the lone image was not";
  expectSame(starved.firstShown, quick.firstShown, "first frame shown, page finished then");
  expectSame(starved.settled, quick.settled, "after the fade, page finished then");
}

// Partial redraw against full redraws of the same frames, into the same preserved framebuffer
// (letterboxed: 120 x 90 pixels, the 200 x 160 design in a 100 x 80 view with bars).
class PartialRedrawTest : public GLRendererTest {
 protected:
  struct Step {
    const char* what;
    float spriteX, angle;  // a rotated blended disc
    float clippedY;        // a rectangle under a clip, partly outside it
    Color4B patch;         // a small solid rectangle
    uint8_t texel;         // the red of a 2 x 2 texture drawn small (a new version when it changes)
    bool extra;            // one more quad in a batch of its own
    Color4B backdrop;      // the tint of the image under everything
    bool partial;          // what partial redraw should make of the step
  };

  void SetUp() override {
    startEngine(120, 90, 200, 160);
    disc_ = Director::getInstance()->getTextureCache()->addImage("disc.png");
    quads_ = Director::getInstance()->getTextureCache()->addImage("quads.png");
    live_ = Texture::createWithPixels(2, 2, std::vector<uint8_t>(16, 255));
    live_->retain();
    renderer()->setViewport(Rect(10, 5, 100, 80), Color4B(30, 60, 90, 255));
  }
  void TearDown() override {
    renderer()->setPartialRedraw(false);
    renderer()->setSkipUnchangedFrames(false);
    renderer()->setViewport(Rect(), Color4B(0, 0, 0, 255));
    live_->release();
    GLRendererTest::TearDown();
  }

  static Quad rotated(float cx, float cy, float half, float degrees, const Color4B& c) {
    const float a = degrees * 3.14159265f / 180, ca = std::cos(a) * half, sa = std::sin(a) * half;
    auto v = [&](float dx, float dy, float u, float vv) {
      return QuadVertex{cx + dx * ca - dy * sa, cy + dx * sa + dy * ca, u, vv, c.r, c.g, c.b, c.a};
    };
    return Quad{v(-1, -1, 0, 1), v(1, -1, 1, 1), v(-1, 1, 0, 0), v(1, 1, 1, 0)};
  }

  void draw(const Step& s) {
    auto& px = live_->mutablePixels();
    if (px[0] != s.texel) {
      for (size_t i = 0; i < px.size(); i += 4) px[i] = s.texel;
      live_->markDirty();
    }
    renderer()->beginFrame(120, 90, Size(200, 160));
    renderer()->drawQuad(quads_, quadOver(Rect(0, 0, 200, 160), s.backdrop));
    renderer()->drawQuad(disc_, rotated(s.spriteX, 50, 18, s.angle, Color4B(255, 200, 100, 220)));
    renderer()->pushScissor(Rect(120, 90, 60, 50));
    renderer()->drawRect(Rect(110, s.clippedY, 50, 30), Color4B(0, 200, 0, 160));
    renderer()->popScissor();
    renderer()->drawRect(Rect(20, 120, 16, 16), s.patch);
    renderer()->drawQuad(live_, quadOver(Rect(60, 125, 10, 10), Color4B::WHITE));
    if (s.extra) renderer()->drawQuad(disc_, quadOver(Rect(150, 10, 20, 20), Color4B::WHITE));
    renderer()->endFrame();
  }

  std::vector<Image> run(const std::vector<Step>& steps, bool partial) {
    renderer()->setSkipUnchangedFrames(partial);
    renderer()->setPartialRedraw(partial);
    std::vector<Image> shots;
    for (const Step& s : steps) {
      draw(s);
      if (partial && renderer()->lastFramePresented()) {
        EXPECT_EQ(renderer()->lastFrameStats().partial, s.partial) << s.what;
      }
      shots.push_back(frame());
    }
    return shots;
  }

  Texture* disc_ = nullptr;
  Texture* quads_ = nullptr;
  Texture* live_ = nullptr;
};

TEST_F(PartialRedrawTest, FramesRedrawnInPartGiveThePixelsOfFullRedraws) {
  const Color4B white = Color4B::WHITE, red(255, 0, 0, 255), blue(40, 40, 255, 255);
  const Color4B dim(200, 200, 200, 255);
  const std::vector<Step> steps = {
      {"first frame: whole", 40, 0, 80, red, 255, false, white, false},
      {"the disc moves", 44, 0, 80, red, 255, false, white, true},
      {"the same frame again", 44, 0, 80, red, 255, false, white, true},
      {"the disc turns", 44, 30, 80, red, 255, false, white, true},
      {"the clipped rectangle moves", 44, 30, 100, red, 255, false, white, true},
      {"the patch's colour", 44, 30, 100, blue, 255, false, white, true},
      {"the texture's new pixels", 44, 30, 100, blue, 60, false, white, true},
      {"a batch more", 44, 30, 100, blue, 60, true, white, true},
      {"a batch less, the disc across", 150, 75, 100, blue, 60, false, white, true},
      {"the backdrop's tint: most of the view", 150, 75, 100, blue, 60, false, dim, false},
      {"the disc back", 40, 0, 80, red, 255, false, dim, true},
  };
  const std::vector<Image> full = run(steps, false);
  const std::vector<Image> partial = run(steps, true);
  ASSERT_EQ(full.size(), partial.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    size_t off = 0;
    for (size_t b = 0; b < full[i].rgba.size(); ++b) off += full[i].rgba[b] != partial[i].rgba[b];
    EXPECT_EQ(off, 0u) << steps[i].what;
  }
  // The frames are what they say: the disc's rim reached design (60, 50), pixel (40, 59) from the
  // top, when it moved; the 10-pixel bar at the left kept its colour.
  EXPECT_NE(std::memcmp(full[0].at(40, 59), full[1].at(40, 59), 3), 0);
  expectColor(partial[8], 2, 45, 30, 60, 90, 0);
}

// Only the damage is touched: pixels outside it that a full redraw would draw over (on the view,
// under a clipped batch, on a bar) keep what was put there; a small change redraws few pixels;
// a repaint request and another viewport redraw the whole view.
TEST_F(PartialRedrawTest, APartialFrameTouchesNothingOutsideItsDamage) {
  const Step still = {"", 40, 0, 80, Color4B(255, 0, 0, 255), 255, false, Color4B::WHITE, false};
  Step moved = still;
  moved.spriteX = 42;
  renderer()->setSkipUnchangedFrames(true);
  renderer()->setPartialRedraw(true);
  draw(still);
  ASSERT_FALSE(renderer()->lastFrameStats().partial);
  EXPECT_EQ(renderer()->lastFrameStats().redrawnPixels, 100u * 80u);
  // Marks in the framebuffer's pixels (origin bottom left): under the clipped rectangle (design
  // (140, 100)), on the backdrop far from the disc (design (180, 20)), on the left bar.
  const int marks[][2] = {{10 + 70, 5 + 50}, {10 + 90, 5 + 10}, {2, 40}};
  glEnable(GL_SCISSOR_TEST);
  glClearColor(1, 0, 1, 1);
  for (const auto& m : marks) {
    glScissor(m[0], m[1], 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  draw(moved);
  ASSERT_TRUE(renderer()->lastFrameStats().partial);
  // The disc's old and new bounds, about 26 pixels square with the margin.
  EXPECT_LT(renderer()->lastFrameStats().redrawnPixels, 40u * 40u);
  EXPECT_GT(renderer()->lastFrameStats().redrawnPixels, 15u * 15u);
  Image img = frame();
  for (const auto& m : marks) expectColor(img, m[0], 90 - 1 - m[1], 255, 0, 255, 0);

  renderer()->requestRepaint();
  draw(still);
  EXPECT_FALSE(renderer()->lastFrameStats().partial);
  img = frame();
  EXPECT_NE(img.at(marks[0][0], 90 - 1 - marks[0][1])[1], 0) << "a repaint draws it all";
  draw(moved);
  EXPECT_TRUE(renderer()->lastFrameStats().partial);
  renderer()->setViewport(Rect(10, 4, 100, 80), Color4B(30, 60, 90, 255));
  draw(still);
  EXPECT_FALSE(renderer()->lastFrameStats().partial) << "another viewport";
  EXPECT_EQ(renderer()->lastFrameStats().redrawnPixels, 100u * 80u);
}
