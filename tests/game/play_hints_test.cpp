// Hints: affordability, removing the filler letters (matched by letter, wherever the tile is)
// and revealing the answer, alone and after a removal.
#include <algorithm>
#include <string>
#include <vector>

#include "play_test_support.h"

namespace {

using playtest::PlayTest;
using playtest::ScriptedRandom;

// A balance and the two flags expected from it. The flags are independent, since a balance may
// cover the cheaper hint alone.
struct BalanceCase {
  int coins;
  bool canRemove;
  bool canReveal;
};
void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.coins << " coins"; }

class PlayHintCheckTest : public PlayTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(PlayHintCheckTest, BalanceDecidesWhichHintsAreAffordable) {
  // Set before open(), because the flags are checked straight after opening, with no tap or frame
  // in between that could refresh them.
  COIN_STORE = GetParam().coins;
  Play_Screen* p = open(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Can_Remove_Char, GetParam().canRemove);
  EXPECT_EQ(p->Can_Name_Hint, GetParam().canReveal);
}

// Removal costs 20 and the reveal 30. Each price is tested at the exact amount, which is enough,
// and at one coin less, which is not.
INSTANTIATE_TEST_SUITE_P(Balances, PlayHintCheckTest,
                         ::testing::Values(BalanceCase{30, true, true},
                                           BalanceCase{29, true, false},
                                           BalanceCase{20, true, false},
                                           BalanceCase{19, false, false}),
                         [](const auto& info) { return std::to_string(info.param.coins); });

class PlayHintsTest : public PlayTest {
 protected:
  // Pool in order: the answer's letters, then the fillers as given.
  Play_Screen* openWith(const std::string& answer, const std::string& fillers) {
    writeList(1, {answer});
    random = ScriptedRandom::fillers(fillers);
    return open(1, &random);
  }
  // A hint takes effect some time after the tap, through the scheduled GET_HINT, so the wait is
  // needed before checking. Half a second is also short enough that a completion started by a
  // reveal has not yet paid its coins.
  void buy(engine::Node* button) {
    tapNode(button);
    seconds(0.5);
  }
  // A state of 10 marks a removed tile, while 0 is in the pool and 1 is in a slot. Sorting makes
  // the result independent of tile order but keeps repeated letters, so counts are compared too.
  std::vector<int> lettersOnBoard(const Play_Screen* p) const {
    std::vector<int> out;
    for (int i = 0; i < 14; ++i) {
      if (p->Letter_State[i] != 10) out.push_back(p->Pool_Letters[i]);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  void expectRemoved(const Play_Screen* p, int i) {
    SCOPED_TRACE("removed tile " + std::to_string(i));
    EXPECT_EQ(p->Letter_State[i], 10);
    EXPECT_EQ(p->Removed_Mark[i], 10);
    EXPECT_TRUE(isFar(p->Letter_Tile[i]));
    EXPECT_TRUE(isFar(p->Letter_Label[i]));
    EXPECT_FALSE(p->Letter_Home[i]->isVisible());
  }
  ScriptedRandom random = ScriptedRandom::fillers("");
};

TEST_F(PlayHintsTest, RemovalOfAFourteenLetterAnswerRemovesNothingButIsPaid) {
  Play_Screen* p = openWith("ABCDEFGHIJKLMN", "");
  // Tile 13 goes to slot 0 and tile 0 to slot 13, so the full answer fails its check and turns
  // red. The red is asserted first, as the return to white after the purchase would otherwise
  // prove nothing.
  for (int i = 13; i >= 0; --i) tapTile(i);  // the answer backwards: full and wrong
  ASSERT_EQ(p->Letter_Label[0]->getColor(), engine::Color3B(255, 0, 0));
  sound.clear();
  buy(p->Remove_Char_Btn);
  EXPECT_EQ(COIN_STORE, 980);
  EXPECT_EQ(storedOnDisk(COIN_STORE_KEY), 980);
  EXPECT_EQ(p->Coin_Label->getString(), "980");
  EXPECT_EQ(sound.effectCount("Dress_Sound.mp3"), 1u);
  EXPECT_EQ(p->Chars_Removed, 1);
  EXPECT_EQ(p->Remove_Char_Btn->getOpacity(), 100);
  // With no fillers to match, the 14 tiles stay in their slots, yet the coins are gone and the
  // button is dimmed as after any other removal.
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(p->Letter_State[i], 1);
    EXPECT_EQ(p->Removed_Mark[i], 0);
    EXPECT_EQ(p->Letter_Label[i]->getColor(), engine::Color3B(255, 255, 255));
  }
  EXPECT_EQ(p->Filled_Count, 14);
}

TEST_F(PlayHintsTest, FillerLikeAnAnswerLetterTakesTheLowestTileEvenFromASlot) {
  // Tiles: 0 C, 1 A, 2 T, then fillers 3 C, 4 X, 5 Y, ...
  Play_Screen* p = openWith("CAT", "CXYZQWERUIO");
  tapTile(0);  // C into slot 0
  tapTile(5);  // Y into slot 1
  ASSERT_EQ(p->Filled_Count, 2);
  logs.clear();
  buy(p->Remove_Char_Btn);
  expectRemoved(p, 0);  // the filler C took the lowest C, the placed one
  expectRemoved(p, 5);  // the filler Y took the placed Y
  // Removing a placed tile must also free its slot: the filled flag and the letter kept in the
  // box's tag both go back to 0, and Filled_Count drops from 2 to 0.
  EXPECT_EQ(p->Answer_Filled[0], 0);
  EXPECT_EQ(p->Answer_Box[0]->getTag(), 0);
  EXPECT_EQ(p->Answer_Filled[1], 0);
  EXPECT_EQ(p->Filled_Count, 0);
  EXPECT_EQ(p->Letter_State[3], 0);  // the other C stays on the board
  EXPECT_TRUE(p->Letter_Home[3]->isVisible());
  EXPECT_TRUE(logs.contains("remove char is 0 = C "));
  // The number in the log is the tile, not the position among the fillers: X is the second filler
  // but lies on tile 4.
  EXPECT_TRUE(logs.contains("remove char is 4 = X "));
  EXPECT_EQ(lettersOnBoard(p), (std::vector<int>{'A', 'C', 'T'}));

  // A removed tile is gone from under the finger; its old place holds nothing.
  sound.clear();
  tapAt(p->Letter_Home[0]->getPosition());
  EXPECT_EQ(p->Letter_State[0], 10);
  EXPECT_TRUE(sound.calls().empty());
  // Tile 0 is gone, so the C has to come from tile 3. Input closing shows that the word can still
  // be completed with the filler's tile.
  spell("CAT");
  EXPECT_FALSE(p->Input_Open);
}

TEST_F(PlayHintsTest, FillerLikeAnAnswerLetterEmptiesOneSlot) {
  Play_Screen* p = openWith("CAT", "CXYZQWERUIO");
  tapTile(0);
  tapTile(1);
  buy(p->Remove_Char_Btn);
  // The remaining letter is not moved up, so slot 0 is a gap in front of a filled slot 1.
  EXPECT_EQ(p->Filled_Count, 1);  // C left slot 0; A stays in slot 1
  EXPECT_EQ(slotOf(1), 1);
  EXPECT_EQ(p->Answer_Filled[0], 0);
}

// The fixed seed makes a shuffled pool repeatable, so a failing case can be run again with the
// same tiles.
struct RemovalCase {
  const char* answer;
  uint64_t seed;
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.answer << " seed " << c.seed; }

class PlayRemovalTest : public PlayHintsTest, public ::testing::WithParamInterface<RemovalCase> {};

// Whatever the pool and wherever its tiles are, the tiles left spell the answer's letters.
TEST_P(PlayRemovalTest, LeavesExactlyTheAnswersLetters) {
  writeList(2, {GetParam().answer});
  engine::SeededRandomSource seeded(GetParam().seed);
  Play_Screen* p = open(2, &seeded);
  const std::string answer = GetParam().answer;
  // Three tiles from across the pool are placed first, so the removal may have to take letters out
  // of slots as well as off the pool. Which letters they are depends on the seed.
  tapTile(0);
  tapTile(7);
  tapTile(13);
  buy(p->Remove_Char_Btn);
  std::vector<int> expected(answer.begin(), answer.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lettersOnBoard(p), expected);
  int removed = 0;
  int placed = 0;
  for (int i = 0; i < 14; ++i) {
    if (p->Letter_State[i] == 10) {
      ++removed;
      expectRemoved(p, i);
    }
    if (p->Letter_State[i] == 1) ++placed;
  }
  // For KIWI this is 14 - 4 = 10 tiles, for AAA 14 - 3 = 11. Repeated letters must survive as
  // often as the answer needs them.
  EXPECT_EQ(removed, 14 - static_cast<int>(answer.size()));
  // The counter, the tile states and the slot flags record the same fact separately, so all three
  // must agree after placed tiles have been removed.
  EXPECT_EQ(p->Filled_Count, placed);
  int filled = 0;
  for (int s = 0; s < p->Name_Length; ++s) filled += p->Answer_Filled[s];
  EXPECT_EQ(filled, placed);
  // The pool holds exactly one tile for each open slot.
  for (int i = 0; i < 14; ++i) {
    if (p->Letter_State[i] == 0) tapTile(i);
  }
  EXPECT_EQ(p->Filled_Count, p->Name_Length);
  for (int i = 0; i < 14; ++i) EXPECT_NE(p->Letter_State[i], 0);
}

// The answer and seed are joined into names such as KIWI1, which keeps them unique and free of
// characters that a test name may not contain.
INSTANTIATE_TEST_SUITE_P(Pools, PlayRemovalTest,
                         ::testing::Values(RemovalCase{"KIWI", 1}, RemovalCase{"BANANA", 2},
                                           RemovalCase{"APPLE", 3}, RemovalCase{"PAPAYA", 4},
                                           RemovalCase{"LEMON", 5}, RemovalCase{"AAA", 6}),
                         [](const auto& info) {
                           return std::string(info.param.answer) + std::to_string(info.param.seed);
                         });

TEST_F(PlayHintsTest, RevealRespellsFromSlotZeroAndCompletes) {
  Play_Screen* p = openWith("CAT", "XYZQWERUIOP");
  tapTile(0);  // C, right
  tapTile(4);  // Y, wrong
  sound.clear();
  buy(p->Name_Hint_Btn);
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 0u);
  EXPECT_EQ(sound.effectCount("Dress_Sound.mp3"), 1u);
  // Three placement sounds for three slots: the C that was already right is taken back and placed
  // again, not left where it was.
  EXPECT_EQ(sound.effectCount("Click_3.mp3"), 3u);
  EXPECT_EQ(COIN_STORE, 970);
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(slotOf(t), t);
    EXPECT_EQ(p->Letter_Label[t]->getColor(), engine::Color3B(0, 255, 0));
  }
  EXPECT_EQ(p->Letter_State[4], 0);
  EXPECT_TRUE(p->Letter_Home[4]->isVisible());
  EXPECT_EQ(p->Letter_Tile[4]->getPosition(), p->Letter_Home[4]->getPosition());
  EXPECT_FALSE(p->Input_Open);
  // The reveal counts as a normal solution and earns the usual reward: 1000 - 30 = 970, then 980
  // once the completion has run.
  seconds(1.0);
  EXPECT_EQ(COIN_STORE, 980);
  EXPECT_EQ(CURRENT_STEP_1, 1);  // one level: wraps
  EXPECT_EQ(p->Next_Btn->getPosition(), engine::Vec2(584, 100));
}

TEST_F(PlayHintsTest, RevealAfterRemovalLeavesThePoolEmpty) {
  Play_Screen* p = openWith("CAT", "AXYZQWERUIO");
  // The filler A matches the lowest A, which is tile 1 in the pool, so tile 3 keeps its place in
  // slot 0. The reveal then has to move it to slot 1.
  tapTile(3);  // the filler A into slot 0
  buy(p->Remove_Char_Btn);
  buy(p->Name_Hint_Btn);
  EXPECT_EQ(COIN_STORE, 950);
  EXPECT_FALSE(p->Input_Open);
  int placed = 0;
  for (int i = 0; i < 14; ++i) {
    EXPECT_FALSE(p->Letter_Home[i]->isVisible()) << i;
    if (p->Letter_State[i] == 1) {
      ++placed;
    } else {
      EXPECT_TRUE(isFar(p->Letter_Tile[i])) << i;
      EXPECT_TRUE(isFar(p->Letter_Label[i])) << i;
    }
  }
  EXPECT_EQ(placed, 3);
  // Compared by letter and not by tile number, since the A now comes from tile 3.
  for (int s = 0; s < 3; ++s) EXPECT_EQ(p->Answer_Box[s]->getTag(), p->Name_Chars[s]);
  seconds(1.0);
  EXPECT_EQ(COIN_STORE, 960);
}

TEST_F(PlayHintsTest, BoughtHintButtonDoesNothingAfterwards) {
  Play_Screen* p = openWith("CAT", "XYZQWERUIOP");
  buy(p->Remove_Char_Btn);
  ASSERT_FALSE(p->Remove_Char_Ready);
  sound.clear();
  tapNode(p->Remove_Char_Btn);
  EXPECT_TRUE(sound.calls().empty());
  EXPECT_EQ(p->Remove_Char_Btn->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(p->isScheduled("GET_HINT"));
  // Longer than the half second a purchase needs, so a second charge would be seen as 960 and not
  // 980.
  seconds(1.0);
  EXPECT_EQ(COIN_STORE, 980);
}

}  // namespace
