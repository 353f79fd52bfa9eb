// ParticleEffect: emission rate and life of endless and finite effects, self-removal, the two
// ways of getting a texture, motion in gravity and radius mode, drawing, and broken files.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/particle_effect.h"
#include "host/harness/temp_dir.h"
#include "widget_harness.h"

namespace {

using engine::kBlendOneMinusSrcAlpha;
using engine::kBlendSrcAlpha;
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

// The fade between screens is a solid colour over everything, so it can join only the newest
// batch: the particles' one when their texture has a solid texel. An embedded texture is drawn
// from the renderer's own page, which has one; when that page is full, from its own texture,
// which has one only where the image has an opaque white core. A file's texture has none.
TEST_F(ParticleTest, AFadeJoinsTheBatchOfParticlesWhoseTextureHasASolidTexel) {
  run();
  struct Case {
    const char* file;
    bool ownPageFull;
    unsigned drawCalls;
  };
  const Case cases[] = {
      {"particle_plain_texture.plist", false, 1},
      {"particle_white_core.plist", true, 1},
      {"particle_plain_texture.plist", true, 2},
      {"particle_endless.plist", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.ownPageFull ? ", own page full" : ""));
    widgettest::RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    if (c.ownPageFull) {
      // Beside the page's white block, leaving two rows under it: nothing else fits.
      ASSERT_NE(renderer.ownTexture("filler", 250, 124,
                                    [] { return std::vector<uint8_t>(250 * 124 * 4, 9); }),
                nullptr);
    }
    engine::Scene* screen = engine::Scene::create();
    ParticleEffect* e = ParticleEffect::create(c.file);
    ASSERT_NE(e, nullptr);
    e->setPosition(384, 512);
    screen->addChild(e);
    director()->replaceScene(screen);
    frames(10);
    ASSERT_GT(e->getParticleCount(), 0);
    ASSERT_EQ(renderer.lastFrameStats().drawCalls, 1u);
    director()->replaceScene(engine::Scene::create(), 1.0f);
    frames(10);  // a third of the way: the effect's screen under the darkening colour
    ASSERT_GT(director()->getFadeAlpha(), 0.0f);
    EXPECT_EQ(renderer.lastFrameStats().drawCalls, c.drawCalls);
    ASSERT_FALSE(renderer.quads.empty());
    EXPECT_EQ(renderer.quads.back().quad.tr.x, 768) << "the fade is drawn last, over the frame";
    frames(60);  // the fade ends
    director()->setRenderer(nullptr);
  }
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
    EXPECT_EQ(q.blend.src, engine::kBlendSrcAlpha);
    EXPECT_EQ(q.blend.dst, engine::kBlendOne);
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

// A gzip member whose fixed-Huffman deflate block inflates to size zero bytes: 13 bits per 258
// bytes of output, so 256 MiB come from about 1.6 MB.
std::vector<uint8_t> gzipOfZeros(size_t size) {
  std::vector<uint8_t> out = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](uint32_t value, int n) {  // n bits, least significant first
    acc |= value << bits;
    bits += n;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  auto code = [&](uint32_t c, int n) {  // a Huffman code, most significant bit first
    for (int i = n - 1; i >= 0; --i) put((c >> i) & 1u, 1);
  };
  put(1, 1);      // last block
  put(1, 2);      // fixed Huffman codes
  code(0x30, 8);  // literal 0
  for (size_t done = 1; done + 258 <= size; done += 258) {
    code(0xC5, 8);  // length 258 (code 285)
    code(0, 5);     // distance 1
  }
  code(0, 7);  // end of block
  if (bits > 0) put(0, 8 - bits);
  for (int i = 0; i < 8; ++i) out.push_back(0);  // CRC and size (not checked)
  return out;
}

std::string base64(const std::vector<uint8_t>& in) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<uint32_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= in[i + 2];
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < in.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? digits[v & 63] : '=';
  }
  return out;
}

// A small file whose embedded texture inflates to 256 MiB: refused at the cap, without the
// memory (measured in a child process, whose peak resident size starts from the parent's).
TEST_F(ParticleTest, EmbeddedTextureInflatingPastTheCapIsRefusedWithoutTakingTheMemory) {
  std::ifstream in(std::string(PICNAME_TEST_FIXTURES) + "/particle_finite.plist");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string xml = ss.str();
  const size_t from = xml.find("<string>", xml.find("<key>textureImageData</key>")) + 8;
  xml.replace(from, xml.find("</string>", from) - from, base64(gzipOfZeros(256u << 20)));
  harness::TempDir dir("picname-particle");
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.path() + "/bomb.plist";
  std::ofstream(file) << xml;

  pid_t pid = fork();
  if (pid == 0) {
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    ParticleEffect* e = ParticleEffect::create(file);
    getrusage(RUSAGE_SELF, &after);
    const long grewKb = after.ru_maxrss - before.ru_maxrss;
    const bool empty = e != nullptr && e->getTexture() == nullptr;
    const bool logged = logLinesMentioning("bomb.plist") == 1;
    _exit(empty && logged && grewKb < 64 * 1024 ? 0 : grewKb >= 64 * 1024 ? 2 : 1);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused or not logged once; 2: took 64 MB or more";
}

// Numbers out of any sensible range are clamped or replaced by the default, each with a log line
// naming the field (converting them to integers as they are would be undefined).
TEST_F(ParticleTest, OutOfRangeFieldsAreClampedOrDefaultedWithALogLine) {
  std::ifstream in(std::string(PICNAME_TEST_FIXTURES) + "/particle_endless.plist");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string base = ss.str();
  struct Case {
    const char* key;
    const char* value;
    int total;          // pool size
    const char* log;    // a word of the one log line; nullptr: no log line
    unsigned src, dst;  // blend factors the quads are drawn with
  };
  const Case cases[] = {
      {"maxParticles", "1e10", 10000, "capped", kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
      {"maxParticles", "-1e10", 0, "no particles", 0, 0},
      {"maxParticles", "nan", 0, "no particles", 0, 0},
      {"emitterType", "1e10", 100, "emitterType", kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
      {"emitterType", "-3", 100, "emitterType", kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
      {"blendFuncSource", "-1", 100, "blendFuncSource", kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
      {"blendFuncSource", "5.5", 100, "blendFuncSource", kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
      {"blendFuncDestination", "1e10", 100, "blendFuncDestination", kBlendSrcAlpha,
       kBlendOneMinusSrcAlpha},
      {"blendFuncSource", "774", 100, nullptr, engine::kBlendDstColor, kBlendOneMinusSrcAlpha},
  };
  harness::TempDir dir("picname-particle");
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.path() + "/fields.plist";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    std::string xml = base;
    const size_t keyAt = xml.find(std::string("<key>") + c.key + "</key>");
    ASSERT_NE(keyAt, std::string::npos);
    const size_t from = xml.find('<', keyAt + 5 + std::strlen(c.key) + 6);
    const size_t to = xml.find('\n', from);
    xml.replace(from, to - from, std::string("<real>") + c.value + "</real>");
    std::ofstream(file) << xml;

    SetUp();
    widgettest::RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    ParticleEffect* e = add(file);
    ASSERT_NE(e, nullptr);
    run();
    frames(30);
    EXPECT_EQ(e->getTotalParticles(), c.total);
    if (c.log != nullptr) {
      ASSERT_EQ(logs.lines().size(), 1u);
      EXPECT_NE(logs.lines()[0].find(c.log), std::string::npos) << logs.lines()[0];
      EXPECT_NE(logs.lines()[0].find("fields.plist"), std::string::npos) << logs.lines()[0];
    } else {
      EXPECT_TRUE(logs.lines().empty());
    }
    if (c.total > 0) {
      ASSERT_FALSE(renderer.quads.empty());
      EXPECT_EQ(renderer.quads[0].blend.src, c.src);
      EXPECT_EQ(renderer.quads[0].blend.dst, c.dst);
    }
    director()->setRenderer(nullptr);
  }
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
