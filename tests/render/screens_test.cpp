// Golden images of the game's screens with the shipped assets, drawn through the GLES2 renderer
// into the offscreen framebuffer: the title screen once its animations have settled, the
// category screen, and the first Animal level with a seeded random source.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/director/director.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/inspector.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "host/harness/game_process.h"
#include "host/harness/temp_dir.h"
#include "render_test_support.h"

namespace {

using namespace engine;

// Collects the nodes a screen names.
class NodeNames : public Inspector {
 public:
  void node(const std::string& name, const Node* n) override { nodes[name] = n; }
  void member(const std::string&, int) override {}
  void member(const std::string&, float) override {}
  void member(const std::string&, bool) override {}
  void member(const std::string&, const std::string&) override {}
  void member(const std::string&, const Vec2&) override {}
  void member(const std::string&, const Size&) override {}
  void member(const std::string&, const std::vector<int>&) override {}
  std::map<std::string, const Node*> nodes;
};

// Half the game's 768 x 1024 design: small goldens, the same layout.
constexpr int kFrameW = 384, kFrameH = 512;

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.ok());
    gl_ = &rendertest::offscreen(kFrameW, kFrameH);
    ASSERT_TRUE(gl_->isCreated());
    harness::GameSetup setup;
    setup.assetsDir = PICNAME_ASSETS_DIR;
    setup.storePath = data_.path() + "/settings.txt";
    setup.log = &log_;
    setup.sound = &sound_;
    setup.random = &random_;
    process_ = std::make_unique<harness::GameProcess>(setup);
    Director::getInstance()->setRenderer(gl_->renderer());
    ASSERT_TRUE(process_->launch(Size(kFrameW, kFrameH)));
    platform_ = process_->platform();
  }
  void TearDown() override {
    platform_ = nullptr;
    process_.reset();
  }

  Node* screen() const {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
  }
  std::string screenClass() const { return screen() ? screen()->getClassName() : ""; }
  const Node* named(const std::string& name) const {
    NodeNames names;
    if (screen()) screen()->inspect(names);
    auto it = names.nodes.find(name);
    return it == names.nodes.end() ? nullptr : it->second;
  }
  // Taps the centre of a node's box, in view pixels.
  void tap(const Node* node) {
    ASSERT_NE(node, nullptr);
    Rect box = node->getBoundingBox();
    Vec2 centre(box.getMidX(), box.getMidY());
    if (node->getParent()) centre = node->getParent()->convertToWorldSpace(centre);
    float scale = kFrameH / Director::getInstance()->getVisibleSize().height;
    platform_->tap(Vec2(centre.x * scale, kFrameH - centre.y * scale));
    platform_->stepFrames(1);
  }
  rendertest::Image frame() { return rendertest::readFrame(*gl_); }

  harness::TempDir data_{"picname-screens"};
  engine::OffscreenGL* gl_ = nullptr;
  std::unique_ptr<harness::GameProcess> process_;
  HeadlessPlatform* platform_ = nullptr;  // the process's
  RecordingLogSink log_;
  RecordingSoundEngine sound_;
  SeededRandomSource random_{20240601};
};

TEST_F(ScreensTest, TitleScreenAfterItsAnimationsSettle) {
  platform_->wait(3.0);
  ASSERT_EQ(screenClass(), "HelloWorld");
  rendertest::expectMatchesGolden(frame(), "title_screen");
}

TEST_F(ScreensTest, CategoryScreen) {
  platform_->wait(1.5);
  tap(named("Play_Btn"));
  platform_->wait(2.0);
  ASSERT_EQ(screenClass(), "Level_Screen");
  rendertest::expectMatchesGolden(frame(), "category_screen");
}

TEST_F(ScreensTest, FirstAnimalLevelWithSeededLetters) {
  platform_->wait(1.5);
  tap(named("Play_Btn"));
  platform_->wait(2.0);
  ASSERT_EQ(screenClass(), "Level_Screen");
  tap(named("Pack_Play_Btn[0]"));
  platform_->wait(2.0);
  ASSERT_EQ(screenClass(), "Play_Scene_1");
  rendertest::expectMatchesGolden(frame(), "play_screen_animal_1");
}

}  // namespace
