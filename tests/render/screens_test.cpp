// Golden images of the game's screens with the shipped assets, drawn through the GLES2 renderer
// into the offscreen framebuffer: the title screen once its animations have settled, the
// category screen, and the first Animal level with a seeded random source; and letterboxed, as
// the desktop window and the page show them in a wide and a tall frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/render/renderer.h"
#include "engine/scene/inspector.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "game/app/game_state.h"
#include "host/harness/game_process.h"
#include "host/harness/temp_dir.h"
#include "host/native/native_host.h"
#include "render_test_support.h"

// Under LeakSanitizer, walking the dynamic thread-local storage that Mesa's dlopened libraries set
// up crashes the leak checker itself at exit (glibc hands it a bogus range), so these screens are
// checked for leaks without scanning thread-local storage; the block glibc's dlopen keeps for the
// life of the process is not ours. (Unused outside sanitizer builds.)
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:add_to_global_resize\n"; }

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
  ScreensTest(int frameW = kFrameW, int frameH = kFrameH, bool letterbox = false, bool tall = false)
      : frameW_(frameW), frameH_(frameH), letterbox_(letterbox), tall_(tall) {}
  void SetUp() override {
    ASSERT_TRUE(data_.ok());
    // The discovered tests' ENVIRONMENT property keeps only its first variable; without a
    // display EGL must be told to go surfaceless (else the sanitizer build's leak checker
    // crashes stopping the threads of the platform EGL picked).
    setenv("EGL_PLATFORM", "surfaceless", 0);
    View::setLetterbox(letterbox_, host::kBarColor);
    View::setTallLayout(tall_, host::kTallHostRow);
    gl_ = &rendertest::offscreen(frameW_, frameH_);
    ASSERT_TRUE(gl_->isCreated());
    harness::GameSetup setup;
    setup.assetsDir = PICNAME_ASSETS_DIR;
    setup.storePath = data_.path() + "/settings.txt";
    setup.log = &log_;
    setup.sound = &sound_;
    setup.random = &random_;
    process_ = std::make_unique<harness::GameProcess>(setup);
    Director::getInstance()->setRenderer(gl_->renderer());
    ASSERT_TRUE(process_->launch(Size(frameW_, frameH_)));
    platform_ = process_->platform();
  }
  void TearDown() override {
    platform_ = nullptr;
    process_.reset();
    View::setTallLayout(false);
    View::setLetterbox(false);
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
    View* view = Director::getInstance()->getView();
    ASSERT_NE(view, nullptr);
    Rect area = view->getViewportRect();
    platform_->tap(Vec2(area.getMinX() + centre.x * view->getScaleX(),
                        area.getMaxY() - centre.y * view->getScaleY()));
    platform_->stepFrames(1);
  }
  rendertest::Image frame() { return rendertest::readFrame(*gl_); }

  int frameW_, frameH_;
  bool letterbox_, tall_;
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

// With unchanged frames left out (as the window app and the page run), the framebuffer keeps the
// current picture: after two seconds of left-out frames it is the golden, and after a tap it is
// what a full repaint of that moment draws, not the picture before the tap.
TEST_F(ScreensTest, LeftOutFramesKeepTheCurrentPicture) {
  Renderer* renderer = gl_->renderer();
  renderer->setSkipUnchangedFrames(true);
  platform_->wait(1.5);
  tap(named("Play_Btn"));
  platform_->wait(2.0);
  tap(named("Pack_Play_Btn[0]"));
  platform_->wait(2.0);
  ASSERT_EQ(screenClass(), "Play_Scene_1");
  EXPECT_FALSE(renderer->lastFramePresented());
  const rendertest::Image before = frame();
  rendertest::expectMatchesGolden(before, "play_screen_animal_1");

  tap(named("Letter_Tile[0]"));
  platform_->wait(2.0);
  EXPECT_FALSE(renderer->lastFramePresented());
  const rendertest::Image after = frame();
  EXPECT_GT(rendertest::compareImages(after, before).fractionOff, 0.0);
  renderer->requestRepaint();
  platform_->stepFrames(1);
  EXPECT_TRUE(renderer->lastFramePresented());
  const rendertest::Image repainted = frame();
  EXPECT_EQ(after.rgba, repainted.rgba);
  renderer->setSkipUnchangedFrames(false);
}

// Half of a 1920 x 1080 window: the whole frame at full height, centred, bars at the sides; and
// half of a 1080 x 1920 one: full width, bars above and below.
class WideWindowScreensTest : public ScreensTest {
 protected:
  WideWindowScreensTest() : ScreensTest(960, 540, true) {}
};
class TallWindowScreensTest : public ScreensTest {
 protected:
  TallWindowScreensTest() : ScreensTest(540, 960, true) {}
};

TEST_F(WideWindowScreensTest, FirstAnimalLevelLetterboxed) {
  platform_->wait(1.5);
  tap(named("Play_Btn"));
  platform_->wait(2.0);
  ASSERT_EQ(screenClass(), "Level_Screen");
  // A tap on a bar reaches nothing.
  const Node* pack = named("Pack_Play_Btn[0]");
  ASSERT_NE(pack, nullptr);
  platform_->tap(Vec2(20, 270));
  platform_->wait(1.0);
  ASSERT_EQ(screenClass(), "Level_Screen");
  tap(pack);
  platform_->wait(2.0);
  ASSERT_EQ(screenClass(), "Play_Scene_1");
  EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(768, 1024));
  rendertest::expectMatchesGolden(frame(), "play_screen_animal_1_wide_window");
}

TEST_F(TallWindowScreensTest, TitleScreenLetterboxed) {
  platform_->wait(3.0);
  ASSERT_EQ(screenClass(), "HelloWorld");
  rendertest::expectMatchesGolden(frame(), "title_screen_tall_window");
}

// The tall layout the window and the page give a portrait phone (390 x 844 CSS px, as a phone
// shows them; the play screen also at 360 x 780): every screen fills the screen, no bars.
class TallPhoneScreensTest : public ScreensTest {
 protected:
  TallPhoneScreensTest() : ScreensTest(390, 844, true, true) {}
  void toPlayScreen() {
    platform_->wait(1.5);
    tap(named("Play_Btn"));
    platform_->wait(2.0);
    ASSERT_EQ(screenClass(), "Level_Screen");
    tap(named("Pack_Play_Btn[0]"));
    platform_->wait(2.0);
    ASSERT_EQ(screenClass(), "Play_Scene_1");
  }
  // Taps the pool tiles that spell the word.
  void spell(const std::string& word) {
    for (char c : word) {
      for (int i = 0; i < 14; ++i) {
        const Node* label = named("Letter_Label[" + std::to_string(i) + "]");
        const Node* home = named("Letter_Home[" + std::to_string(i) + "]");
        ASSERT_TRUE(label != nullptr && home != nullptr);
        if (home->isVisible() && label->getTag() == c) {
          tap(named("Letter_Tile[" + std::to_string(i) + "]"));
          break;
        }
      }
    }
  }
};
class TallNarrowPhoneScreensTest : public TallPhoneScreensTest {
 protected:
  TallNarrowPhoneScreensTest() { frameW_ = 360, frameH_ = 780; }
};

TEST_F(TallPhoneScreensTest, TitleCategoriesAndTheFadeBetween) {
  platform_->wait(3.0);
  ASSERT_EQ(screenClass(), "HelloWorld");
  rendertest::expectMatchesGolden(frame(), "tall_title_screen");
  tap(named("Play_Btn"));
  platform_->wait(0.2);
  ASSERT_TRUE(Director::getInstance()->isTransitionRunning());
  rendertest::expectMatchesGolden(frame(), "tall_fade");
  platform_->wait(2.0);
  ASSERT_EQ(screenClass(), "Level_Screen");
  rendertest::expectMatchesGolden(frame(), "tall_category_screen");
}

TEST_F(TallPhoneScreensTest, PlayScreenTheHintPopUpAndTheCompletionPanel) {
  toPlayScreen();
  rendertest::expectMatchesGolden(frame(), "tall_play_screen_animal_1");
  tap(named("Coin_Frame"));
  platform_->wait(1.5);
  rendertest::expectMatchesGolden(frame(), "tall_hint_popup");
  tap(named("Popup_No_Btn"));
  platform_->wait(1.5);
  spell("CAT");
  platform_->wait(1.5);
  rendertest::expectMatchesGolden(frame(), "tall_completion_panel");
}

TEST_F(TallPhoneScreensTest, InfoPopUpWithoutTheCoinsForAHint) {
  COIN_STORE = 5;
  toPlayScreen();
  tap(named("Remove_Char_Btn"));
  platform_->wait(1.5);
  rendertest::expectMatchesGolden(frame(), "tall_info_popup");
}

TEST_F(TallNarrowPhoneScreensTest, PlayScreen) {
  toPlayScreen();
  rendertest::expectMatchesGolden(frame(), "tall_play_screen_animal_1_360x780");
}

}  // namespace
