// Pop-ups and coins: the info pop-up for an unaffordable hint, the hint pop-up behind the coin
// counter with its rewarded video, the bounce-eased opening and closing during which no input
// arrives, the single pending purchase, and rewarded coins credited by the per-frame routine.
#include <jni.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/easing.h"
#include "engine/input/key_code.h"
#include "play_test_support.h"

extern "C" JNIEXPORT void JNICALL Java_org_gamehost_cpp_AppActivity_coinReward(JNIEnv*, jobject);

namespace {

using gametest::FakeHostVm;
using playtest::PlayTest;
using playtest::ScriptedRandom;

class PlayPopupTest : public PlayTest {
 protected:
  Play_Screen* openCat(int category = 2) {
    p = open(category, &random);
    return p;
  }
  void expectOpened(const engine::Node* node, engine::Vec2 at) {
    EXPECT_EQ(node->getPosition(), at);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.0f);
  }
  void expectClosed(const engine::Node* node) {
    EXPECT_EQ(node->getPosition(), engine::Vec2(384, 512));
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.0f);
  }
  ScriptedRandom random = ScriptedRandom::fillers("XYZQWERUIOP");  // answer "CAT"
  Play_Screen* p = nullptr;
};

TEST_F(PlayPopupTest, TwentyFiveCoinsOpenTheInfoPopupForTheRevealAndBuyTheRemoval) {
  COIN_STORE = 25;
  openCat();
  sound.clear();
  tapNode(p->Name_Hint_Btn);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u);
  EXPECT_TRUE(p->Name_Hint_Ready);
  EXPECT_FALSE(p->isScheduled("GET_HINT"));
  EXPECT_TRUE(p->isScheduled("Release_Popup"));
  seconds(1.0);
  EXPECT_FALSE(p->Input_Open);
  expectOpened(p->Info_Popup, {384, 512});
  expectOpened(p->Popup_Ok_Btn, {384, 400});

  tapNode(p->Popup_Ok_Btn);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 2u);
  seconds(1.0);
  EXPECT_TRUE(p->Input_Open);
  expectClosed(p->Info_Popup);
  expectClosed(p->Popup_Ok_Btn);

  // Back in play input: tiles work, the reveal can be tried again.
  tapTile(0);
  EXPECT_EQ(p->Letter_State[0], 1);
  tapNode(p->Name_Hint_Btn);
  seconds(1.0);
  EXPECT_FALSE(p->Input_Open);
  tapNode(p->Popup_Ok_Btn);
  seconds(1.0);
  ASSERT_TRUE(p->Input_Open);

  tapNode(p->Remove_Char_Btn);
  seconds(0.5);
  EXPECT_EQ(COIN_STORE, 5);
  EXPECT_EQ(storedOnDisk(COIN_STORE_KEY), 5);
  EXPECT_EQ(p->Coin_Label->getString(), "5");
  EXPECT_EQ(p->Remove_Char_Btn->getOpacity(), 100);
  EXPECT_FALSE(p->Can_Remove_Char);
}

TEST_F(PlayPopupTest, ExactlyThirtyCoinsBuyTheRevealAndLeaveZero) {
  COIN_STORE = 30;
  openCat();
  tapNode(p->Name_Hint_Btn);
  seconds(0.5);
  EXPECT_EQ(COIN_STORE, 0);
  EXPECT_FALSE(p->Input_Open);
  EXPECT_FALSE(p->Can_Remove_Char);
  EXPECT_EQ(p->Name_Hint_Btn->getOpacity(), 255);
}

// Opening eases out with a bounce, closing in; scale and slide share the eased progress.
TEST_F(PlayPopupTest, PopupsBounceOpenAndClosed) {
  COIN_STORE = 0;
  openCat();
  tapNode(p->Remove_Char_Btn);
  std::vector<float> opening;
  for (int frame = 0; frame < 59; ++frame) {
    float s = p->Popup_Ok_Btn->getScaleX();
    opening.push_back(s);
    EXPECT_NEAR(p->Popup_Ok_Btn->getPositionY(), 512 - 112 * s, 1e-3) << frame;
    EXPECT_FLOAT_EQ(p->Info_Popup->getScaleX(), s);
    EXPECT_EQ(p->Info_Popup->getPosition(), engine::Vec2(384, 512));
    platform->stepFrames(1);
  }
  EXPECT_NEAR(opening[29], engine::easing::bounceOut(30.0f / 60), 0.03f);
  EXPECT_GT(opening[29], 0.7f);  // a plain scale would be half-way
  platform->stepFrames(1);
  ASSERT_FALSE(p->Input_Open);

  tapNode(p->Popup_Ok_Btn);
  std::vector<float> closing;
  for (int frame = 0; frame < 59; ++frame) {
    float s = p->Popup_Ok_Btn->getScaleX();
    closing.push_back(s);
    EXPECT_NEAR(p->Popup_Ok_Btn->getPositionY(), 512 - 112 * s, 1e-3) << frame;
    platform->stepFrames(1);
  }
  EXPECT_NEAR(closing[29], 1.0f - engine::easing::bounceIn(30.0f / 60), 0.03f);
  EXPECT_NEAR(closing[10], 1.0f - engine::easing::bounceIn(11.0f / 60), 0.03f);
  platform->stepFrames(1);
  EXPECT_TRUE(p->Input_Open);
  expectClosed(p->Popup_Ok_Btn);
}

// A closed pop-up shrinks to nothing at the centre; a tap on exactly that point must not reach its
// OK button, which would hand play input back to a solved level.
TEST_F(PlayPopupTest, AClosedPopupCannotBeHitAtTheCentre) {
  COIN_STORE = 0;
  openCat();
  tapNode(p->Remove_Char_Btn);
  seconds(1.0);
  tapNode(p->Popup_Ok_Btn);
  seconds(1.0);
  ASSERT_TRUE(p->Input_Open);
  expectClosed(p->Popup_Ok_Btn);

  solve();
  ASSERT_FALSE(p->Input_Open);
  sound.clear();
  tapAt(engine::Vec2(384, 512));
  EXPECT_FALSE(p->isScheduled("Release_Popup"));
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 0u);
  seconds(1.5);
  EXPECT_FALSE(p->Input_Open);
}

TEST_F(PlayPopupTest, InputIsIgnoredWhileAPopupOpensOrCloses) {
  COIN_STORE = 10;
  openCat();
  tapNode(p->Name_Hint_Btn);
  seconds(0.9);
  sound.clear();
  tapAt(engine::Vec2(384, 400));  // where OK is about to land
  tapNode(p->Name_Hint_Btn);
  platform->key(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_TRUE(p->Input_Open);
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());
  seconds(0.1);
  ASSERT_FALSE(p->Input_Open);

  tapNode(p->Popup_Ok_Btn);
  seconds(0.5);
  sound.clear();
  tapNode(p->Popup_Ok_Btn);
  tapAt(p->Letter_Home[1]->getPosition());
  platform->key(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_EQ(p->Letter_State[1], 0);
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());
  seconds(0.5);
  EXPECT_TRUE(p->Input_Open);
  EXPECT_EQ(screenClass(), "Play_Scene_2");
}

TEST_F(PlayPopupTest, SecondHintTapWithinHalfASecondReplacesTheFirst) {
  openCat();
  tapNode(p->Name_Hint_Btn);
  tapNode(p->Remove_Char_Btn);
  EXPECT_EQ(p->Hint_Choice, 1);
  platform->stepFrames(27);  // 29 frames since the first tap
  EXPECT_EQ(COIN_STORE, 1000);
  platform->stepFrames(1);  // 0.5 s after the first tap: one purchase, the removal
  EXPECT_EQ(COIN_STORE, 980);
  EXPECT_EQ(p->Chars_Removed, 1);
  EXPECT_TRUE(p->Input_Open);
  seconds(1.0);
  EXPECT_EQ(COIN_STORE, 980);
  // The reveal's ready flag stayed cleared: it cannot be bought in this level.
  EXPECT_FALSE(p->Name_Hint_Ready);
  sound.clear();
  tapNode(p->Name_Hint_Btn);
  seconds(0.6);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_EQ(COIN_STORE, 980);
}

TEST_F(PlayPopupTest, CoinCounterOffersTheHintPopup) {
  FakeHostVm host(playtest::playHostMethods());
  openCat();
  sound.clear();
  tapNode(p->Coin_Frame);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u);
  seconds(1.0);
  EXPECT_FALSE(p->Input_Open);
  expectOpened(p->Hint_Popup, {384, 512});
  expectOpened(p->Popup_Yes_Btn, {264, 400});
  expectOpened(p->Popup_No_Btn, {504, 400});

  tapNode(p->Popup_No_Btn);
  seconds(2.0);
  EXPECT_TRUE(p->Input_Open);
  expectClosed(p->Hint_Popup);
  expectClosed(p->Popup_Yes_Btn);
  EXPECT_TRUE(host.calls().empty());
}

class PlayRewardVideoTest : public PlayPopupTest, public ::testing::WithParamInterface<int> {};

// Yes closes the pop-up and, a second later, asks the host for the rewarded video: every pack.
TEST_P(PlayRewardVideoTest, YesStartsTheRewardedVideo) {
  FakeHostVm host(playtest::playHostMethods());
  openCat(GetParam());
  tapNode(p->Coin_Frame);
  seconds(1.0);
  tapNode(p->Popup_Yes_Btn);
  EXPECT_TRUE(p->isScheduled("YES_METHOD"));
  platform->stepFrames(58);
  EXPECT_TRUE(host.calls().empty());
  platform->stepFrames(1);
  EXPECT_EQ(host.calls(), std::vector<std::string>{"showChartBoostRewardVideo"});
  EXPECT_TRUE(p->Input_Open);
  expectClosed(p->Popup_No_Btn);

  Play_Scene_1::reward.store(true);  // the host grants the reward
  const int coins = COIN_STORE;
  platform->stepFrames(1);
  EXPECT_EQ(COIN_STORE, coins + 100);
}

INSTANTIATE_TEST_SUITE_P(Packs, PlayRewardVideoTest, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(PlayPopupTest, CoinCounterWaitsWhileAHintPurchaseIsPending) {
  openCat();
  tapNode(p->Name_Hint_Btn);
  sound.clear();
  tapNode(p->Coin_Frame);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_FALSE(p->isScheduled("Release_Popup"));
  seconds(0.5);
  EXPECT_FALSE(p->Input_Open);  // the reveal solved the level
  seconds(2.0);
  EXPECT_FALSE(p->Input_Open);
  EXPECT_EQ(p->Next_Btn->getPosition(), engine::Vec2(584, 100));
}

TEST_F(PlayPopupTest, RewardWhileAPopupIsOpenIsCreditedNextFrame) {
  COIN_STORE = 10;
  openCat();
  tapNode(p->Name_Hint_Btn);
  seconds(0.3);
  Play_Scene_1::reward.store(true);
  platform->stepFrames(1);
  EXPECT_EQ(COIN_STORE, 110);
  EXPECT_FALSE(Play_Scene_1::reward.load());
  EXPECT_EQ(storedOnDisk(COIN_STORE_KEY), 110);
  EXPECT_EQ(p->Coin_Label->getString(), "110");
  EXPECT_FALSE(p->Can_Name_Hint);  // only a purchase recomputes affordability
}

TEST_F(PlayPopupTest, TwoRewardsInOneFrameGiveOneHundred) {
  openCat();
  Play_Scene_1::reward.store(true);
  Play_Scene_1::reward.store(true);
  platform->stepFrames(1);
  platform->stepFrames(1);
  EXPECT_EQ(COIN_STORE, 1100);
}

TEST_F(PlayPopupTest, RewardRaisedOnTheTitleScreenIsCreditedOnceByTheFirstPlayScreen) {
  launchOnce();
  Play_Scene_1::reward.store(true);
  seconds(0.5);
  EXPECT_EQ(COIN_STORE, 1000);
  EXPECT_TRUE(Play_Scene_1::reward.load());
  openCat(5);
  EXPECT_EQ(COIN_STORE, 1100);
  seconds(0.5);
  EXPECT_EQ(COIN_STORE, 1100);
  EXPECT_EQ(storedOnDisk(COIN_STORE_KEY), 1100);
}

TEST_F(PlayPopupTest, EveryFrameStoresAndShowsTheBalance) {
  openCat();
  COIN_STORE = 777;
  platform->stepFrames(1);
  EXPECT_EQ(storedOnDisk(COIN_STORE_KEY), 777);
  EXPECT_EQ(p->Coin_Label->getString(), "777");
}

// The host calls the reward callback from its own thread, 10 000 times, while frames run: each
// frame that consumed a raised flag credits exactly 100 (calls that land while the flag is still
// up merge into one). Also run under ThreadSanitizer (tools/test), which must see no race.
TEST_F(PlayPopupTest, RewardsFromANativeThreadWhileFramesRunCreditOneHundredPerConsumedFlag) {
  openCat();
  const int start = COIN_STORE;
  std::atomic<bool> done{false};
  std::thread host([&done] {
    for (int i = 0; i < 10000; ++i) {
      Java_org_gamehost_cpp_AppActivity_coinReward(nullptr, nullptr);
      if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    done = true;
  });
  int credited = 0, frames = 0;
  bool onlyHundreds = true;
  while (!done.load() || Play_Scene_1::reward.load()) {
    const int before = COIN_STORE;
    platform->stepFrames(1);
    ++frames;
    const int delta = COIN_STORE - before;
    if (delta == 100) ++credited;
    if (delta != 0 && delta != 100) onlyHundreds = false;
  }
  host.join();
  EXPECT_TRUE(onlyHundreds);
  EXPECT_GT(credited, 1);
  EXPECT_LE(credited, frames);
  EXPECT_EQ(COIN_STORE, start + 100 * credited);
  EXPECT_EQ(storedOnDisk(COIN_STORE_KEY), COIN_STORE);
}

}  // namespace
