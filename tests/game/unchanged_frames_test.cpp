// Frames that would show what is already shown, on the headless host with the renderer leaving
// them out (as the window app and the page ask): a static screen presents no frame while its
// logic keeps running, and any change presents the very next frame.
#include <string>

#include "engine/render/renderer.h"
#include "play_test_support.h"

namespace {

using playtest::PlayTest;
using playtest::ScriptedRandom;

class UnchangedFramesTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    renderer.setSkipUnchangedFrames(true);
    writeList(2, {"CAT"});
    launchOnce();
    engine::Director::getInstance()->setRenderer(&renderer);
  }
  void TearDown() override {
    engine::Director::getInstance()->setRenderer(nullptr);
    PlayTest::TearDown();
  }
  // Frames presented while n more frames run.
  unsigned long presentedOver(int n) {
    const unsigned long before = renderer.presentedFrames();
    platform->stepFrames(n);
    return renderer.presentedFrames() - before;
  }
  engine::CountingRenderer renderer;
  ScriptedRandom random = ScriptedRandom::fillers("XYZQWERUIOP");
};

TEST_F(UnchangedFramesTest, AStaticPlayScreenPresentsNothingAndATapPresentsAtOnce) {
  Play_Screen* p = open(2, &random);
  ASSERT_NE(p, nullptr);
  seconds(2.0);
  const unsigned long frames = engine::Director::getInstance()->getTotalFrames();
  EXPECT_EQ(presentedOver(120), 0u);
  // The logic ran every frame all the same.
  EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames + 120);
  EXPECT_FALSE(renderer.lastFramePresented());

  const int c = poolTile('C');
  ASSERT_GE(c, 0);
  tapTile(c);  // steps the one frame that delivers the tap
  EXPECT_EQ(slotOf(c), 0);
  EXPECT_TRUE(renderer.lastFramePresented());
  EXPECT_GT(renderer.lastFrameStats().drawCalls, 0u);
  seconds(2.0);
  EXPECT_EQ(presentedOver(60), 0u);

  // A repaint the host asks for (an expose, a screenshot) presents the next frame only.
  renderer.requestRepaint();
  EXPECT_EQ(presentedOver(1), 1u);
  EXPECT_EQ(presentedOver(30), 0u);
}

TEST_F(UnchangedFramesTest, AnOpenPopupSettlesAndItsClosingPresents) {
  COIN_STORE = 25;
  Play_Screen* p = open(2, &random);
  ASSERT_NE(p, nullptr);
  tapNode(p->Name_Hint_Btn);  // not enough coins: the info pop-up opens
  EXPECT_TRUE(renderer.lastFramePresented());
  EXPECT_GT(presentedOver(10), 5u);  // it grows in over the next frames
  seconds(1.0);
  ASSERT_FALSE(p->Input_Open);
  EXPECT_EQ(presentedOver(60), 0u);
  tapNode(p->Popup_Ok_Btn);
  EXPECT_TRUE(renderer.lastFramePresented());
}

TEST_F(UnchangedFramesTest, TheCategoryScreensBubblesPresentEveryFrame) {
  engine::Director::getInstance()->replaceScene(game::createScreen(game::Screen::Packs, 0), 0);
  seconds(2.0);
  ASSERT_EQ(screenClass(), "Level_Screen");
  EXPECT_EQ(presentedOver(60), 60u);
}

}  // namespace
