// Play screen creation: the category rows, the level set-up (answer, pool, shuffle, log lines),
// unusable answers, and the layout of slots, tiles and the other nodes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "play_test_support.h"

namespace {

using playtest::PlayTest;
using playtest::ScriptedRandom;

// Takes its argument by value, so the caller's vector keeps its order. Comparing two sorted copies
// checks that they hold the same letters with the same number of repeats, wherever the shuffle put
// them.
std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}
// Widens each character to an int so that text can be compared with the screen's int arrays: "CAT"
// gives {67, 65, 84}.
std::vector<int> codes(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }

// One pack and what its play screen must show at level 2; n picks the list file, the category row
// and the screen alike.
struct CategoryCase {
  int n;
  const char* className;
  const char* picture;
};

// Level 2 of each pack: the key comes from the progress global, the picture likewise, and only
// the Animal screen logs the list's entry count.
TEST_F(PlayTest, EachCategoryReadsItsListAtItsProgress) {
  const CategoryCase cases[] = {{1, "Play_Scene_1", "Animal_2.png"},
                                {2, "Play_Scene_2", "Fruit_2.png"},
                                {3, "Play_Scene_3", "Vegetable_2.png"},
                                {4, "Play_Scene_4", "Vehicle_2.png"},
                                {5, "Play_Scene_5", "Bird_2.png"}};
  // All five lists have to be on disk before the launch below, because the lists are read once per
  // process.
  for (const auto& c : cases) {
    // The second answer differs per pack, from "TWOB" for pack 1 to "TWOF" for pack 5, so a screen
    // that read another pack's list would show the wrong name. All five have four letters, which
    // lets one length check serve every pack.
    writeList(c.n, {"ONE", std::string("TWO") + static_cast<char>('A' + c.n), "THREE"});
  }
  launchOnce();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    *categoryRow(c.n).progress = 2;
    // Without this the counts below would add up over the packs: the length line is the same for
    // all five and would be found twice on the second pass.
    logs.clear();
    Play_Screen* p = open(c.n);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getClassName(), c.className);
    std::string answer = std::string("TWO") + static_cast<char>('A' + c.n);
    EXPECT_EQ(p->Name_Text, answer);
    EXPECT_EQ(p->Picture->getFileName(), c.picture);
    EXPECT_EQ(p->Progress_Label->getString(), "2/3");
    EXPECT_EQ(logCount("Total count is 3"), c.n == 1 ? 1u : 0u);
    EXPECT_EQ(logCount("Fetch Values are = " + answer + " "), 1u);
    EXPECT_EQ(logCount("Length is = 4 "), 1u);
  }
}

TEST_F(PlayTest, FruitLevelTwelveUsesKeyAndPictureTwelve) {
  std::vector<std::string> answers;
  // Only the twelfth answer differs, so a key cut down to its first digit, or progress left at
  // level 1, would give "KIWI" instead.
  for (int i = 1; i <= 12; ++i) answers.push_back(i == 12 ? "MANGO" : "KIWI");
  writeList(2, answers);
  launchOnce();
  CURRENT_STEP_2 = 12;
  Play_Screen* p = open(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Name_Text, "MANGO");
  EXPECT_EQ(p->Picture->getFileName(), "Fruit_12.png");
  EXPECT_EQ(p->Progress_Label->getString(), "12/12");
  EXPECT_EQ(logCount("Total count is 12"), 0u);
}

// The lists are read once per process: a list file changed (or gone) after the launch does not
// reach the play screens, which still log the kept list's count each time; a new process reads
// the file again.
TEST_F(PlayTest, ListsAreReadOncePerProcessAndKept) {
  writeList(1, {"CAT", "DOG"});
  launchOnce();
  // The new file differs in both answers and entry count, so a second read would show up as "EMU"
  // or as a logged count of 3.
  writeList(1, {"EMU", "YAK", "APE"});
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    CURRENT_STEP_1 = level;
    logs.clear();
    Play_Screen* p = open(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name_Text, level == 1 ? "CAT" : "DOG");
    EXPECT_EQ(logCount("Total count is 2"), 1u);
  }
  // Goes further than the rewrite above: with no file left to read, the answer can only come from
  // the list kept in memory.
  std::remove((assetDir + "/Animal.plist").c_str());
  // The loop left the progress at level 2; level 1 is the one whose answer is "CAT".
  CURRENT_STEP_1 = 1;
  EXPECT_EQ(open(1)->Name_Text, "CAT");

  writeList(1, {"EMU", "YAK", "APE"});
  // Has to come before the launch, since the kept list lasts as long as the process. The entry
  // count then follows the new file, 3 where the old list had 2.
  restartProcess();
  launch();
  EXPECT_EQ(MAX_1, 3);
  EXPECT_EQ(open(1)->Name_Text, "EMU");
}

// The set-up's log lines in order, with a scripted pool so every line is known.
TEST_F(PlayTest, SetUpLogsEveryStepInOrder) {
  writeList(1, {"CAT"});
  // The pool has fourteen places and "CAT" fills three, so exactly eleven fillers are scripted.
  // Further draws would give 0, the letter A.
  auto random = ScriptedRandom::fillers("QWERTYUIOPS");
  launchOnce();
  // Drops what the launch logged, so that index 0 below is the first line written by the play
  // screen.
  logs.clear();
  open(1, &random);
  std::vector<std::string> expected = {"Total count is 1", "Fetch Values are = CAT ",
                                       "Length is = 3 ",   "Char is = C ",
                                       "Char is = A ",     "Char is = T "};
  // The scripted shuffle leaves the pool in order: the answer, then the fillers as drawn.
  std::string pool = "CATQWERTYUIOPS";
  auto lines = logs.lines();
  // Six lines for the answer, fourteen for the pool before the shuffle and fourteen after it. This
  // must stop the test when lines are missing, because the loops below index up to 33.
  ASSERT_GE(lines.size(), 6u + 14u + 14u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i], expected[i]);
  for (int p = 0; p < 14; ++p) {
    std::string prefix = "Array SEQ is " + std::to_string(p) + " = ";
    // Answer positions have no filler (0), which the line shows as a NUL character.
    EXPECT_EQ(lines[6 + p].rfind(prefix, 0), 0u) << lines[6 + p];
    if (p >= 3) {
      EXPECT_EQ(lines[6 + p], prefix + pool[p] + " ");
    }
  }
  // The shuffled lines start at 6 + 14 = 20. Unlike the earlier lines they have two spaces before
  // the letter and none after it, and the comparison is exact.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(lines[20 + i], std::string("Rand SEQ -->  ") + pool[i]);
}

TEST_F(PlayTest, FillersComeFromArc4randomAndTheShuffleFromLrand48) {
  writeList(3, {"PEA"});
  engine::SeededRandomSource seeded(7);
  // Same seed, same sequence: the screen draws from one source while the test repeats the draws on
  // the other. The replay matches only if it makes the same calls in the same order as the screen,
  // eleven fillers first and then thirteen swaps.
  engine::SeededRandomSource replay(7);
  Play_Screen* p = open(3, &seeded);
  ASSERT_NE(p, nullptr);

  std::vector<int> pool = codes("PEA");
  // Answer positions stay 0, since a filler is drawn only for the places after the answer.
  std::vector<int> fillers(14, 0);
  for (int i = 3; i < 14; ++i) {
    // The remainder runs from 0 to 25, so the sum runs from 65 (A) to 90 (Z); a draw of 28 leaves
    // 2 and gives C.
    fillers[i] = 65 + static_cast<int>(replay.arc4random() % 26u);
    pool.push_back(fillers[i]);
  }
  // Entry i swaps with an entry from 0 to i, itself included. At i = 1 a draw of 4 gives 4 % 2 = 0
  // and swaps the first two letters, while a draw of 5 gives 1 and leaves them.
  for (int i = 1; i < 14; ++i) std::swap(pool[i], pool[replay.lrand48() % (i + 1)]);

  EXPECT_EQ(std::vector<int>(p->Filler_Letters, p->Filler_Letters + 14), fillers);
  EXPECT_EQ(std::vector<int>(p->Pool_Letters, p->Pool_Letters + 14), pool);
  EXPECT_EQ(std::vector<int>(p->Tile_Letters, p->Tile_Letters + 14), pool);
  for (int i = 3; i < 14; ++i) EXPECT_TRUE(fillers[i] >= 'A' && fillers[i] <= 'Z');
  // The shuffle is a permutation of the answer plus the fillers.
  std::vector<int> all = codes("PEA");
  // Skips the three zeros that stand for the answer, so that 3 + 11 letters are compared with the
  // 14 in the pool.
  all.insert(all.end(), fillers.begin() + 3, fillers.end());
  EXPECT_EQ(sorted(pool), sorted(all));
  for (int i = 0; i < 14; ++i) {
    // In the pool both tags hold the letter code. The label's tag changes meaning once its tile is
    // placed: slotOf() then reads it as the slot number.
    EXPECT_EQ(p->Letter_Tile[i]->getTag(), pool[i]);
    EXPECT_EQ(p->Letter_Label[i]->getTag(), pool[i]);
    EXPECT_EQ(p->Letter_Label[i]->getString(), std::string(1, static_cast<char>(pool[i])));
  }
  EXPECT_EQ(std::vector<int>(p->Name_Chars, p->Name_Chars + 3), codes("PEA"));
}

TEST_F(PlayTest, FourteenLetterAnswerHasNoFillers) {
  const std::string answer = "ABCDEFGHIJKLMN";
  writeList(4, {answer});
  engine::SeededRandomSource seeded(3);
  Play_Screen* p = open(4, &seeded);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Name_Length, 14);
  EXPECT_EQ(std::vector<int>(p->Filler_Letters, p->Filler_Letters + 14), std::vector<int>(14, 0));
  // The pool is still shuffled, so it is sorted first. The answer needs no sorting because its
  // letters are already in ascending order.
  EXPECT_EQ(sorted(std::vector<int>(p->Pool_Letters, p->Pool_Letters + 14)), codes(answer));
  EXPECT_EQ(std::vector<int>(p->Tile_Letters, p->Tile_Letters + 14),
            std::vector<int>(p->Pool_Letters, p->Pool_Letters + 14));
}

// An answer and the x of its first slot, in design units on the 768 x 1024 screen.
struct LengthCase {
  const char* answer;
  float firstX;
};

// Slots 0..6 run from the first x at y 450; slots 7..13 from 85 at y 350.
TEST_F(PlayTest, AnswerLengthSetsFirstSlotAndRows) {
  // Three to six letters each have their own start; seven or more start at 85, and so do the short
  // answers of one and two letters. The order of the rows is also the order of the levels.
  const LengthCase cases[] = {{"CAT", 284},           {"LION", 230},   {"ZEBRA", 185},
                              {"TURTLE", 140},        {"PENGUIN", 85}, {"ELEPHANT", 85},
                              {"HIPPOPOTAMUSES", 85}, {"OX", 85},      {"A", 85}};
  std::vector<std::string> answers;
  for (const auto& c : cases) answers.push_back(c.answer);
  writeList(1, answers);
  launchOnce();
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].answer);
    // Levels count from 1 and the table from 0, so row 0 is level 1.
    CURRENT_STEP_1 = static_cast<int>(k) + 1;
    Play_Screen* p = open(1);
    ASSERT_NE(p, nullptr);
    const int n = static_cast<int>(std::string(cases[k].answer).size());
    ASSERT_EQ(p->Name_Length, n);
    for (int s = 0; s < Play_Screen::kSlots; ++s) {
      // Slots past the end of the answer have no node, so the loop must move on before the checks
      // that dereference it.
      if (s >= n) {
        EXPECT_EQ(p->Answer_Box[s], nullptr);
        continue;
      }
      ASSERT_NE(p->Answer_Box[s], nullptr);
      // Slots are 100 apart. Slot 2 of "CAT" is at 284 + 200 = 484 in the upper row; slot 7 of
      // "ELEPHANT" starts the lower row at 85.
      engine::Vec2 expected = s < 7 ? engine::Vec2(cases[k].firstX + 100 * s, 450)
                                    : engine::Vec2(85 + 100 * (s - 7), 350);
      EXPECT_EQ(p->Answer_Box[s]->getPosition(), expected) << "slot " << s;
      EXPECT_EQ(p->Answer_Box[s]->getTag(), 0);
      EXPECT_EQ(p->Answer_Box[s]->getLocalZOrder(), 4);
      EXPECT_EQ(p->Answer_Box[s]->getFileName(), "Blank_Box.png");
    }
    // The tile grid does not depend on the answer: tile 6 ends the upper row at x 685 and tile 7
    // starts the lower one at 85. Home box, tile and label share one position.
    for (int i = 0; i < 14; ++i) {
      engine::Vec2 home =
          i < 7 ? engine::Vec2(85 + 100 * i, 220) : engine::Vec2(85 + 100 * (i - 7), 120);
      EXPECT_EQ(p->Letter_Home[i]->getPosition(), home) << "tile " << i;
      EXPECT_EQ(p->Letter_Tile[i]->getPosition(), home);
      EXPECT_EQ(p->Letter_Label[i]->getPosition(), home);
    }
  }
}

// One way for a level to have no usable answer. When writeListFile is false the list file is
// removed and the answer is not used; what also becomes part of the test's name.
struct UnusableCase {
  const char* what;
  bool writeListFile;
  std::string answer;  // "-": the list lacks the key of the level played
  bool logsTooLong;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Failures then print the short name instead of the raw bytes.
void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.what; }

class PlayUnusableTest : public PlayTest, public ::testing::WithParamInterface<UnusableCase> {};

// A missing list, a missing key, an empty string and an over-long answer all give a level with
// no slots and fourteen fillers on which nothing can be placed; back still works.
TEST_P(PlayUnusableTest, GivesAnEmptyLevel) {
  const UnusableCase& c = GetParam();
  if (!c.writeListFile) {
    // Nothing has launched yet, so the launch made inside open() already finds the list missing.
    std::remove((assetDir + "/Vehicle.plist").c_str());
  } else if (c.answer == "-") {
    // The list holds level 1 only, and the progress set below asks for level 2.
    writeList(4, {"CAR"});
    launchOnce();
    CURRENT_STEP_4 = 2;  // after the launch, which would set a level beyond the list back to 1
  } else {
    writeList(4, {c.answer});
  }
  engine::SeededRandomSource seeded(11);
  Play_Screen* p = open(4, &seeded);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Name_Length, 0);
  EXPECT_EQ(p->Name_Text, "");
  for (int s = 0; s < Play_Screen::kSlots; ++s) EXPECT_EQ(p->Answer_Box[s], nullptr);
  // A length of 0 has no start of its own and gets the same 85 as the very short answers.
  EXPECT_EQ(p->Answer_Pos_X, 85);
  for (int i = 0; i < 14; ++i) {
    // Checked from index 0, unlike in the tests with an answer: all fourteen places are drawn as
    // fillers.
    EXPECT_TRUE(p->Filler_Letters[i] >= 'A' && p->Filler_Letters[i] <= 'Z');
    EXPECT_EQ(p->Pool_Letters[i], p->Tile_Letters[i]);
  }
  // The two spaces are the ones before and after the answer, with the empty text between them.
  EXPECT_EQ(logCount("Fetch Values are =  "), 1u);
  EXPECT_EQ(logCount("Length is = 0 "), 1u);
  const std::string tooLong =
      "Vehicle.plist: answer of VEHICLE_1 has 15 letters, more than 14; the level is left empty";
  // Just the over-long answer is reported; for the other three cases the same line must be absent.
  EXPECT_EQ(logCount(tooLong), c.logsTooLong ? 1u : 0u);

  sound.clear();
  // One tile from each row. Both must stay in the pool (state 0), with no slot counted as filled
  // and no placing sound.
  tapTile(0);
  tapTile(9);
  EXPECT_EQ(p->Letter_State[0], 0);
  EXPECT_EQ(p->Letter_State[9], 0);
  EXPECT_EQ(p->Filled_Count, 0);
  EXPECT_EQ(sound.effectCount("Click_3.mp3"), 0u);

  platform->key(engine::KeyCode::KEY_BACK);
  // Leaves time for the change of screen to finish before the running screen's class is read.
  seconds(0.6);
  EXPECT_EQ(screenClass(), "Level_Screen");
}

// The last argument turns what into the test name's suffix. GoogleTest accepts only letters,
// digits and underscores there and needs each name to be unique, so a new case must follow both
// rules. Fifteen letters is the shortest answer that is too long.
INSTANTIATE_TEST_SUITE_P(Answers, PlayUnusableTest,
                         ::testing::Values(UnusableCase{"MissingList", false, "", false},
                                           UnusableCase{"EmptyAnswer", true, "", false},
                                           UnusableCase{"FifteenLetters", true, "ABCDEFGHIJKLMNO",
                                                        true},
                                           UnusableCase{"MissingKey", true, "-", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// Leaves through the button on the screen, where the parameterised test above uses the back key.
TEST_F(PlayTest, OverlongAnswerKeepsTheBackButton) {
  writeList(2, {"ABCDEFGHIJKLMNOPQRST"});
  Play_Screen* p = open(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Name_Length, 0);
  tapNode(p->Back_Btn);
  seconds(0.6);
  EXPECT_EQ(screenClass(), "Level_Screen");
}

// The nodes that are not in the grids: files, anchors, positions, scales, z orders, colours.
TEST_F(PlayTest, LayoutPlacesEveryFixedNode) {
  COIN_STORE = 1234;
  Play_Screen* p = open(1);
  ASSERT_NE(p, nullptr);
  struct Expect {
    const engine::Node* node;
    const char* file;
    engine::Vec2 anchor, pos;
    int z;
  };
  const engine::Vec2 c(0.5f, 0.5f);
  // Pop-up and level-complete nodes exist from the start but wait here, far outside the 768 x 1024
  // screen.
  const engine::Vec2 parked(500000, 500000);
  // Anchors explain the edge positions: the top frame hangs by its upper edge from y 1024, the
  // bottom frame stands on y 0, and the two hint buttons have their right edge at x 768.
  const Expect sprites[] = {
      {p->BG_Sprite, "playscreen_bg.png", c, {384, 512}, 0},
      {p->Top_Frame, "Top_Frame.png", {0.5f, 1}, {384, 1024}, 0},
      {p->Bottom_Frame, "Bottom_frame.png", {0.5f, 0}, {384, 0}, 0},
      {p->Logo_BG, "LOGO_BG.png", c, {384, 680}, 0},
      {p->Picture, "Animal_1.png", c, {384, 680}, 5},
      {p->Back_Btn, "BACK_BTN.png", c, {60, 900}, 5},
      {p->Name_Hint_Btn, "Name_Hint_BTN.png", {1, 0.5f}, {768, 600}, 5},
      {p->Remove_Char_Btn, "Remove_Char_BTN.png", {1, 0.5f}, {768, 750}, 5},
      {p->Coin_Frame, "Coin_frame.png", c, {660, 900}, 3},
      {p->Hint_Popup, "Popup_Frame_1.png", c, parked, 10},
      {p->Popup_Yes_Btn, "Popup_Yes.png", c, parked, 10},
      {p->Popup_No_Btn, "Popup_No.png", c, parked, 10},
      {p->Info_Popup, "Popup_Frame_2.png", c, parked, 10},
      {p->Popup_Ok_Btn, "Popup_Ok.png", c, parked, 10},
      {p->Complete_BG, "LC_BG.png", c, parked, 9},
      {p->Complete_Coin, "Coin_frame.png", c, parked, 10},
      {p->Home_Btn, "Home_BTN.png", c, parked, 10},
      {p->Next_Btn, "Next_BTN.png", c, parked, 10},
  };
  for (const auto& e : sprites) {
    SCOPED_TRACE(e.file);
    ASSERT_NE(e.node, nullptr);
    // The cast is valid only for sprites, so labels belong in the second table.
    EXPECT_EQ(static_cast<const engine::Sprite*>(e.node)->getFileName(), e.file);
    EXPECT_EQ(e.node->getAnchorPoint(), e.anchor);
    EXPECT_EQ(e.node->getPosition(), e.pos);
    EXPECT_EQ(e.node->getLocalZOrder(), e.z);
    EXPECT_EQ(e.node->getParent(), p);
    // Five nodes must start at scale 0: the two pop-up frames and their three buttons. The file
    // name has to be part of the test, because the home button, the next button and the completion
    // coin are parked at the same place and z order but at full scale.
    bool popup = e.z == 10 && e.pos == parked && std::string(e.file).rfind("Popup", 0) == 0;
    EXPECT_EQ(e.node->getScaleX(), popup ? 0.0f : 1.0f);
    EXPECT_EQ(e.node->getScaleY(), popup ? 0.0f : 1.0f);
  }
  EXPECT_EQ(p->Complete_BG->getOpacity(), 230);

  struct LabelExpect {
    const engine::Label* label;
    const char* text;
    float size;
    engine::Vec2 pos;
    int z;
    engine::Color3B colour;
  };
  const engine::Color3B white(255, 255, 255);
  // The progress text is the level played over the number of entries in the list.
  const LabelExpect labels[] = {
      {p->Progress_Label, "1/3", 50, {384, 900}, 3, white},
      {p->Coin_Label, "1234", 40, {690, 900}, 3, white},
      {p->Perfect_Label, "PERFECT !", 60, parked, 10, white},
      {p->Bonus_Label, "+10", 40, parked, 10, white},
  };
  for (const auto& e : labels) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(e.label->getString(), e.text);
    EXPECT_EQ(e.label->getFontFile(), "arial.ttf");
    EXPECT_EQ(e.label->getFontSize(), e.size);
    EXPECT_EQ(e.label->getPosition(), e.pos);
    EXPECT_EQ(e.label->getLocalZOrder(), e.z);
    EXPECT_EQ(e.label->getColor(), e.colour);
    EXPECT_EQ(e.label->getParent(), p);
  }
  // Prices sit on their buttons, in the buttons' own units.
  EXPECT_EQ(p->Hint_Cost_Label->getParent(), p->Name_Hint_Btn);
  EXPECT_EQ(p->Hint_Cost_Label->getString(), "30");
  EXPECT_EQ(p->Remove_Cost_Label->getParent(), p->Remove_Char_Btn);
  EXPECT_EQ(p->Remove_Cost_Label->getString(), "20");
  // The prices are children of the buttons, so (65, 35) is measured within the button and is the
  // same for both.
  for (const engine::Label* price : {p->Hint_Cost_Label, p->Remove_Cost_Label}) {
    EXPECT_EQ(price->getPosition(), engine::Vec2(65, 35));
    EXPECT_EQ(price->getScaleX(), 1.0f);
    EXPECT_EQ(price->getFontSize(), 30);
    EXPECT_EQ(price->getColor(), white);
  }
  for (int i = 0; i < 14; ++i) {
    // At the start the home boxes are what the player sees; the movable tiles lie hidden at the
    // same positions.
    EXPECT_TRUE(p->Letter_Home[i]->isVisible());
    EXPECT_FALSE(p->Letter_Tile[i]->isVisible());
    EXPECT_EQ(p->Letter_Label[i]->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(p->Letter_Label[i]->getFontSize(), 60);
    EXPECT_EQ(p->Letter_Tile[i]->getLocalZOrder(), 5);
    EXPECT_EQ(p->Letter_State[i], 0);
  }
  // Each tile's label is drawn above its box, every tile above the answer boxes.
  auto order = [&](const engine::Node* n) {
    auto& kids = p->getChildren();
    return std::find(kids.begin(), kids.end(), n) - kids.begin();
  };
  EXPECT_LT(order(p->Letter_Home[0]), order(p->Letter_Label[0]));
  EXPECT_LT(order(p->Answer_Box[2]), order(p->Letter_Home[0]));
  EXPECT_EQ(p->Complete_Effect, nullptr);
  EXPECT_TRUE(p->Input_Open);
  EXPECT_TRUE(p->Name_Hint_Ready);
  EXPECT_TRUE(p->Remove_Char_Ready);
}

// 1080x1920 is 576x1024 design units: x narrows to three quarters, y keeps its place.
TEST_F(PlayTest, NarrowScreenScalesXOnly) {
  // Must come before open(), which would otherwise launch at the default 768 x 1024; a later call
  // would change nothing.
  launchOnce(engine::Size(1080, 1920));
  Play_Screen* p = open(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Visible_Size, engine::Size(576, 1024));
  EXPECT_FLOAT_EQ(p->Scale_X, 0.75f);
  EXPECT_FLOAT_EQ(p->Scale_Y, 1.0f);
  // 85 * 0.75 = 63.75, with y unchanged.
  EXPECT_FLOAT_EQ(p->Letter_Tile[0]->getPositionX(), 63.75f);
  EXPECT_FLOAT_EQ(p->Letter_Tile[0]->getPositionY(), 220.0f);
  EXPECT_FLOAT_EQ(p->Answer_Box[0]->getPositionX(), 284 * 0.75f);
  // A braced list needs a single element type, hence the casts of the sprites and labels to their
  // common base.
  for (const engine::Node* n : {static_cast<const engine::Node*>(p->BG_Sprite),
                                static_cast<const engine::Node*>(p->Letter_Label[3]),
                                static_cast<const engine::Node*>(p->Coin_Label),
                                static_cast<const engine::Node*>(p->Next_Btn)}) {
    EXPECT_FLOAT_EQ(n->getScaleX(), 0.75f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 1.0f);
  }
  // The price follows its button, so it keeps its place and scale; a factor of its own would
  // narrow it twice, to 0.75 * 0.75.
  EXPECT_EQ(p->Hint_Cost_Label->getPosition(), engine::Vec2(65, 35));
  EXPECT_FLOAT_EQ(p->Hint_Cost_Label->getScaleX(), 1.0f);
  // 768 * 0.75 = 576, so the button still touches the right edge of the narrower screen.
  EXPECT_FLOAT_EQ(p->Name_Hint_Btn->getPositionX(), 576.0f);
  // Taps land on the narrowed tiles.
  tapTile(4);
  EXPECT_EQ(p->Letter_State[4], 1);
}

TEST_F(PlayTest, InspectionReportsMembersByName) {
  Play_Screen* p = open(2);
  ASSERT_NE(p, nullptr);
  playtest::Snapshot snap;
  p->inspect(snap);
  // at() throws for an unknown name, so each check also proves that the member was reported, even
  // where the expected pointer is null.
  EXPECT_EQ(snap.nodes.at("Back_Btn"), p->Back_Btn);
  EXPECT_EQ(snap.nodes.at("Letter_Tile[3]"), p->Letter_Tile[3]);
  // The array has one entry more than there are tiles. It is reported too, as null, and
  // Letter_State below likewise has 15 entries.
  EXPECT_EQ(snap.nodes.at("Letter_Tile[14]"), nullptr);
  EXPECT_EQ(snap.nodes.at("Answer_Box[0]"), p->Answer_Box[0]);
  // "CAT" fills slots 0 to 2, so slot 3 is the first one without a node.
  EXPECT_EQ(snap.nodes.at("Answer_Box[3]"), nullptr);
  EXPECT_EQ(snap.nodes.at("Complete_Effect"), nullptr);
  EXPECT_EQ(snap.nodes.count("Popup_Ok_Btn"), 1u);
  EXPECT_EQ(snap.ints.at("Name_Length"), 3);
  EXPECT_EQ(snap.strings.at("Name_Text"), "CAT");
  EXPECT_EQ(snap.bools.at("Input_Open"), true);
  EXPECT_EQ(snap.floats.at("Scale_X"), 1.0f);
  EXPECT_EQ(snap.arrays.at("Pool_Letters"),
            std::vector<int>(p->Pool_Letters, p->Pool_Letters + 14));
  EXPECT_EQ(snap.arrays.at("Letter_State").size(), 15u);
  EXPECT_EQ(snap.sizes.at("Visible_Size"), engine::Size(768, 1024));
  // Only the presence of the name is checked, not the point itself.
  EXPECT_EQ(snap.points.count("Touch_Location"), 1u);
}

}  // namespace
