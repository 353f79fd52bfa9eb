// Keyboard play, switched on by the desktop and web hosts: every key stands for one tap and goes
// through that tap's path, so the screens behave exactly as under the same taps. Off (the phone's
// way) the keys do nothing.
#include "game/app/keyboard_play.h"

#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/input/key_code.h"
#include "game/app/routes.h"
#include "game/menus/hello_world.h"
#include "play_test_support.h"

namespace {

using engine::KeyCode;
using playtest::PlayTest;
using playtest::ScriptedRandom;

class KeyboardPlayTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    game::setKeyboardPlay(true);
  }
  void TearDown() override {
    game::setKeyboardPlay(false);
    PlayTest::TearDown();
  }
  Play_Screen* openCat() { return open(2, &random); }  // answer "CAT"
  void press(KeyCode key) {
    platform->key(key);
    platform->stepFrames(1);
  }
  void type(const std::string& word) {
    for (char c : word) press(engine::keyCodeForLetter(c));
  }
  ScriptedRandom random = ScriptedRandom::fillers("XYZQWERUIOP");
};

TEST_F(KeyboardPlayTest, TypedAnswerPlacesTheTilesATapWouldAndCompletesTheLevel) {
  Play_Screen* p = openCat();
  const int tileC = poolTile('C'), tileA = poolTile('A'), tileT = poolTile('T');
  ASSERT_GE(tileC, 0);
  sound.clear();
  EXPECT_TRUE(game::isTypingLetters());
  type("CA");
  EXPECT_EQ(slotOf(tileC), 0);
  EXPECT_EQ(slotOf(tileA), 1);
  EXPECT_EQ(p->Filled_Count, 2);
  EXPECT_EQ(sound.effectCount("Click_3.mp3"), 2u) << "the tile's own sound, once a key";
  type("T");
  EXPECT_EQ(slotOf(tileT), 2);
  EXPECT_FALSE(p->Input_Open) << "the answer checked as after the third tap";
  EXPECT_FALSE(game::isTypingLetters());
  const int coins = COIN_STORE;
  seconds(1.0);
  EXPECT_EQ(COIN_STORE, coins + 10);
  EXPECT_EQ(p->Next_Btn->getPosition(), engine::Vec2(584, 100));

  // Enter is NEXT on the completion panel: the click, and the fade to the next level.
  sound.clear();
  press(KeyCode::KEY_ENTER);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u);
  EXPECT_TRUE(engine::Director::getInstance()->isTransitionRunning());
  seconds(0.6);
  ASSERT_NE(play(), nullptr);
  EXPECT_NE(play(), p);
  EXPECT_TRUE(play()->Input_Open);
}

TEST_F(KeyboardPlayTest, KeysDoNothingWhereATapWouldDoNothing) {
  Play_Screen* p = openCat();
  sound.clear();
  press(KeyCode::KEY_BACKSPACE);  // no slot filled
  press(KeyCode::KEY_ENTER);      // play input: no NEXT, YES or OK to touch
  press(KeyCode::KEY_N);          // no N in the pool: "XYZQWERUIOP" and the answer
  press(KeyCode::KEY_9);          // no hint button of that number
  EXPECT_EQ(p->Filled_Count, 0);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_TRUE(p->Input_Open);

  // A letter with every tile of it placed: nothing more to place.
  type("C");
  type("C");
  EXPECT_EQ(p->Filled_Count, 1);
  EXPECT_EQ(sound.effectCount("Click_3.mp3"), 1u);
}

TEST_F(KeyboardPlayTest, BackspaceTakesBackTheLetterInTheHighestFilledSlot) {
  Play_Screen* p = openCat();
  const int tileC = poolTile('C'), tileA = poolTile('A');
  type("CA");
  sound.clear();
  press(KeyCode::KEY_BACKSPACE);
  EXPECT_EQ(slotOf(tileA), -1);
  EXPECT_EQ(slotOf(tileC), 0);
  EXPECT_EQ(p->Filled_Count, 1);
  EXPECT_EQ(sound.effectCount("Click_3.mp3"), 1u);
  press(KeyCode::KEY_BACKSPACE);
  EXPECT_EQ(p->Filled_Count, 0);
  // Emptied, the answer types again from its first slot.
  type("CAT");
  ASSERT_FALSE(p->Input_Open);
}

TEST_F(KeyboardPlayTest, HintPopupYesWithEnterAndNoWithN) {
  gametest::FakeHostVm host(playtest::playHostMethods());
  Play_Screen* p = openCat();
  tapNode(p->Coin_Frame);
  seconds(1.0);
  ASSERT_FALSE(p->Input_Open);
  EXPECT_FALSE(game::isTypingLetters()) << "a pop-up is open: M is the host's";
  press(KeyCode::KEY_N);
  seconds(1.0);
  EXPECT_TRUE(p->Input_Open) << "NO closed the pop-up";
  EXPECT_TRUE(host.calls().empty());

  tapNode(p->Coin_Frame);
  seconds(1.0);
  sound.clear();
  press(KeyCode::KEY_SPACE);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u);
  EXPECT_TRUE(p->isScheduled("YES_METHOD"));
  seconds(1.0);
  EXPECT_EQ(host.calls(), std::vector<std::string>{"showChartBoostRewardVideo"});
}

TEST_F(KeyboardPlayTest, InfoPopupOkWithEnter) {
  COIN_STORE = 25;
  Play_Screen* p = openCat();
  tapNode(p->Name_Hint_Btn);  // the reveal costs more than 25
  seconds(1.0);
  ASSERT_FALSE(p->Input_Open);
  press(KeyCode::KEY_ENTER);
  seconds(1.0);
  EXPECT_TRUE(p->Input_Open);
  EXPECT_EQ(COIN_STORE, 25);
}

TEST_F(KeyboardPlayTest, TitleEnterPressedEarlyWaitsForThePlayButtonThenCategoryDigitsOpenPacks) {
  launchOnce();
  press(KeyCode::KEY_ENTER);  // the button is still below the screen
  press(KeyCode::KEY_SPACE);  // pressed again, not knowing why nothing happened
  platform->wait(0.6);
  EXPECT_EQ(screenClass(), "HelloWorld");
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 0u);
  // The button rises from 1.0 s (dipping first) and reaches the screen's edge at about 1.3 s:
  // the held key presses it then, once.
  int frames = 36;
  while (sound.effectCount("Click_1.mp3") == 0 && frames < 90) {
    platform->stepFrames(1);
    ++frames;
  }
  EXPECT_GT(frames, 72);
  EXPECT_LT(frames, 84) << "pressed on the first frame the button is on screen";
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 1u);
  EXPECT_TRUE(engine::Director::getInstance()->isTransitionRunning());
  platform->wait(0.6);
  ASSERT_EQ(screenClass(), "Level_Screen");
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 1u);
  EXPECT_FALSE(game::isTypingLetters());

  sound.clear();
  press(KeyCode::KEY_9);  // no ninth pack
  press(KeyCode::KEY_3);
  EXPECT_EQ(sound.effectCount("magic_effect.mp3"), 1u);
  platform->wait(1.2);
  EXPECT_EQ(screenClass(), "Play_Scene_3");
}

// A key standing for a pop-up's button, pressed while the pop-up opens, acts on the first frame
// it takes taps; a tap at that moment would have done nothing, and still does.
TEST_F(KeyboardPlayTest, PopupKeysPressedWhileItOpensActOnceItIsOpen) {
  struct Case {
    const char* what;
    int coins;  // 25: the reveal opens the info pop-up
    bool infoPopup;
    KeyCode key;
    const char* host;  // the host call the key leads to, if any
  } cases[] = {
      {"hint pop-up, Enter is YES", 1000, false, KeyCode::KEY_ENTER, "showChartBoostRewardVideo"},
      {"hint pop-up, N is NO", 1000, false, KeyCode::KEY_N, nullptr},
      {"info pop-up, Space is OK", 25, true, KeyCode::KEY_SPACE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gametest::FakeHostVm host(playtest::playHostMethods());
    COIN_STORE = c.coins;
    Play_Screen* p = openCat();
    tapNode(c.infoPopup ? p->Name_Hint_Btn : p->Coin_Frame);
    seconds(0.4);
    sound.clear();
    press(c.key);
    press(c.key);
    seconds(0.5);
    EXPECT_EQ(sound.effectCount("Click_2.mp3"), 0u) << "still opening";
    EXPECT_TRUE(p->Input_Open);
    seconds(0.2);
    EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u) << "the button's click, once";
    seconds(2.0);
    EXPECT_TRUE(p->Input_Open) << "the pop-up closed again";
    EXPECT_EQ(host.calls(), c.host ? std::vector<std::string>{c.host} : std::vector<std::string>{});
    EXPECT_EQ(COIN_STORE, c.coins);
  }
}

TEST_F(KeyboardPlayTest, KeysThatStandForNoButtonOnTheWayAreDroppedAsBefore) {
  // N while the info pop-up opens: it has no NO.
  COIN_STORE = 25;
  Play_Screen* p = openCat();
  tapNode(p->Name_Hint_Btn);
  seconds(0.4);
  press(KeyCode::KEY_N);
  type("C");
  seconds(0.8);
  ASSERT_FALSE(p->Input_Open) << "the info pop-up is open";
  sound.clear();
  seconds(0.5);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_EQ(p->Filled_Count, 0);
  // Enter while it closes: nothing to come.
  press(KeyCode::KEY_ENTER);
  seconds(0.3);
  press(KeyCode::KEY_ENTER);
  seconds(1.0);
  EXPECT_TRUE(p->Input_Open);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u) << "only OK, the first Enter";
}

TEST_F(KeyboardPlayTest, EnterRightAfterTheAnswerIsNextOnceThePanelIsUpUnlessTheScreenIsLeft) {
  Play_Screen* p = openCat();
  type("CAT");
  press(KeyCode::KEY_ENTER);
  seconds(0.5);
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());
  seconds(0.6);
  EXPECT_TRUE(engine::Director::getInstance()->isTransitionRunning()) << "NEXT, as the panel came";
  seconds(0.6);
  ASSERT_NE(play(), p);

  // Held, then the screen is left by the back key: the new screen never sees the key.
  spell(play()->Name_Text);
  ASSERT_FALSE(play()->Input_Open);
  press(KeyCode::KEY_ENTER);
  platform->key(KeyCode::KEY_BACK);
  platform->stepFrames(1);
  seconds(1.5);
  EXPECT_EQ(screenClass(), "Level_Screen");
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());
}

TEST_F(KeyboardPlayTest, SwitchedOffTheKeysAreIgnoredAsOnThePhone) {
  game::setKeyboardPlay(false);
  Play_Screen* p = openCat();
  sound.clear();
  type("CAT");
  press(KeyCode::KEY_BACKSPACE);
  EXPECT_EQ(p->Filled_Count, 0);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_FALSE(game::isTypingLetters());
}

}  // namespace
