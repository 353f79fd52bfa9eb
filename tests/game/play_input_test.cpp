// Play screen input: tiles into the first empty slot and back, the answer check (wrong: red and
// one error sound per wrong slot; right: green, effect, input closed, completion scheduled), the
// back button and back key, and taps that hit nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/event.h"
#include "engine/input/touch.h"
#include "play_test_support.h"

namespace {

using playtest::PlayTest;
using playtest::ScriptedRandom;

const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kRed(255, 0, 0);
const engine::Color3B kGreen(0, 255, 0);

// "CAT" with fillers that share no letter with it, pool in order: tiles 0 C, 1 A, 2 T, 3 X,
// 4 Y, 5 Z, 6 Q, 7 W, ...
class PlayInputTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    p = open(1, &random);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Name_Text, "CAT");
  }
  void expectPlaced(int tile, int slot) {
    SCOPED_TRACE("tile " + std::to_string(tile) + " in slot " + std::to_string(slot));
    EXPECT_EQ(p->Letter_State[tile], 1);
    EXPECT_EQ(p->Answer_Filled[slot], 1);
    EXPECT_EQ(p->Letter_Label[tile]->getTag(), slot);
    EXPECT_EQ(p->Answer_Box[slot]->getTag(), p->Pool_Letters[tile]);
    EXPECT_EQ(p->Letter_Tile[tile]->getPosition(), p->Answer_Box[slot]->getPosition());
    EXPECT_EQ(p->Letter_Label[tile]->getPosition(), p->Answer_Box[slot]->getPosition());
    EXPECT_FALSE(p->Letter_Home[tile]->isVisible());
  }
  void expectInPool(int tile) {
    SCOPED_TRACE("tile " + std::to_string(tile) + " in the pool");
    EXPECT_EQ(p->Letter_State[tile], 0);
    EXPECT_EQ(p->Letter_Label[tile]->getTag(), p->Pool_Letters[tile]);
    EXPECT_EQ(p->Letter_Tile[tile]->getPosition(), p->Letter_Home[tile]->getPosition());
    EXPECT_EQ(p->Letter_Label[tile]->getPosition(), p->Letter_Home[tile]->getPosition());
    EXPECT_TRUE(p->Letter_Home[tile]->isVisible());
    EXPECT_EQ(p->Letter_Label[tile]->getColor(), kBlack);
  }

  ScriptedRandom random = ScriptedRandom::fillers("XYZQWERUIOP");
  Play_Screen* p = nullptr;
};

TEST_F(PlayInputTest, TilesFillTheLowestEmptySlot) {
  tapTile(3);
  tapTile(4);
  expectPlaced(3, 0);
  expectPlaced(4, 1);
  EXPECT_EQ(p->Letter_Label[3]->getColor(), kWhite);
  tapTile(3);  // back home: slot 0 empty, slot 1 filled
  expectInPool(3);
  EXPECT_EQ(p->Answer_Filled[0], 0);
  EXPECT_EQ(p->Answer_Box[0]->getTag(), 0);
  EXPECT_EQ(p->Filled_Count, 1);
  tapTile(5);
  expectPlaced(5, 0);
  tapTile(6);
  expectPlaced(6, 2);
  EXPECT_EQ(p->Filled_Count, 3);
  EXPECT_EQ(sound.effectCount("Click_3.mp3"), 5u);
  EXPECT_EQ(logCount("is name 88 = false "), 1u);  // X placed once
}

TEST_F(PlayInputTest, TakeBackFromAFullAnswerFreesThatSlot) {
  tapTile(0);
  tapTile(3);
  tapTile(2);
  ASSERT_EQ(p->Filled_Count, 3);
  tapTile(3);
  expectInPool(3);
  tapTile(1);
  expectPlaced(1, 1);
  EXPECT_FALSE(p->Input_Open);  // C A T
}

TEST_F(PlayInputTest, PoolTapOnAFullAnswerDoesNothing) {
  tapTile(3);
  tapTile(4);
  tapTile(5);
  sound.clear();
  logs.clear();
  tapTile(6);
  expectInPool(6);
  EXPECT_EQ(p->Filled_Count, 3);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PlayInputTest, WrongFullAnswerSoundsOncePerWrongSlotAndTurnsRed) {
  tapTile(0);  // C right
  tapTile(3);  // X wrong
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 0u);
  tapTile(4);  // Y wrong: the answer is full
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 2u);
  for (int i : {0, 3, 4}) EXPECT_EQ(p->Letter_Label[i]->getColor(), kRed) << i;
  for (int i : {1, 2, 5, 13}) EXPECT_EQ(p->Letter_Label[i]->getColor(), kBlack) << i;
  EXPECT_TRUE(p->Input_Open);
  EXPECT_EQ(p->Correct_Count, 1);

  tapTile(4);  // take-back: the others are white again
  EXPECT_EQ(p->Letter_Label[0]->getColor(), kWhite);
  EXPECT_EQ(p->Letter_Label[3]->getColor(), kWhite);
  expectInPool(4);
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 2u);  // a take-back runs no check
}

TEST_F(PlayInputTest, RightAnswerClosesInputAndSchedulesCompletion) {
  tapTile(0);
  tapTile(1);
  logs.clear();
  sound.clear();
  const int coins = COIN_STORE;
  tapTile(2);

  for (int i : {0, 1, 2}) EXPECT_EQ(p->Letter_Label[i]->getColor(), kGreen) << i;
  EXPECT_EQ(p->Letter_Label[3]->getColor(), kBlack);
  EXPECT_FALSE(p->Input_Open);
  EXPECT_EQ(p->Correct_Count, 3);
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 0u);
  EXPECT_EQ(logs.lines(),
            (std::vector<std::string>{"count = 1 ", "count = 2 ", "count = 3 ",
                                      "***** level complete *****", "is name 84 = false "}));
  ASSERT_NE(p->Complete_Effect, nullptr);
  EXPECT_EQ(p->Complete_Effect->getFileName(), "Complete_Part.plist");
  EXPECT_EQ(p->Complete_Effect->getPosition(), engine::Vec2(384, 512));
  EXPECT_EQ(p->Complete_Effect->getLocalZOrder(), 100);
  EXPECT_EQ(p->Complete_Effect->getParent(), p);
  EXPECT_EQ(p->Complete_Effect->getScaleX(), 1.0f);
  EXPECT_TRUE(p->isScheduled("LEVEL_COMPLETE"));

  // Tiles, hint buttons and the back button no longer react.
  sound.clear();
  tapTile(0);
  tapTile(5);
  tapNode(p->Name_Hint_Btn);
  tapNode(p->Back_Btn);
  EXPECT_EQ(p->Letter_State[0], 1);
  EXPECT_EQ(p->Letter_State[5], 0);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_FALSE(p->isScheduled("GET_HINT"));
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());

  // Due 1.0 s after the tap: in the 60th frame counting the tap's own (5 frames have run).
  platform->stepFrames(59 - 5);
  EXPECT_EQ(COIN_STORE, coins);
  platform->stepFrames(1);
  EXPECT_EQ(COIN_STORE, coins + 10);
}

TEST_F(PlayInputTest, EveryHitRowActsInOrder) {
  // Two tiles under one point: both are tested and both act, the lower number first.
  p->Letter_Tile[5]->setPosition(p->Letter_Tile[4]->getPosition());
  tapTile(4);
  EXPECT_EQ(p->Letter_Label[4]->getTag(), 0);
  EXPECT_EQ(p->Letter_Label[5]->getTag(), 1);
  EXPECT_EQ(p->Filled_Count, 2);
}

TEST_F(PlayInputTest, TapOnNothingIsClaimedAndIgnored) {
  tapTile(3);
  playtest::Snapshot before;
  p->inspect(before);
  sound.clear();

  const engine::Vec2 blank(384, 300);  // between the answer rows and the pool
  engine::Touch* touch = engine::Touch::create(1, toView(blank));
  engine::Event event(engine::Event::Type::Touch);
  EXPECT_TRUE(p->onTouchBegan(touch, &event));
  EXPECT_EQ(p->Touch_Location, blank);
  tapAt(blank);

  playtest::Snapshot after;
  p->inspect(after);
  EXPECT_EQ(after.arrays, before.arrays);
  EXPECT_EQ(after.ints, before.ints);
  EXPECT_EQ(after.bools, before.bools);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_EQ(screenClass(), "Play_Scene_1");
}

TEST_F(PlayInputTest, BackButtonPulsesAndLeavesForTheCategoryScreen) {
  tapNode(p->Back_Btn);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u);
  EXPECT_TRUE(engine::Director::getInstance()->isTransitionRunning());
  float smallest = 1.0f;
  for (int frame = 0; frame < 25; ++frame) {
    smallest = std::min(smallest, p->Back_Btn->getScaleX());
    platform->stepFrames(1);
  }
  EXPECT_NEAR(smallest, 0.8f, 0.02f);
  EXPECT_FLOAT_EQ(p->Back_Btn->getScaleX(), 1.0f);
  seconds(0.2);
  EXPECT_EQ(screenClass(), "Level_Screen");
}

TEST_F(PlayInputTest, OtherKeysDoNothing) {
  platform->key(engine::KeyCode::KEY_ENTER);
  platform->key(engine::KeyCode::KEY_A);
  seconds(0.6);
  EXPECT_EQ(screenClass(), "Play_Scene_1");
}

enum class Mode { PlayInput, PopupInput, Solved };
const char* modeName(Mode m) {
  return m == Mode::PlayInput ? "PlayInput" : m == Mode::PopupInput ? "PopupInput" : "Solved";
}
void PrintTo(Mode m, std::ostream* os) { *os << modeName(m); }

class PlayBackKeyTest : public PlayInputTest, public ::testing::WithParamInterface<Mode> {};

// The back key leaves in every mode, without a sound.
TEST_P(PlayBackKeyTest, LeadsToTheCategoryScreen) {
  if (GetParam() == Mode::PopupInput) {
    p->Show_Info_Popup();
    seconds(1.0);
    ASSERT_FALSE(p->Input_Open);
    tapNode(p->Back_Btn);  // the back button is not served in pop-up input
    seconds(0.6);
    ASSERT_EQ(screenClass(), "Play_Scene_1");
  } else if (GetParam() == Mode::Solved) {
    spell("CAT");
    ASSERT_FALSE(p->Input_Open);
  }
  sound.clear();
  platform->key(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  EXPECT_TRUE(engine::Director::getInstance()->isTransitionRunning());
  seconds(0.5);
  EXPECT_EQ(screenClass(), "Level_Screen");
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayBackKeyTest,
                         ::testing::Values(Mode::PlayInput, Mode::PopupInput, Mode::Solved),
                         [](const auto& info) {
                           switch (info.param) {
                             case Mode::PlayInput:
                               return std::string("PlayInput");
                             case Mode::PopupInput:
                               return std::string("PopupInput");
                             default:
                               return std::string("Solved");
                           }
                         });

}  // namespace
