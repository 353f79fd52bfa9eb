// ParticleEffect: emission rate and life of endless and finite effects, self-removal, the two
// ways of getting a texture, motion in gravity and radius mode, drawing, and broken files.
#include <algorithm>
#include <string>

#include "engine/render/texture.h"
#include "engine/scene/particle_effect.h"
#include "fixtures/widget_harness.h"

namespace {

using engine::ParticleEffect;
using engine::Vec2;

class ParticleTest : public widgettest::WidgetTest {
 protected:
  ParticleEffect* add(const std::string& file) {
    ParticleEffect* e = ParticleEffect::create(file);
    if (e != nullptr) scene->addChild(e);
    return e;
  }
  size_t logLinesMentioning(const std::string& text) const {
    size_t n = 0;
    for (const std::string& line : logs.lines()) {
      if (line.find(text) != std::string::npos) ++n;
    }
    return n;
  }
};

TEST_F(ParticleTest, EndlessEffectEmitsMaxParticlesPerLifespanAndSaturates) {
  ParticleEffect* e = add("particle_endless.plist");  // 100 particles, 2 s each
  ASSERT_NE(e, nullptr);
  run();
  EXPECT_FLOAT_EQ(e->getEmissionRate(), 50);
  EXPECT_FLOAT_EQ(e->getDuration(), -1);
  EXPECT_EQ(e->getTotalParticles(), 100);
  // The designer's emitter position is where the effect starts.
  EXPECT_EQ(e->getPosition(), Vec2(12, 34));

  frames(60);
  EXPECT_NEAR(e->getParticleCount(), 50, 1);
  frames(30);
  EXPECT_NEAR(e->getParticleCount(), 75, 1);
  // From 2 s on, particles die as fast as new ones come: the pool stays (nearly) full.
  for (int i = 0; i < 8; ++i) {
    frames(60);
    EXPECT_GE(e->getParticleCount(), 98);
    EXPECT_LE(e->getParticleCount(), 100);
  }
  EXPECT_TRUE(e->isActive());
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(ParticleTest, FiniteEffectStopsAfterItsDurationAndRemovesItselfWhenEmpty) {
  ParticleEffect* removing = add("particle_finite.plist");  // 60 per second for 0.5 s, 1 s each
  removing->setAutoRemoveOnFinish(true);
  ParticleEffect* staying = add("particle_finite.plist");
  ASSERT_NE(staying, nullptr);
  staying->retain();
  run();
  EXPECT_FLOAT_EQ(removing->getEmissionRate(), 60);
  EXPECT_FLOAT_EQ(removing->getDuration(), 0.5f);

  frames(31);
  EXPECT_FALSE(staying->isActive());
  EXPECT_NEAR(staying->getParticleCount(), 30, 1);
  frames(44);  // 1.25 s: those emitted in the last quarter second are still alive
  EXPECT_NEAR(staying->getParticleCount(), 15, 2);
  EXPECT_EQ(scene->getChildrenCount(), 2u);
  frames(25);  // 1.67 s: all have died
  EXPECT_EQ(staying->getParticleCount(), 0);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(scene->getChildren()[0], staying);
  frames(60);
  EXPECT_EQ(staying->getParticleCount(), 0);
  staying->release();
}

TEST_F(ParticleTest, StopLetsParticlesDieAndResetStartsAfresh) {
  ParticleEffect* e = add("particle_endless.plist");
  run();
  frames(30);
  e->stopSystem();
  const int alive = e->getParticleCount();
  EXPECT_GT(alive, 0);
  frames(60);
  EXPECT_EQ(e->getParticleCount(), alive);  // 2 s lives: none has died yet, none was added
  frames(90);
  EXPECT_EQ(e->getParticleCount(), 0);
  e->resetSystem();
  EXPECT_TRUE(e->isActive());
  frames(60);
  EXPECT_NEAR(e->getParticleCount(), 50, 1);
}

TEST_F(ParticleTest, TextureComesFromTheNamedFileOrTheEmbeddedImage) {
  struct Case {
    const char* file;
    int width, height;
  };
  const Case cases[] = {
      {"particle_endless.plist", 8, 8},        // textureFileName present
      {"particle_finite.plist", 6, 4},         // file absent: gzip'd embedded PNG
      {"particle_plain_texture.plist", 6, 4},  // embedded PNG without compression
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ParticleEffect* e = ParticleEffect::create(c.file);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->getTexture(), nullptr);
    EXPECT_EQ(e->getTexture()->getWidth(), c.width);
    EXPECT_EQ(e->getTexture()->getHeight(), c.height);
    // Decoded pixels, not just a size: both fixtures are opaque in the middle.
    const size_t middle = (static_cast<size_t>(c.height / 2) * c.width + c.width / 2) * 4;
    EXPECT_EQ(e->getTexture()->getPixels()[middle + 3], 255);
  }
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(ParticleTest, GravityModeParticlesRiseAndFallInTheEffectsSpace) {
  widgettest::RecordingRenderer renderer;
  director()->setRenderer(&renderer);
  ParticleEffect* e = add("particle_gravity.plist");  // up at 100/s, gravity -100, 60 per second
  e->setPosition(200, 300);
  run();
  frames(30);
  ASSERT_EQ(e->getParticleCount(), 30);
  ASSERT_EQ(renderer.quads.size(), 30u);
  EXPECT_EQ(renderer.lastFrameStats().drawCalls, 1u);  // one batch for the whole effect
  float top = 0;
  for (const widgettest::DrawnQuad& q : renderer.quads) {
    EXPECT_NEAR(q.centre().x, 200, 1e-3);
    EXPECT_NEAR(q.quad.tr.x - q.quad.bl.x, 8, 1e-3);  // startParticleSize
    EXPECT_EQ(q.texture, e->getTexture());
    // Additive, and ONE becomes SRC_ALPHA for our straight-alpha textures.
    EXPECT_EQ(q.blend.src, 0x0302u);
    EXPECT_EQ(q.blend.dst, 1u);
    top = std::max(top, q.centre().y);
  }
  // The oldest particle, 0.5 s old: 100 * 0.5 - 100 * 0.5^2 / 2 = 37.5 above the effect.
  EXPECT_NEAR(top, 337.5f, 1.0f);

  // Particles belong to the effect: moving it moves them all.
  e->setPosition(250, 300);
  director()->drawScene();
  for (const widgettest::DrawnQuad& q : renderer.quads) EXPECT_NEAR(q.centre().x, 250, 1e-3);
}

TEST_F(ParticleTest, RadiusModeParticlesShrinkFromMaxToMinRadius) {
  widgettest::RecordingRenderer renderer;
  director()->setRenderer(&renderer);
  ParticleEffect* e = add("particle_radius.plist");  // radius 100 -> 0 over 1 s, angle 0
  e->setPosition(200, 300);
  run();
  frames(30);
  ASSERT_EQ(renderer.quads.size(), 30u);
  float minX = 1e9f, maxX = -1e9f;
  for (const widgettest::DrawnQuad& q : renderer.quads) {
    EXPECT_NEAR(q.centre().y, 300, 1e-3);
    minX = std::min(minX, q.centre().x);
    maxX = std::max(maxX, q.centre().x);
  }
  EXPECT_NEAR(minX, 200 - (100 - 100 / 60.0f), 0.1f);  // youngest: one frame old
  EXPECT_NEAR(maxX, 200 - 50, 0.1f);                   // oldest: half its life
}

TEST_F(ParticleTest, BrokenFilesGiveAnEffectThatDrawsNothingAndOneLogLine) {
  struct Case {
    const char* file;
    bool emits;  // the particles themselves are fine, only their texture is not
  };
  const Case cases[] = {
      {"particle_absent.plist", false},
      {"particle_malformed.plist", false},
      {"particle_no_particles.plist", false},
      {"particle_bad_texture.plist", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SetUp();  // a fresh engine for each case
    widgettest::RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    ParticleEffect* e = add(c.file);
    ASSERT_NE(e, nullptr);
    e->setAutoRemoveOnFinish(false);
    run();
    frames(120);
    EXPECT_EQ(e->getParticleCount() > 0, c.emits);
    EXPECT_EQ(e->isActive(), c.emits);
    EXPECT_TRUE(renderer.quads.empty());
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logLinesMentioning(c.file), 1u);
    e->stopSystem();
    e->resetSystem();
    frames(2);
    director()->setRenderer(nullptr);
  }
}

}  // namespace
