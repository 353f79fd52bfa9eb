// What the hosts that are ours add to the play screen, switched on as the desktop window and the
// page do: a wrong answer shakes the drawn row while taps still go by the boxes' places, the coin
// counter pulses from YES until the rewarded coins arrive, every screen announces what it shows
// and what changes on it, and says where a tap would act (the pointer's hand). Off (the phone)
// none of the first three happens.
#include "game/app/host_feedback.h"

#include <string>
#include <vector>

#include "engine/core/announce.h"
#include "engine/director/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/key_code.h"
#include "game/app/keyboard_play.h"
#include "game/menus/hello_world.h"
#include "game/play/play_scenes.h"
#include "play_test_support.h"

namespace {

using engine::KeyCode;
using playtest::PlayTest;
using playtest::ScriptedRandom;

class HostFeedbackTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    game::setHostFeedback(true);
    game::setKeyboardPlay(true);
    engine::setAnnounceSink(&said);
  }
  void TearDown() override {
    engine::setAnnounceSink(nullptr);
    game::setKeyboardPlay(false);
    game::setHostFeedback(false);
    PlayTest::TearDown();
  }
  Play_Screen* openCat() { return open(2, &random); }  // answer "CAT"
  void press(KeyCode key) {
    platform->key(key);
    platform->stepFrames(1);
  }
  float largestRowOffset(Play_Screen* p) const {
    float most = 0;
    for (int s = 0; s < p->Name_Length; ++s) {
      most = std::max(most, std::abs(p->Answer_Box[s]->getDrawOffset().x));
    }
    return most;
  }
  engine::RecordingAnnounceSink said;
  ScriptedRandom random = ScriptedRandom::fillers("XYZQWERUIOP");
};

TEST_F(HostFeedbackTest, AWrongAnswerShakesWhatIsDrawnNotWhereTapsGo) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "feedback on" : "off, as on the phone");
    game::setHostFeedback(on);
    Play_Screen* p = openCat();
    std::vector<engine::Vec2> boxes;
    for (int s = 0; s < p->Name_Length; ++s) boxes.push_back(p->Answer_Box[s]->getPosition());
    spell("CTA");
    float most = 0;
    for (int f = 0; f < 12; ++f) {
      platform->stepFrames(1);
      most = std::max(most, largestRowOffset(p));
      for (int i = 0; i < Play_Screen::kTiles; ++i) {
        const float tile = p->Letter_Tile[i]->getDrawOffset().x;
        EXPECT_EQ(tile, p->Letter_State[i] == Play_Screen::kPlaced
                            ? p->Answer_Box[0]->getDrawOffset().x
                            : 0.0f);
      }
    }
    EXPECT_EQ(most > 5.0f, on) << "the row swings by " << most;
    for (int s = 0; s < p->Name_Length; ++s) EXPECT_EQ(p->Answer_Box[s]->getPosition(), boxes[s]);
    // Mid-shake, Backspace's tap on the last slot's tile takes it back, as it would at rest.
    platform->wait(0.1);
    press(KeyCode::KEY_BACKSPACE);
    EXPECT_EQ(p->Filled_Count, 2);
    EXPECT_EQ(p->Letter_Tile[poolTile('A')]->getDrawOffset(), engine::Vec2());
    platform->wait(0.5);
    EXPECT_EQ(largestRowOffset(p), 0.0f) << "at rest again";
    for (int i = 0; i < Play_Screen::kTiles; ++i) {
      EXPECT_EQ(p->Letter_Label[i]->getDrawOffset(), engine::Vec2());
    }
  }
}

TEST_F(HostFeedbackTest, TheCoinCounterPulsesFromYesUntilTheRewardedCoinsArrive) {
  gametest::FakeHostVm host(playtest::playHostMethods());
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "feedback on" : "off, as on the phone");
    game::setHostFeedback(on);
    Play_Screen* p = openCat();
    tapNode(p->Coin_Frame);
    seconds(1.0);
    tapNode(p->Popup_Yes_Btn);
    float largest = 0;
    for (int f = 0; f < 70; ++f) {
      platform->stepFrames(1);
      largest = std::max(largest, p->Coin_Label->getScaleX() / p->Scale_X);
    }
    EXPECT_EQ(largest > 1.1f, on) << "grows to " << largest;
    const int coins = COIN_STORE;
    Play_Scene_1::reward = true;
    platform->stepFrames(1);
    EXPECT_EQ(COIN_STORE, coins + 100);
    platform->stepFrames(5);
    EXPECT_EQ(p->Coin_Label->getScaleX(), p->Scale_X) << "still once the coins are in";
    EXPECT_EQ(p->Coin_Label->getScaleY(), p->Scale_Y);
  }
}

TEST_F(HostFeedbackTest, ThePulseGivesUpWhenNoRewardComes) {
  Play_Screen* p = openCat();
  tapNode(p->Coin_Frame);
  seconds(1.0);
  tapNode(p->Popup_Yes_Btn);
  seconds(6.0);
  EXPECT_EQ(p->Coin_Label->getScaleX(), p->Scale_X);
}

TEST_F(HostFeedbackTest, ScreensAnnounceWhatTheyShowAndWhatChanges) {
  gametest::FakeHostVm host(playtest::playHostMethods());
  launchOnce();
  ASSERT_FALSE(said.texts().empty());
  EXPECT_EQ(said.texts().front(), "picname: Name the Picture! PLAY: Enter.");
  said.clear();
  COIN_STORE = 1000;
  Play_Screen* p = openCat();
  platform->stepFrames(1);  // told once the screen is shown
  ASSERT_EQ(said.texts().size(), 1u);
  const std::string level = said.texts()[0];
  EXPECT_EQ(level.rfind("Fruit, level 1 of ", 0), 0u) << level;
  EXPECT_NE(level.find(", 3 letters. Tiles: "), std::string::npos) << level;
  std::string tiles;
  for (int i = 0; i < Play_Screen::kTiles; ++i) {
    tiles += std::string(i ? ", " : "") + static_cast<char>(p->Pool_Letters[i]);
  }
  EXPECT_NE(level.find("Tiles: " + tiles + ". 1000 coins."), std::string::npos) << level;

  struct Step {
    const char* what;
    std::vector<KeyCode> keys;
    double wait;
    std::vector<std::string> expected;
  } steps[] = {
      {"a letter placed", {KeyCode::KEY_C}, 0, {"C placed"}},
      {"taken back", {KeyCode::KEY_BACKSPACE}, 0, {"C taken back"}},
      {"a wrong full answer",
       {KeyCode::KEY_C, KeyCode::KEY_T, KeyCode::KEY_A},
       0,
       {"C placed", "T placed", "A placed", "Not right yet"}},
      {"emptied",
       {KeyCode::KEY_BACKSPACE, KeyCode::KEY_BACKSPACE, KeyCode::KEY_BACKSPACE},
       0,
       {"A taken back", "T taken back", "C taken back"}},
      {"the hint pop-up by its key",
       {KeyCode::KEY_3},
       1.0,
       {"Need more coins? Watch a video for 100 coins? YES: Enter. NO: N."}},
      {"NO", {KeyCode::KEY_N}, 1.0, {}},
      {"the wrong letters removed by key 1",
       {KeyCode::KEY_1},
       0.6,
       {"Wrong letters removed. Minus 20 coins, 980 coins"}},
      {"the name shown by key 2",
       {KeyCode::KEY_2},
       1.6,
       {"The name is shown. Minus 30 coins, 950 coins", "C placed", "A placed", "T placed",
        "Right: CAT. Plus 10 coins, 960 coins. NEXT: Enter."}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    said.clear();
    for (KeyCode key : step.keys) press(key);
    seconds(step.wait);
    EXPECT_EQ(said.texts(), step.expected);
  }

  // Coins granted by the video, on the next level.
  press(KeyCode::KEY_ENTER);
  seconds(0.6);
  said.clear();
  Play_Scene_1::reward = true;
  platform->stepFrames(1);
  EXPECT_EQ(said.texts(), std::vector<std::string>{"Plus 100 coins, 1060 coins"});
}

TEST_F(HostFeedbackTest, TheCategoryScreenAnnouncesEachCardAsItShowsIt) {
  launchOnce();
  CURRENT_STEP_2 = 3;
  said.clear();
  platform->wait(1.6);
  press(KeyCode::KEY_ENTER);
  platform->wait(0.4);
  EXPECT_TRUE(said.texts().empty()) << "not while the fade brings the screen in: keys wait for it";
  platform->wait(0.2);
  ASSERT_EQ(said.texts().size(), 1u);
  const std::string packs = said.texts()[0];
  EXPECT_EQ(packs.rfind("PACKS, " + std::to_string(COIN_STORE) + " coins. Animal, ", 0), 0u)
      << packs;
  EXPECT_NE(packs.find(" Fruit, 2 of " + std::to_string(MAX_2) + ", key 2."), std::string::npos)
      << packs;
}

}  // namespace

namespace {

// The hand shows where a tap would act: PLAY once it has risen; on a play screen a tile, the back
// and hint buttons and the coin counter, not the picture; while a pop-up opens nothing; once it
// is open its buttons and not the tiles beneath.
TEST_F(HostFeedbackTest, ATapActsWhereTheHandShows) {
  launchOnce();
  engine::EventDispatcher* input = engine::Director::getInstance()->getEventDispatcher();
  auto handOver = [&](const engine::Node* node) {
    return input->takesTapAt(toView(worldCentre(node)));
  };
  auto* title = static_cast<HelloWorld*>(screen());
  EXPECT_FALSE(handOver(title->Title_Sprite));
  platform->wait(1.6);
  EXPECT_TRUE(handOver(title->Play_Btn));
  EXPECT_FALSE(handOver(title->Title2_Sprite));

  Play_Screen* p = openCat();
  EXPECT_TRUE(handOver(p->Letter_Tile[0]));
  EXPECT_TRUE(handOver(p->Back_Btn));
  EXPECT_TRUE(handOver(p->Name_Hint_Btn));
  EXPECT_TRUE(handOver(p->Coin_Frame));
  EXPECT_FALSE(handOver(p->Picture));
  tapNode(p->Coin_Frame);
  seconds(0.5);
  EXPECT_FALSE(handOver(p->Popup_Yes_Btn)) << "still opening";
  seconds(0.6);
  EXPECT_TRUE(handOver(p->Popup_Yes_Btn));
  EXPECT_TRUE(handOver(p->Popup_No_Btn));
  EXPECT_FALSE(handOver(p->Letter_Tile[7]));
}

}  // namespace
