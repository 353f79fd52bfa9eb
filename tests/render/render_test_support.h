// Shared pieces of the rendering tests: one offscreen GL context for the test process, generated
// fixture images, a fresh director drawing into the offscreen framebuffer, and image comparison
// against committed golden PNGs with a stated tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/platform/offscreen/offscreen_gl.h"
#include "engine/render/gl/png_writer.h"
#include "host/harness/temp_dir.h"

namespace rendertest {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The offscreen context of the frame size, created on first use and when the size changes.
inline engine::OffscreenGL& offscreen(int width, int height) {
  static engine::OffscreenGL gl;
  if (!gl.isCreated() || gl.width() != width || gl.height() != height) {
    EXPECT_TRUE(gl.create(width, height)) << "no offscreen GL context";
  }
  return gl;
}

inline Image readFrame(engine::OffscreenGL& gl) {
  Image img;
  img.width = gl.width();
  img.height = gl.height();
  EXPECT_TRUE(gl.readPixels(img.rgba));
  return img;
}

// Fixture images, written once per process into a temporary asset folder (removed at exit):
//   quads.png  32x32, opaque quadrants: red top left, green top right, blue bottom left, white
//              bottom right
//   disc.png   32x32, a white disc whose alpha falls off at the rim
//   bar.png    24x8, opaque yellow
inline const std::string& fixtureAssets() {
  static harness::TempDir folder("picname-render");
  static std::string dir;
  if (!dir.empty()) return dir;
  dir = folder.ok() ? folder.path() : "/tmp";
  std::vector<uint8_t> quads(32 * 32 * 4), disc(32 * 32 * 4), bar(24 * 8 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = &quads[(y * 32 + x) * 4];
      bool top = y < 16, left = x < 16;
      p[0] = (top && left) || (!top && !left) ? 255 : 0;
      p[1] = (top && !left) || (!top && !left) ? 255 : 0;
      p[2] = (!top) ? 255 : 0;
      p[3] = 255;
      uint8_t* d = &disc[(y * 32 + x) * 4];
      float dx = x + 0.5f - 16, dy = y + 0.5f - 16;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = r < 12 ? 1.0f : (r < 16 ? (16 - r) / 4 : 0.0f);
      d[0] = d[1] = d[2] = 255;
      d[3] = static_cast<uint8_t>(a * 255);
    }
  }
  for (size_t i = 0; i < bar.size(); i += 4) {
    bar[i] = 255;
    bar[i + 1] = 220;
    bar[i + 2] = 0;
    bar[i + 3] = 255;
  }
  EXPECT_TRUE(engine::writePngFile(dir + "/quads.png", 32, 32, quads));
  EXPECT_TRUE(engine::writePngFile(dir + "/disc.png", 32, 32, disc));
  EXPECT_TRUE(engine::writePngFile(dir + "/bar.png", 24, 8, bar));
  return dir;
}

// A TrueType font from the system (fonts-liberation2, installed by tools/setup).
inline std::string fixtureFont() { return PICNAME_TEST_FONT; }

// A fresh director drawing a fixed-height design into the offscreen framebuffer.
class RenderTest : public ::testing::Test {
 protected:
  void startEngine(int frameW, int frameH, float designW, float designH) {
    engine::Director::reset();
    engine::FileUtils::getInstance()->setAssetRoot(fixtureAssets());
    gl_ = &offscreen(frameW, frameH);
    ASSERT_TRUE(gl_->isCreated());
    engine::View* view =
        engine::View::createWithFrameSize("render test", engine::Size(frameW, frameH));
    view->setDesignResolutionSize(designW, designH, engine::ResolutionPolicy::FIXED_HEIGHT);
    director()->setView(view);
    director()->setRenderer(gl_->renderer());
  }
  void TearDown() override { engine::Director::reset(); }
  static engine::Director* director() { return engine::Director::getInstance(); }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) director()->mainLoop(1.0f / 60.0f);
  }
  Image frame() { return readFrame(*gl_); }
  engine::OffscreenGL* gl_ = nullptr;
};

// Differences between two images of one size.
struct Diff {
  double meanAbs = 0;      // mean absolute difference per colour channel, 0..1
  double fractionOff = 0;  // share of pixels whose largest channel difference exceeds 32/255
};

inline Diff compareImages(const Image& a, const Image& b) {
  Diff d;
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
    d.meanAbs = d.fractionOff = 1;
    return d;
  }
  double sum = 0;
  size_t off = 0, pixels = static_cast<size_t>(a.width) * a.height;
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int delta = std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
      sum += delta;
      if (delta > worst) worst = delta;
    }
    if (worst > 32) ++off;
  }
  d.meanAbs = pixels ? sum / (pixels * 3.0 * 255.0) : 0;
  d.fractionOff = pixels ? static_cast<double>(off) / pixels : 0;
  return d;
}

// Tolerance for golden images: software rasterisers differ in the last bits of filtering and
// glyph edges, never in what is drawn where.
constexpr double kMaxMeanAbs = 2.0 / 255.0;
constexpr double kMaxFractionOff = 0.01;

// Compares a frame with tests/render/golden/<name>.png. With PICNAME_UPDATE_GOLDEN=1 the frame
// is written as the new golden instead. On a mismatch the frame is saved next to the test's
// temporary files for inspection.
inline void expectMatchesGolden(const Image& img, const std::string& name) {
  const std::string golden = std::string(PICNAME_RENDER_GOLDEN) + "/" + name + ".png";
  const char* update = std::getenv("PICNAME_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(engine::writePngFile(golden, img.width, img.height, img.rgba));
    std::printf("wrote golden %s\n", golden.c_str());
    return;
  }
  Image want;
  ASSERT_TRUE(engine::readPngFile(golden, want.width, want.height, want.rgba))
      << "missing golden " << golden << " (run with PICNAME_UPDATE_GOLDEN=1 to make it)";
  ASSERT_EQ(want.width, img.width) << golden;
  ASSERT_EQ(want.height, img.height) << golden;
  Diff d = compareImages(img, want);
  if (d.meanAbs >= kMaxMeanAbs || d.fractionOff >= kMaxFractionOff) {
    std::string actual = ::testing::TempDir() + "picname_" + name + "_actual.png";
    EXPECT_TRUE(engine::writePngFile(actual, img.width, img.height, img.rgba));
    ADD_FAILURE() << name << " differs from its golden: mean abs diff " << d.meanAbs * 255
                  << "/255, " << d.fractionOff * 100
                  << "% of pixels off by more than 32; frame saved as " << actual;
  }
}

}  // namespace rendertest
