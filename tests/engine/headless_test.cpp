// Headless platform: the launch order, the manual clock (frozen while stopped), queued input in
// view pixels, and the background and foreground hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine_test_support.h"

namespace {

using engine::Director;
using engine::HeadlessPlatform;
using engine::KeyCode;
using engine::Size;
using engine::Vec2;
using engine::View;
using enginetest::ProbeNode;
using enginetest::ProbeScene;

// Launches like the game does: creates its own view when there is none, sets the design
// resolution, runs a scene with a listening node, and stops the loop in the background.
class TestApp : public engine::Application {
 public:
  engine::AppConfig getConfig() const override {
    return {"headless-test", "settings.txt", Size(768, 1024), {}};
  }
  bool applicationDidFinishLaunching() override {
    calls.push_back("launch");
    // Sampled before runWithScene, so a test can tell that this callback came before the first
    // frame.
    framesAtLaunch = Director::getInstance()->getTotalFrames();
    Director* d = Director::getInstance();
    // With createView false and no view set earlier, the director still has no view after this,
    // and the next block is skipped too.
    if (createView && d->getView() == nullptr) d->setView(View::create("My Game"));
    if (d->getView() != nullptr) {
      d->getView()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FIXED_HEIGHT);
    }
    scene = ProbeScene::create();
    node = ProbeNode::create();
    scene->addChild(node);
    // From here each frame calls update once, so node->updates can be compared directly with frame
    // counts.
    node->scheduleUpdate();
    auto* touch = engine::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
      calls.push_back("began");
      location = t->getLocation();
      // Claiming is what lets the moved and ended callbacks below run for this touch.
      return true;
    };
    touch->onTouchMoved = [this](engine::Touch*, engine::Event*) { calls.push_back("moved"); };
    touch->onTouchEnded = [this](engine::Touch*, engine::Event*) { calls.push_back("ended"); };
    auto* keys = engine::EventListenerKeyboard::create();
    // The numeric key code goes into the log, so KEY_BACK is read back as "down6" and KEY_A as
    // "down124".
    keys->onKeyPressed = [this](KeyCode k, engine::Event*) {
      calls.push_back("down" + std::to_string(static_cast<int>(k)));
    };
    keys->onKeyReleased = [this](KeyCode k, engine::Event*) {
      calls.push_back("up" + std::to_string(static_cast<int>(k)));
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, node);
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, node);
    d->runWithScene(scene);
    return true;
  }
  void applicationDidEnterBackground() override {
    calls.push_back("background");
    Director::getInstance()->stopAnimation();
  }
  void applicationWillEnterForeground() override {
    calls.push_back("foreground");
    Director::getInstance()->startAnimation();
  }
  void initGLContextAttrs() override {
    calls.push_back("attrs");
    engine::GLContextAttrs attrs;
    attrs.depthBits = 16;
    View::setGLContextAttrs(attrs);
  }

  std::vector<std::string> calls;
  // Starts at a value other than 0, so a check for 0 also proves that the launch callback ran.
  unsigned long framesAtLaunch = 99;
  bool createView = true;
  // Borrowed pointers without a retain. They may be used only while the scene started at launch is
  // alive.
  ProbeScene* scene = nullptr;
  ProbeNode* node = nullptr;
  Vec2 location;
};

// The app is a member, so an application exists in every TEST_F of this fixture. HeadlessPlatform
// is never handed it, yet launch calls its hooks.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { Director::reset(); }
  void TearDown() override {
    Director::reset();
    // Constructing a HeadlessPlatform changes this static default, so it is put back or it would
    // leak into later tests.
    View::setDefaultFrameSize(Size(768, 1024));
  }
  TestApp app;
};

using Calls = std::vector<std::string>;

TEST_F(HeadlessTest, LaunchAsksForAttributesThenLaunchesThenRunsOneFrame) {
  HeadlessPlatform platform(Size(1080, 1920));
  ASSERT_TRUE(platform.launch());
  EXPECT_EQ(app.calls, (Calls{"attrs", "launch"}));
  EXPECT_EQ(app.framesAtLaunch, 0u);
  // Launch itself runs one frame, which later frame counts must include.
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 1u);
  EXPECT_EQ(app.node->updates, 1);
  EXPECT_EQ(View::getGLContextAttrs().depthBits, 16);
  // The game's own view got the platform's frame size.
  View* view = Director::getInstance()->getView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getViewName(), "My Game");
  EXPECT_EQ(view->getFrameSize(), Size(1080, 1920));
  // Fixed height scales by 1920 / 1024 = 1.875, so the visible width is 1080 / 1.875 = 576.
  EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(576, 1024));
  EXPECT_DOUBLE_EQ(platform.time(), 1.0 / 60.0);
}

// Launch succeeds although the callback left no view, and the view it finds afterwards has the
// platform's frame size.
TEST_F(HeadlessTest, LaunchMakesAViewWhenTheGameDidNot) {
  app.createView = false;
  HeadlessPlatform platform(Size(1536, 2048));
  ASSERT_TRUE(platform.launch());
  View* view = Director::getInstance()->getView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getFrameSize(), Size(1536, 2048));
}

TEST_F(HeadlessTest, AnExistingViewTakesThePlatformFrameSize) {
  Director::getInstance()->setView(View::createWithFrameSize("host", Size(10, 10)));
  // The constructor alone resizes the 10 x 10 view. Launch is not called in this test.
  HeadlessPlatform platform(Size(1080, 1920));
  EXPECT_EQ(Director::getInstance()->getView()->getFrameSize(), Size(1080, 1920));
  EXPECT_EQ(View::getDefaultFrameSize(), Size(1080, 1920));
}

// A plain TEST without the fixture, because the fixture's TestApp member would supply an
// application. The assertion guards against one left over from elsewhere.
TEST(HeadlessPlatformTest, LaunchWithoutAnApplicationFails) {
  Director::reset();
  ASSERT_EQ(engine::Application::getInstance(), nullptr);
  HeadlessPlatform platform;
  EXPECT_FALSE(platform.launch());
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u);
  Director::reset();
}

TEST_F(HeadlessTest, WaitStepsWholeFramesAndTheClockStopsInTheBackground) {
  HeadlessPlatform platform;
  ASSERT_TRUE(platform.launch());
  platform.wait(1.0);
  // One frame from launch plus 60 for the full second.
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 61u);
  platform.wait(0.01);  // less than a frame still steps one
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 62u);
  EXPECT_NEAR(platform.time(), 62.0 / 60.0, 1e-12);

  platform.enterBackground();
  // While running, these two calls would add 30 + 120 frames. In the background neither the frame
  // count nor the clock moves.
  platform.stepFrames(30);
  platform.wait(2.0);
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), 62u);
  EXPECT_NEAR(platform.time(), 62.0 / 60.0, 1e-12);
  EXPECT_EQ(app.node->updates, 62);
  platform.enterForeground();
  platform.stepFrames(3);
  // 62 + 3: the time spent in the background is not caught up.
  EXPECT_EQ(app.node->updates, 65);
  EXPECT_EQ(app.calls, (Calls{"attrs", "launch", "background", "foreground"}));
}

TEST_F(HeadlessTest, InputIsQueuedInViewPixelsAndDeliveredByTheNextFrame) {
  HeadlessPlatform platform(Size(1080, 1920));
  ASSERT_TRUE(platform.launch());
  // Drops "attrs" and "launch", so that only input remains in the log.
  app.calls.clear();
  platform.touchDown(Vec2(540, 480));
  platform.touchMove(Vec2(550, 480));
  platform.touchUp(Vec2(550, 480));
  // One call queues both the press and the release, as "down6" and "up6" show.
  platform.key(KeyCode::KEY_BACK);
  EXPECT_TRUE(app.calls.empty());
  platform.stepFrames(1);
  EXPECT_EQ(app.calls, (Calls{"began", "moved", "ended", "down6", "up6"}));
  // The location is that of the touch down: x = 540 / 1.875 = 288. View y runs down from the top
  // and design y runs up, so y = 1024 - 480 / 1.875 = 768.
  EXPECT_FLOAT_EQ(app.location.x, 288);
  EXPECT_FLOAT_EQ(app.location.y, 768);
  app.calls.clear();
  // A tap is a down and an up with no move between them.
  platform.tap(Vec2(1, 1), 3);
  platform.keyPress(KeyCode::KEY_A);
  platform.keyRelease(KeyCode::KEY_A);
  platform.stepFrames(1);
  EXPECT_EQ(app.calls, (Calls{"began", "ended", "down124", "up124"}));
}

}  // namespace
