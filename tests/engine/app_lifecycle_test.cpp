// The launch / background / foreground sequence every platform runs: hook order, what waits for
// the launch, the views it makes and the frame it takes from the application's design size.
#include "engine/director/app_lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/view.h"

namespace {

using engine::AppLifecycle;
using engine::Director;
using engine::Size;
using engine::View;
using Calls = std::vector<std::string>;

// Records its hooks; at its launch it notes the view the platform made, if any.
class RecordingApp : public engine::Application {
 public:
  engine::AppConfig getConfig() const override {
    return {"product", "prefs.txt", Size(600, 800), {}};
  }
  bool applicationDidFinishLaunching() override {
    calls.push_back("launch");
    View* view = Director::getInstance()->getView();
    viewAtLaunch = view != nullptr ? view->getViewName() : "none";
    return true;
  }
  void applicationDidEnterBackground() override { calls.push_back("background"); }
  void applicationWillEnterForeground() override { calls.push_back("foreground"); }
  void initGLContextAttrs() override { calls.push_back("attrs"); }
  Calls calls;
  std::string viewAtLaunch;
};

class AppLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { Director::reset(); }
  void TearDown() override {
    Director::reset();
    View::setDefaultFrameSize(Size(768, 1024));
  }
};

TEST_F(AppLifecycleTest, HooksRunInOrderAndChangesWaitForTheLaunch) {
  RecordingApp app;
  AppLifecycle lifecycle("test");
  ASSERT_TRUE(lifecycle.prepare());
  lifecycle.enterBackground();  // nothing has launched: dropped
  lifecycle.enterForeground();
  EXPECT_EQ(app.calls, (Calls{"attrs"}));

  ASSERT_TRUE(lifecycle.launch(Size(), AppLifecycle::ViewMaker::Game));
  EXPECT_TRUE(lifecycle.launch(Size(), AppLifecycle::ViewMaker::Game));  // once only
  // A 0 x 0 frame is the design size; the game made no view, so one named after the product is.
  EXPECT_EQ(View::getDefaultFrameSize(), Size(600, 800));
  View* view = Director::getInstance()->getView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getViewName(), "product");
  EXPECT_EQ(view->getFrameSize(), Size(600, 800));

  // Every change reaches the application; filtering repeats is the platform's business.
  lifecycle.enterBackground();
  lifecycle.enterBackground();
  lifecycle.enterForeground();
  EXPECT_EQ(app.calls, (Calls{"attrs", "launch", "background", "background", "foreground"}));
}

TEST_F(AppLifecycleTest, APlatformViewExistsBeforeTheLaunchHook) {
  RecordingApp app;
  AppLifecycle lifecycle("test");
  ASSERT_TRUE(lifecycle.launch(Size(1080, 1920), AppLifecycle::ViewMaker::Platform));
  EXPECT_EQ(app.viewAtLaunch, "product");
  EXPECT_EQ(Director::getInstance()->getView()->getFrameSize(), Size(1080, 1920));
  EXPECT_EQ(View::getDefaultFrameSize(), Size(1080, 1920));
}

TEST_F(AppLifecycleTest, WithoutAnApplicationNothingLaunchesAndOneLineSaysSo) {
  engine::RecordingLogSink log;
  engine::setLogSink(&log);
  AppLifecycle lifecycle("test");
  EXPECT_FALSE(lifecycle.launch(Size(100, 100), AppLifecycle::ViewMaker::Game));
  EXPECT_FALSE(lifecycle.isLaunched());
  EXPECT_EQ(Director::getInstance()->getView(), nullptr);
  engine::setLogSink(nullptr);
  EXPECT_EQ(log.count("test: no application object registered; nothing to launch"), 1u);
}

}  // namespace
