// Shared fixture for the game tests: a fresh engine and game state per test, a settings store in
// a temporary folder, recording sound and log, and a generated asset folder whose images have
// known sizes (so the tests do not depend on the look of the shipped art).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/store/settings_store.h"
#include "game/app/game_state.h"
#include "game/play/play_scenes.h"
#include "host/harness/game_process.h"
#include "host/harness/temp_dir.h"

// The fixture images are flat grey, and every test runs in a process of its own that writes them
// again: compressing them took most of a test's time (over a second under the sanitizers). Their
// pixel data goes into the PNG stored instead (deflate's uncompressed blocks, no row filter).
inline unsigned char* gametestStoredZlib(unsigned char* data, int len, int* outLen, int) {
  const int blocks = len / 65535 + 1;  // the last may be empty
  auto* out = static_cast<unsigned char*>(
      std::malloc(2 + 5 * static_cast<size_t>(blocks) + static_cast<size_t>(len) + 4));
  if (out == nullptr) return nullptr;
  unsigned char* o = out;
  *o++ = 0x78;            // deflate, 32 KiB window
  *o++ = 0x01;            // no dictionary; the check bits
  uint64_t a = 1, b = 0;  // Adler-32, reduced once a block
  for (int k = 0; k < blocks; ++k) {
    const int at = k * 65535, n = std::min(65535, len - at);
    *o++ = k == blocks - 1 ? 1 : 0;  // the final flag; type 0, stored
    *o++ = n & 0xff;
    *o++ = (n >> 8) & 0xff;
    *o++ = ~n & 0xff;
    *o++ = (~n >> 8) & 0xff;
    std::memcpy(o, data + at, static_cast<size_t>(n));
    o += n;
    for (int i = 0; i < n; ++i) {
      a += data[at + i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  *o++ = (b >> 8) & 0xff;
  *o++ = b & 0xff;
  *o++ = (a >> 8) & 0xff;
  *o++ = a & 0xff;
  *outLen = static_cast<int>(o - out);
  return out;
}

#define STBIW_ZLIB_COMPRESS gametestStoredZlib
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace gametest {

struct ImageSize {
  const char* name;
  int width, height;
};

// Sizes of the screens' images in design units (the shipped art uses the same sizes).
inline const std::vector<ImageSize>& imageSizes() {
  static const std::vector<ImageSize> sizes = {
      {"mainscreen_bg.png", 768, 1024},
      {"mainscreen_title.png", 620, 220},
      {"mainscreen_title2.png", 520, 200},
      {"Play_BTN.png", 280, 120},
      {"playscreen_bg.png", 768, 1024},
      {"Top_Frame.png", 768, 180},
      {"Coin_frame.png", 180, 64},
      {"BACK_BTN.png", 90, 90},
      {"Level_1.png", 640, 270},
      {"Level_2.png", 640, 270},
      {"Level_3.png", 640, 270},
      {"Level_4.png", 640, 270},
      {"Level_5.png", 640, 270},
      {"LVL_Play.png", 170, 70},
      {"LVL_Play2.png", 170, 70},
      {"Bottom_frame.png", 768, 290},
      {"LOGO_BG.png", 340, 330},
      {"Blank_Box.png", 90, 90},
      {"Name_Box.png", 90, 90},
      {"Name_Hint_BTN.png", 130, 130},
      {"Remove_Char_BTN.png", 130, 130},
      {"Popup_Frame_1.png", 560, 420},
      {"Popup_Frame_2.png", 560, 420},
      {"Popup_Yes.png", 190, 80},
      {"Popup_No.png", 190, 80},
      {"Popup_Ok.png", 190, 80},
      {"LC_BG.png", 768, 1024},
      {"Home_BTN.png", 220, 90},
      {"Next_BTN.png", 220, 90},
      {"bubble.png", 64, 64},
      {"star.png", 16, 16},
  };
  return sizes;
}

inline const char* const kCategories[5] = {"Animal", "Fruit", "Vegetable", "Vehicle", "Bird"};
inline const char* const kKeyPrefixes[5] = {"ANIMAL", "FRUIT", "VEGETABLE", "VEHICLE", "BIRD"};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.ok());
    assetDir = root_.subdir("assets");
    dataDir = root_.subdir("data");
    for (const auto& img : imageSizes()) writeImage(img.name, img.width, img.height);
    copyFile(fontSource(), assetDir + "/arial.ttf");
    writeParticle("Bubble_BG_Part.plist", "bubble.png", -1, 20);
    writeParticle("Complete_Part.plist", "star.png", 0.3, 50);
    // Five lists of three levels each unless a test writes its own.
    for (int n = 0; n < 5; ++n) writeList(n + 1, {"CAT", "LION", "ZEBRA"});

    harness::GameSetup setup;
    setup.assetsDir = assetDir;
    setup.storePath = dataDir + "/settings.txt";
    setup.log = &logs;
    setup.sound = &sound;
    process_ = std::make_unique<harness::GameProcess>(setup);
  }

  void TearDown() override {
    platform = nullptr;
    process_.reset();
  }

  // The start hook, then the platform's launch (which runs the first frame).
  void launch(engine::Size screen = engine::Size(768, 1024)) {
    bool started = process_->start(screen);
    platform = process_->platform();
    ASSERT_TRUE(started) << "the start hook made no application object";
    ASSERT_TRUE(platform->launch());
  }

  // The process ends and starts again: engine, application, globals and reward flag are new;
  // the settings file and the assets stay. launch() is next.
  void restartProcess() {
    platform = nullptr;
    process_->restart();
  }
  // The store opened again on its file.
  void reopenStore() { process_->reopenStore(); }

  // The running screen: the first child of the running scene.
  engine::Node* screen() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return nullptr;
    auto& children = scene->getChildren();
    return children.empty() ? nullptr : children.front();
  }
  std::string screenClass() const {
    engine::Node* s = screen();
    return s ? s->getClassName() : "";
  }

  // View pixels (origin top left) of a point in design units (origin bottom left).
  engine::Vec2 toView(const engine::Vec2& gl) const {
    engine::Size frame = platform->frameSize();
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    float scale = frame.height / visible.height;
    return engine::Vec2(gl.x * scale, frame.height - gl.y * scale);
  }
  // Centre of a node's bounding box in world (design) coordinates.
  static engine::Vec2 worldCentre(const engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    engine::Vec2 centre(box.getMidX(), box.getMidY());
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(centre) : centre;
  }
  // Taps at a design point and steps one frame so the tap is delivered.
  void tapAt(const engine::Vec2& gl) {
    platform->tap(toView(gl));
    platform->stepFrames(1);
  }
  void tapNode(const engine::Node* node) { tapAt(worldCentre(node)); }

  // Category n (1..5) list with the given answers under KEY_1 .. KEY_k.
  void writeList(int n, const std::vector<std::string>& answers) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (size_t i = 0; i < answers.size(); ++i) {
      xml += "  <key>" + std::string(kKeyPrefixes[n - 1]) + "_" + std::to_string(i + 1) +
             "</key><string>" + answers[i] + "</string>\n";
      writeImage(std::string(kCategories[n - 1]) + "_" + std::to_string(i + 1) + ".png", 280, 280);
    }
    xml += "</dict>\n</plist>\n";
    writeText(std::string(kCategories[n - 1]) + ".plist", xml);
  }

  void writeText(const std::string& name, const std::string& text) {
    std::ofstream(assetDir + "/" + name, std::ios::binary) << text;
  }

  // Writes a flat grey PNG of w x h. Each size is encoded once per test program and the bytes
  // reused.
  void writeImage(const std::string& name, int w, int h) {
    static std::map<std::pair<int, int>, std::string> encoded;
    std::string& png = encoded[{w, h}];
    if (png.empty()) {
      std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 200);
      stbi_write_force_png_filter = 0;  // stored as they are (above)
      stbi_write_png_to_func(
          [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size);
          },
          &png, w, h, 4, px.data(), w * 4);
    }
    writeText(name, png);
  }

  void writeParticle(const std::string& name, const std::string& texture, double duration,
                     int maxParticles) {
    char buf[2048];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>maxParticles</key><integer>%d</integer>"
                  "<key>duration</key><real>%g</real>"
                  "<key>emitterType</key><integer>0</integer>"
                  "<key>particleLifespan</key><real>1</real>"
                  "<key>speed</key><real>50</real><key>angle</key><real>90</real>"
                  "<key>startParticleSize</key><real>8</real>"
                  "<key>finishParticleSize</key><real>4</real>"
                  "<key>startColorAlpha</key><real>1</real><key>startColorRed</key><real>1</real>"
                  "<key>blendFuncSource</key><integer>770</integer>"
                  "<key>blendFuncDestination</key><integer>1</integer>"
                  "<key>textureFileName</key><string>%s</string>"
                  "</dict></plist>\n",
                  maxParticles, duration, texture.c_str());
    writeText(name, buf);
  }

  static std::string fontSource() {
    const char* candidates[] = {PICNAME_ASSETS_DIR "/arial.ttf",
                                "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
    for (const char* c : candidates) {
      if (std::ifstream(c).good()) return c;
    }
    return candidates[1];
  }

  static void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
  }
  engine::RecordingSoundEngine sound;
  engine::RecordingLogSink logs;
  engine::HeadlessPlatform* platform = nullptr;  // the process's, after launch()
  std::string assetDir, dataDir;

 private:
  harness::TempDir root_{"picname-test"};
  std::unique_ptr<harness::GameProcess> process_;
};

}  // namespace gametest
