// Level completion: progress advance with wrap to 1, +10 coins, both stored and flushed, the
// panel and the lifted, hopping answer, Next and Home, the advertisement on every second
// completion, and a screen left before its completion was due.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "play_test_support.h"

namespace {

using gametest::FakeHostVm;
using playtest::PlayTest;
using playtest::ScriptedRandom;

// A list of `count` levels, every answer "CAT".
std::vector<std::string> cats(int count) { return std::vector<std::string>(count, "CAT"); }

// One row sets up a category whose word list and level count may differ, so the wrap can be tested
// against the count rather than the list's length.
struct ProgressCase {
  const char* name;
  int category;
  int listLength;
  int levelCount;  // MAX_n at the time of play (a list may have become shorter since launch)
  int progress;
  int expected;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class PlayProgressTest : public PlayTest, public ::testing::WithParamInterface<ProgressCase> {};

// Each new value is read in three places: the live variable, the settings store and the disk. The
// disk read shows that the completion flushed its changes and did not just set them in memory.
TEST_P(PlayProgressTest, CompletionAdvancesStoresAndPays) {
  const ProgressCase& c = GetParam();
  writeList(c.category, cats(c.listLength));
  launchOnce();
  // The row holds pointers to the category's live variables. They are overwritten after
  // launchOnce() and before open(), so the screen plays with the case's numbers and not with those
  // the launch left.
  const Category_Row& row = categoryRow(c.category);
  *row.level_count = c.levelCount;
  *row.progress = c.progress;
  ScriptedRandom random = ScriptedRandom::fillers("XYZQWERUIOP");
  Play_Screen* p = open(c.category, &random);
  ASSERT_NE(p, nullptr);
  const int coins = COIN_STORE;
  // Taken before solving, because the label must keep showing the solved level even though the
  // stored progress has already moved on.
  const std::string progressText = p->Progress_Label->getString();

  solve();
  EXPECT_EQ(*row.progress, c.expected);
  EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey(*row.progress_key), c.expected);
  EXPECT_EQ(storedOnDisk(*row.progress_key), c.expected);
  EXPECT_EQ(COIN_STORE, coins + 10);
  EXPECT_EQ(storedOnDisk(COIN_STORE_KEY), coins + 10);
  EXPECT_EQ(p->Coin_Label->getString(), std::to_string(coins + 10));
  EXPECT_EQ(p->Progress_Label->getString(), progressText);  // still the solved level
  EXPECT_FALSE(p->Input_Open);
}

// With 40 levels, 7 becomes 8. With 3 levels, 3 has no successor and becomes 1. In the last case
// level 5 still exists in the list, but the count is 3, so 5 also goes to 1 and not to 6.
INSTANTIATE_TEST_SUITE_P(Levels, PlayProgressTest,
                         ::testing::Values(ProgressCase{"SevenOfForty", 2, 40, 40, 7, 8},
                                           ProgressCase{"LastWrapsToOne", 3, 3, 3, 3, 1},
                                           ProgressCase{"AboveCountWrapsToOne", 5, 5, 3, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class PlayCompletionTest : public PlayTest {
 protected:
  // The script is renewed at each call, so a test that opens several screens starts each with the
  // same fillers. Eleven fillers and the three letters of CAT make the 14 tiles, and no filler is
  // a C, A or T.
  Play_Screen* openCat(int category) {
    random = ScriptedRandom::fillers("XYZQWERUIOP");
    return open(category, &random);
  }
  ScriptedRandom random = ScriptedRandom::fillers("");
};

// CAT is placed last so that the level being solved is number 3 of 3. The wrap to 1 must then show
// up as DOG and "1/3" on the next screen.
TEST_F(PlayCompletionTest, NextAfterTheLastLevelOpensLevelOne) {
  writeList(3, {"DOG", "EMU", "CAT"});
  launchOnce();
  CURRENT_STEP_3 = 3;
  Play_Screen* p = openCat(3);
  ASSERT_NE(p, nullptr);
  solve();
  EXPECT_EQ(CURRENT_STEP_3, 1);
  sound.clear();
  tapNode(p->Next_Btn);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u);
  seconds(0.5);
  ASSERT_EQ(screenClass(), "Play_Scene_3");
  // The class name is the same for both levels of this category, so the changed pointer is what
  // shows that a new screen was opened. The old pointer is compared but not dereferenced.
  EXPECT_NE(play(), p);
  EXPECT_EQ(play()->Name_Text, "DOG");
  EXPECT_EQ(play()->Progress_Label->getString(), "1/3");
  EXPECT_TRUE(play()->Input_Open);
}

TEST_F(PlayCompletionTest, HomeOpensTheTitleScreen) {
  Play_Screen* p = openCat(4);
  solve();
  tapNode(p->Home_Btn);
  seconds(0.5);
  EXPECT_EQ(screenClass(), "HelloWorld");
}

TEST_F(PlayCompletionTest, PanelComesInAboveTheLiftedAnswer) {
  Play_Screen* p = openCat(1);
  spell("CAT");
  // Cleared after the spelling, so the count below covers just the second in which the completion
  // falls due.
  sound.clear();
  seconds(1.0);
  EXPECT_EQ(sound.effectCount("magic_effect.mp3"), 1u);

  struct Place {
    const engine::Node* node;
    engine::Vec2 at;
  };
  for (const Place& e : {Place{p->Complete_BG, {384, 512}}, Place{p->Complete_Coin, {384, 250}},
                         Place{p->Perfect_Label, {384, 900}}, Place{p->Bonus_Label, {410, 250}},
                         Place{p->Home_Btn, {184, 100}}, Place{p->Next_Btn, {584, 100}}}) {
    EXPECT_EQ(e.node->getPosition(), e.at);
    EXPECT_EQ(e.node->getScaleX(), 1.0f);
  }
  // Gives a node's index among the screen's children. A node that is not a child gets the list's
  // size, which places it after the real ones.
  auto order = [&](const engine::Node* n) {
    auto& kids = p->getChildren();
    return std::find(kids.begin(), kids.end(), n) - kids.begin();
  };
  // Drawing order: panel background, picture backing, picture, boxes, letters, panel nodes.
  std::vector<const engine::Node*> expected = {
      p->Complete_BG, p->Logo_BG, p->Picture, p->Answer_Box[0], p->Answer_Box[1], p->Answer_Box[2]};
  for (int i = 0; i < 3; ++i) expected.push_back(p->Letter_Label[i]);  // C, A, T in tile order
  expected.push_back(p->Complete_Coin);
  // Comparing neighbours is enough: if each node comes before the next, the whole sequence is in
  // order. The printed k names the pair that failed.
  for (size_t k = 1; k < expected.size(); ++k) {
    EXPECT_LT(order(expected[k - 1]), order(expected[k])) << k;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p->Letter_Label[i]->getLocalZOrder(), 9);
    EXPECT_EQ(p->Letter_Label[i]->getColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(p->Letter_Tile[i]->getLocalZOrder(), 5);  // touch areas stay
  }
  EXPECT_EQ(p->Letter_Label[3]->getLocalZOrder(), 5);  // pool tiles stay behind the panel
  EXPECT_EQ(p->Complete_Effect->getLocalZOrder(), 100);
  EXPECT_EQ(p->Complete_Effect->getParent(), p);
}

// The answer has 14 letters, so it uses the whole pool and leaves no fillers. It repeats P, O and
// S and the pool is shuffled, so a tile's number says nothing about its slot.
TEST_F(PlayCompletionTest, LettersHopOnceEveryTwoSeconds) {
  writeList(1, {"HIPPOPOTAMUSES"});
  launchOnce();
  Play_Screen* p = open(1);  // shuffled pool
  spell("HIPPOPOTAMUSES");
  platform->stepFrames(59);  // LEVEL_COMPLETE runs in the last of these frames
  ASSERT_EQ(p->Complete_BG->getPosition(), engine::Vec2(384, 512));
  std::vector<float> rest;  // each letter rests on its answer box
  // While a letter is placed, its label's tag is its slot number, which is why the tag can index
  // Answer_Box here.
  for (int i = 0; i < 14; ++i)
    rest.push_back(p->Answer_Box[p->Letter_Label[i]->getTag()]->getPositionY());

  // Two full periods, frame by frame: every letter has the same lift at every frame.
  std::vector<float> lift;
  // At 60 frames a second, 240 frames cover two periods of two seconds. Entry 0 of lift is the
  // first frame after the panel appeared.
  for (int frame = 0; frame < 240; ++frame) {
    platform->stepFrames(1);
    float first = p->Letter_Label[0]->getPositionY() - rest[0];
    for (int i = 1; i < 14; ++i) {
      ASSERT_FLOAT_EQ(p->Letter_Label[i]->getPositionY() - rest[i], first) << frame;
    }
    lift.push_back(first);
    EXPECT_EQ(p->Letter_Label[0]->getPositionX(),
              p->Answer_Box[p->Letter_Label[0]->getTag()]->getPositionX());
  }
  // Returns an index into the whole recording, not into the range, and leaves out the frame at
  // "to". On a tie the earliest frame wins.
  auto peakAt = [&](int from, int to) {
    return static_cast<int>(std::max_element(lift.begin() + from, lift.begin() + to) -
                            lift.begin());
  };
  auto lowest = [&](int from, int to) {
    return *std::min_element(lift.begin() + from, lift.begin() + to);
  };
  // A 10-unit jump peaking half a second into each period, then a second of rest on the box.
  int first = peakAt(0, 60);
  EXPECT_NEAR(lift[first], 10.0f, 0.05f);
  // Half a second is 30 frames, and the 30th frame has index 29. The tolerance of 2 allows for the
  // frame in which the action starts.
  EXPECT_NEAR(first, 29, 2);
  EXPECT_GT(lowest(2, 57), 0.0f);
  // A lowest and a highest lift of exactly 0 together mean that the letter stays still between
  // hops and comes back to its box without drift.
  EXPECT_EQ(lowest(61, 119), 0.0f);
  EXPECT_EQ(*std::max_element(lift.begin() + 61, lift.begin() + 119), 0.0f);
  // The second peak must come exactly 120 frames after the first, which fixes the period at two
  // seconds whatever the small offset of the first peak.
  EXPECT_EQ(peakAt(120, 180), first + 120);
  EXPECT_NEAR(lift[first + 120], 10.0f, 0.05f);
  EXPECT_EQ(*std::max_element(lift.begin() + 181, lift.begin() + 239), 0.0f);
}

// LOAD_ADD runs 1, 0, 1, 0 over the four completions, and the advertisement comes when it returns
// to 0. The host's count is cumulative, hence 0, 1, 1, 2. Opening a different category each time
// shows that they share one counter.
TEST_F(PlayCompletionTest, AdvertisementOnEverySecondCompletionAcrossCategories) {
  FakeHostVm host(playtest::playHostMethods());
  const int expectedAds[] = {0, 1, 1, 2};
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    openCat(n);
    solve();
    EXPECT_EQ(host.count("showInterstitial"), static_cast<size_t>(expectedAds[n - 1]));
    EXPECT_EQ(LOAD_ADD, n % 2);
  }
  EXPECT_EQ(logCount("show admob interstitial"), 2u);
}

TEST_F(PlayCompletionTest, NextAndHomeAreUnreachableBeforeThePanel) {
  Play_Screen* p = openCat(2);
  spell("CAT");
  sound.clear();
  // These are the places the two buttons take once the panel is in. Until then the buttons are
  // parked far off the screen, so the taps must cause neither a click nor a transition.
  tapAt(engine::Vec2(584, 100));
  tapAt(engine::Vec2(184, 100));
  seconds(0.5);
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 0u);
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());
  EXPECT_EQ(p->Next_Btn->getPosition(), engine::Vec2(500000, 500000));
  seconds(0.5);
  // The same tap that did nothing half a second earlier now works, so the earlier silence came
  // from the missing panel and not from a wrong position.
  tapAt(engine::Vec2(184, 100));
  EXPECT_EQ(sound.effectCount("Click_2.mp3"), 1u);
  EXPECT_TRUE(engine::Director::getInstance()->isTransitionRunning());
}

TEST_F(PlayCompletionTest, ScreenLeftBeforeCompletionEarnsNothing) {
  FakeHostVm host(playtest::playHostMethods());
  openCat(1);
  LOAD_ADD = 1;  // this completion would ask for an advertisement
  const int coins = COIN_STORE;
  spell("CAT");
  platform->key(engine::KeyCode::KEY_BACK);
  // Two seconds is well past the one second after which the completion would have run, so a
  // completion that outlived its screen would show up in the checks below.
  seconds(2.0);
  EXPECT_EQ(screenClass(), "Level_Screen");
  EXPECT_EQ(COIN_STORE, coins);
  EXPECT_EQ(CURRENT_STEP_1, 1);
  EXPECT_EQ(LOAD_ADD, 1);
  EXPECT_TRUE(host.calls().empty());
  EXPECT_EQ(sound.effectCount("magic_effect.mp3"), 0u);
  EXPECT_EQ(storedOnDisk(COIN_STORE_KEY), coins);
}

}  // namespace
