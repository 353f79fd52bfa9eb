// Play_Screen creation: start values, the level set-up (answer, pool, shuffle), the layout of
// every node, the listeners and the per-frame callback; plus the small helpers the other play
// files share and the inspection report.
#include "game/play/play_screen.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/string_format.h"
#include "engine/scene/inspector.h"
#include "engine/store/settings_store.h"
#include "game/app/category_lists.h"
#include "game/app/game_state.h"
#include "game/play/prices.h"

using engine::Color3B;
using engine::Vec2;

namespace {

const Vec2 kCentre(0.5f, 0.5f);
// The picture grows with the middle of a tall screen, up to this much (it stays clear of the
// hint buttons at the right edge).
constexpr float kPictureMost = 1.3f;

// x of the first answer slot for an answer of the given length.
int firstSlotX(int length) {
  // Boxes stand 100 units apart, so the start moves left as the answer grows: three letters stand
  // at 284, 384 and 484, centred on the design middle of 384. Seven letters fill a row from 85 to
  // 685; longer answers start there too and wrap in addAnswerBoxes. Lengths below three also take
  // 85.
  switch (length) {
    case 3:
      return 284;
    case 4:
      return 230;
    case 5:
      return 185;
    case 6:
      return 140;
    default:
      return 85;
  }
}

}  // namespace

// Builds the level in a fixed order: the start values, then the letters, then the nodes that show
// them. scheduleUpdate comes after layOut because update() writes to Coin_Label through showCoins.
bool Play_Screen::init() {
  if (!Layer::init()) return false;

  listenToKeys();

  // Release_Popup flips this flag instead of setting it, so it has to start as true (play input)
  // for each pop-up opening and closing to land on the right side.
  Input_Open = true;
  Remove_Char_Ready = true;
  Name_Hint_Ready = true;
  // These are running cursors, not constants: addLetterTiles and addAnswerBoxes move them on as
  // they place each node. Answer_Pos_X is missing here because it depends on the answer's length
  // and is set in setUpLevel.
  Letter_Pos_X = 85;
  Letter_Pos_Y = 220;
  Answer_Pos_Y = 450;
  Selected_Letter = 0;
  Move_Busy = 0;
  Correct_Count = 0;
  Filled_Count = 0;
  Remove_Found = 0;
  Chars_Removed = 0;
  Hint_Choice = 0;
  Can_Remove_Char = false;
  Can_Name_Hint = false;

  setUpLevel();
  layOut();

  HINT_CHECK();
  scheduleUpdate();
  listenToTouches();
  announceLevel();
  return true;
}

// Turns the current progress number into the answer and a shuffled pool of fourteen letters. It
// creates no nodes; layOut reads the results, and picks the picture by the same progress value,
// which therefore must not change between the two calls.
void Play_Screen::setUpLevel() {
  const Category_Row& r = row();
  const engine::Dictionary& list = game::categoryList(r);
  if (r.logs_total_count) engine::log("Total count is %d", static_cast<int>(list.count()));

  std::string key = engine::stringFormat(r.key_format, *r.progress);
  std::string answer = list.valueForKey(key);
  // Every letter of the answer needs a tile and a slot: a longer answer cannot be played, so the
  // level is set up as for a missing one instead of overrunning the pool.
  if (answer.size() > static_cast<size_t>(kMaxAnswer)) {
    engine::log("%s: answer of %s has %d letters, more than %d; the level is left empty",
                r.list_file, key.c_str(), static_cast<int>(answer.size()), kMaxAnswer);
    // With the answer empty, Name_Length becomes 0: no answer boxes are made, all fourteen tiles
    // get random letters, and GET_HINT charges nothing.
    answer.clear();
  }
  engine::log("Fetch Values are = %s ", answer.c_str());

  // The length counts bytes, and each byte gets its own slot and tile.
  Name_Length = static_cast<int>(answer.size());
  engine::log("Length is = %d ", Name_Length);
  Answer_Pos_X = firstSlotX(Name_Length);
  Name_Text = answer;

  for (int s = 0; s < Name_Length; ++s) {
    // The cast through signed char gives the same number whether plain char is signed or not; byte
    // 201 becomes -55 everywhere. Pool_Letters uses the same cast below, so an answer letter and
    // its tile hold equal values.
    Name_Chars[s] = static_cast<int>(static_cast<signed char>(answer[s]));
    engine::log("Char is = %c ", Name_Chars[s]);
  }

  // The first Name_Length entries are the answer itself, so it can always be spelled; the rest are
  // random capitals, 65 to 90, which may repeat letters of the answer. Filler_Letters stays 0 at
  // the answer's positions.
  for (int p = 0; p < kTiles; ++p) {
    if (p < Name_Length) {
      Pool_Letters[p] = static_cast<int>(static_cast<signed char>(answer[p]));
    } else {
      int f = 65 + static_cast<int>(engine::randomArc4() % 26u);
      Pool_Letters[p] = f;
      Filler_Letters[p] = f;
    }
    engine::log("Array SEQ is %d = %c ", p, Filler_Letters[p]);
  }

  // Fisher-Yates shuffle: step i swaps entry i with one of 0 to i, itself included. Without it the
  // answer would stand in reading order at the front of the pool.
  for (int i = 1; i < kTiles; ++i) {
    int j = static_cast<int>(engine::randomLrand48() % (i + 1));
    std::swap(Pool_Letters[i], Pool_Letters[j]);
  }

  for (int i = 0; i < kTiles; ++i) {
    Tile_Letters[i] = Pool_Letters[i];
    engine::log("Rand SEQ -->  %c", Tile_Letters[i]);
  }

  readVisibleSize();
}

// Creates the nodes of the board, the pop-ups and the completion panel once, at their phone
// positions. Only Complete_Effect is not made here. Pop-ups and the completion panel wait parked,
// so that showing them only needs existing nodes to be moved and scaled.
void Play_Screen::layOut() {
  const Category_Row& r = row();
  BG_Sprite = addSprite("playscreen_bg.png", kCentre, designPoint(384, 512), 0);
  Top_Frame = addSprite("Top_Frame.png", Vec2(0.5f, 1.0f), designPoint(384, 1024), 0);
  Bottom_Frame = addSprite("Bottom_frame.png", Vec2(0.5f, 0.0f), designPoint(384, 0), 0);
  Logo_BG = addSprite("LOGO_BG.png", kCentre, designPoint(384, 680), 0);
  Picture = addSprite(engine::stringFormat(r.picture_format, *r.progress).c_str(), kCentre,
                      designPoint(384, 680), 5);
  Back_Btn = addSprite("BACK_BTN.png", kCentre, designPoint(60, 900), 5);

  addAnswerBoxes();
  addLetterTiles();

  // The anchor is the middle of the right side, so at x 768 the button lies flush with the right
  // edge of the design area and extends to the left.
  Name_Hint_Btn = addSprite("Name_Hint_BTN.png", Vec2(1.0f, 0.5f), designPoint(768, 600), 5);
  // The price sits in the button's own coordinates and takes the button's scale.
  Hint_Cost_Label = engine::Label::createWithTTF(engine::stringFormat("%d", game::kNameHintPrice),
                                                 "arial.ttf", 30);
  Hint_Cost_Label->setAnchorPoint(kCentre);
  Hint_Cost_Label->setPosition(65, 35);
  Name_Hint_Btn->addChild(Hint_Cost_Label, 0);

  Remove_Char_Btn = addSprite("Remove_Char_BTN.png", Vec2(1.0f, 0.5f), designPoint(768, 750), 5);
  Remove_Cost_Label = engine::Label::createWithTTF(
      engine::stringFormat("%d", game::kRemoveCharPrice), "arial.ttf", 30);
  Remove_Cost_Label->setAnchorPoint(kCentre);
  Remove_Cost_Label->setPosition(65, 35);
  Remove_Char_Btn->addChild(Remove_Cost_Label, 0);

  Progress_Label = addLabel(engine::stringFormat("%d/%d", *r.progress, *r.level_count), 50,
                            designPoint(384, 900), 3, Color3B::WHITE);
  Coin_Frame = addSprite("Coin_frame.png", kCentre, designPoint(660, 900), 3);
  Coin_Label = addLabel(engine::stringFormat("%d", COIN_STORE), 40, designPoint(690, 900), 3,
                        Color3B::WHITE);

  const Vec2 parked = designPoint(kParked, kParked);
  Hint_Popup = addSprite("Popup_Frame_1.png", kCentre, parked, 10);
  Popup_Yes_Btn = addSprite("Popup_Yes.png", kCentre, parked, 10);
  Popup_No_Btn = addSprite("Popup_No.png", kCentre, parked, 10);
  Info_Popup = addSprite("Popup_Frame_2.png", kCentre, parked, 10);
  Popup_Ok_Btn = addSprite("Popup_Ok.png", kCentre, parked, 10);
  for (engine::Sprite* popup :
       {Hint_Popup, Popup_Yes_Btn, Popup_No_Btn, Info_Popup, Popup_Ok_Btn}) {
    // Scale 0 is the starting point of the opening animation: openPopup moves the nodes to the
    // middle and lets ScaleTo grow them from whatever scale they have.
    popup->setScale(0.0f * Scale_X, 0.0f * Scale_Y);
  }

  // Layer 9 puts the panel's background over the board, whose nodes use 0 to 5, and under its own
  // labels and buttons at 10.
  Complete_BG = addSprite("LC_BG.png", kCentre, parked, 9);
  Complete_BG->setOpacity(230);
  Complete_Coin = addSprite("Coin_frame.png", kCentre, parked, 10);
  Perfect_Label = addLabel("PERFECT !", 60, parked, 10, Color3B::WHITE);
  Bonus_Label =
      addLabel(engine::stringFormat("+%d", game::kLevelAward), 40, parked, 10, Color3B::WHITE);
  Home_Btn = addSprite("Home_BTN.png", kCentre, parked, 10);
  Next_Btn = addSprite("Next_BTN.png", kCentre, parked, 10);

  // The phone's layout is the one above; the tall layout places the same nodes its own way.
  if (Tall_Layout) placeBoard();
}

// One empty box per letter of the answer, seven to a row.
void Play_Screen::addAnswerBoxes() {
  // Only the first Name_Length entries of Answer_Box get a node; the others stay null, so loops
  // over the boxes must stop at Name_Length.
  for (int s = 0; s < Name_Length; ++s) {
    Answer_Filled[s] = 0;
    // Kept in design units, before designPoint converts them, so that placeBoard can work out the
    // position again for another view.
    boxSpot_[s] = Vec2(static_cast<float>(Answer_Pos_X), static_cast<float>(Answer_Pos_Y));
    Answer_Box[s] = addSprite("Blank_Box.png", kCentre, designPoint(Answer_Pos_X, Answer_Pos_Y), 4);
    Answer_Box[s]->setTag(0);
    Answer_Pos_X += 100;
    // The seventh box ends the row. With nine letters, slots 0 to 6 stand at x 85 to 685 and y
    // 450, and slots 7 and 8 at x 85 and 185 and y 350.
    if (s == 6) {
      Answer_Pos_X = 85;
      Answer_Pos_Y -= 100;
    }
  }
}

// The letter tiles in their pool, seven to a row: a home box, the tile and its letter.
void Play_Screen::addLetterTiles() {
  for (int i = 0; i < kTiles; ++i) {
    Letter_State[i] = kInPool;
    Removed_Mark[i] = 0;
    homeSpot_[i] = Vec2(static_cast<float>(Letter_Pos_X), static_cast<float>(Letter_Pos_Y));
    Vec2 home = designPoint(Letter_Pos_X, Letter_Pos_Y);
    Letter_Home[i] = addSprite("Name_Box.png", kCentre, home, 5);
    Letter_Home[i]->setVisible(true);
    // The tile starts hidden at the same spot as its home box, so at first the player sees the
    // home box with the letter on it.
    Letter_Tile[i] = addSprite("Name_Box.png", kCentre, home, 5);
    Letter_Tile[i]->setVisible(false);
    Letter_Tile[i]->setTag(Pool_Letters[i]);
    Letter_Label[i] =
        addLabel(engine::stringFormat("%c", Pool_Letters[i]), 60, home, 5, Color3B::BLACK);
    // The tag starts as the letter's code, but placeBoard reads it as an answer slot once
    // Letter_State is kPlaced. Check the state before giving the tag a meaning.
    Letter_Label[i]->setTag(Pool_Letters[i]);
    Letter_Pos_X += 100;
    if (i == 6) {
      Letter_Pos_X = 85;
      Letter_Pos_Y -= 100;
    }
  }
}

// Recomputes positions and scales from the level's state and the stored design spots, never from
// the old screen positions except to tell whether a tile is at home. It runs at the end of layOut
// for a tall screen and again through layOutAgain, where Tall_Layout may be either value.
void Play_Screen::placeBoard() {
  placeBackground(BG_Sprite, designPoint(384, 512));
  hangFromTop(Top_Frame);
  standOnBottom(Bottom_Frame);
  const float picture = std::min(kPictureMost, middleStretch());
  for (engine::Sprite* node : {Logo_BG, Picture}) {
    node->setPosition(designPoint(384, 680));
    scaleNode(node, picture);
  }
  Back_Btn->setPosition(designPoint(60, 900));
  scaleNode(Back_Btn, kBackFinger);
  // The boxes move before the tiles because a placed tile copies its box's new position further
  // down.
  for (int s = 0; s < Name_Length; ++s) {
    Answer_Box[s]->setPosition(designPoint(boxSpot_[s].x, boxSpot_[s].y));
    scaleNode(Answer_Box[s], kTileFinger);
  }
  for (int i = 0; i < kTiles; ++i) {
    // Where the tile is now: in its home box, in an answer box, or gone off the board.
    const Vec2 at = Letter_Label[i]->getPosition();
    // Both positions must still be the old ones, so this test comes before the home box is moved.
    // Exact comparison works because a resting label and its box were given the same computed
    // point.
    const bool home = at == Letter_Home[i]->getPosition();
    const int slot = Letter_Label[i]->getTag();
    Letter_Home[i]->setPosition(designPoint(homeSpot_[i].x, homeSpot_[i].y));
    scaleNode(Letter_Home[i], kTileFinger);
    // Off the board is the default; only a placed tile with a valid slot, or a pool tile found at
    // home, gets a place on it.
    Vec2 to = designPoint(kGone, kGone);
    // The range check keeps the tag from reaching an Answer_Box entry that is null or outside the
    // array.
    if (Letter_State[i] == kPlaced && slot >= 0 && slot < Name_Length) {
      to = Answer_Box[slot]->getPosition();
    } else if (Letter_State[i] == kInPool && home) {
      to = Letter_Home[i]->getPosition();
    }
    for (engine::Node* node : {static_cast<engine::Node*>(Letter_Tile[i]),
                               static_cast<engine::Node*>(Letter_Label[i])}) {
      // A move still running would carry the node on to a point of the old layout, so it is
      // stopped before the new position is set.
      node->stopAllActions();
      node->setPosition(to);
      scaleNode(node, kTileFinger);
    }
  }
  Name_Hint_Btn->setPosition(designPoint(768, 600));
  Remove_Char_Btn->setPosition(designPoint(768, 750));
  Progress_Label->setPosition(designPoint(384, 900));
  Coin_Frame->setPosition(designPoint(Tall_Layout ? kTallCoinX : 660, 900));
  scaleNode(Coin_Frame, kCoinFinger);
  Coin_Label->setPosition(designPoint(Tall_Layout ? kTallCoinX + 45 : 690, 900));
  scaleNode(Coin_Label, kCoinFinger);
  // An action stopped halfway can leave a button at an in-between scale, so the scale is set again
  // afterwards. fingerFactor gives 1 for the two hint buttons.
  for (engine::Node* node : {Back_Btn, Name_Hint_Btn, Remove_Char_Btn}) {
    node->stopAllActions();
    scaleNode(node, fingerFactor(node));
  }
  if (Complete_Effect != nullptr) Complete_Effect->setPosition(designPoint(384, 512));
  // A pop-up that was still moving jumps to its final place. Its scheduled Release_Popup is not
  // cancelled and still switches the input when its time comes.
  placePopups();
  placeCompletion();
}

void Play_Screen::layOutAgain() { placeBoard(); }
// Gives the sprite the plain screen scale; any enlargement for the tall layout is applied later by
// placeBoard.
engine::Sprite* Play_Screen::addSprite(const char* file, const Vec2& anchor, const Vec2& pos,
                                       int z) {
  engine::Sprite* sprite = engine::Sprite::create(file);
  sprite->setAnchorPoint(anchor);
  sprite->setPosition(pos);
  sprite->setScale(Scale_X, Scale_Y);
  addChild(sprite, z);
  return sprite;
}

engine::Label* Play_Screen::addLabel(const std::string& text, float fontSize, const Vec2& pos,
                                     int z, const Color3B& color) {
  engine::Label* label = engine::Label::createWithTTF(text, "arial.ttf", fontSize);
  label->setAnchorPoint(kCentre);
  label->setPosition(pos);
  label->setScale(Scale_X, Scale_Y);
  label->setColor(color);
  addChild(label, z);
  return label;
}

// Plays nothing unless MUSIC is exactly 1.
void Play_Screen::playEffect(const char* file) const {
  if (MUSIC == 1) engine::SoundEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

// Writes the balance as it stands in COIN_STORE, so callers change that first. update() calls this
// at the start of each frame and again after crediting a reward, GET_HINT after a purchase.
void Play_Screen::storeCoins() const {
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  store->setIntegerForKey(COIN_STORE_KEY, COIN_STORE);
  store->flush();
}

// The limit is tested by subtraction because the sum itself could overflow, which is undefined for
// int. With 20 coins of room left, adding 50 gives the largest int. The amount must not be
// negative, or the subtraction would overflow. Storing and showing the result is left to the
// caller.
void Play_Screen::creditCoins(int amount) {
  COIN_STORE = COIN_STORE > std::numeric_limits<int>::max() - amount
                   ? std::numeric_limits<int>::max()
                   : COIN_STORE + amount;
}

void Play_Screen::showCoins() { Coin_Label->setString(engine::stringFormat("%d", COIN_STORE)); }

// The raw arrays carry no length, so each count here must match the array's declaration: kSlots
// for the slot arrays, kTiles for the pool arrays.
void Play_Screen::inspect(engine::Inspector& in) const {
  auto ints = [](const int* values, int n) { return std::vector<int>(values, values + n); };
  auto nodes = [&in](const std::string& name, const auto* list, int n) {
    for (int i = 0; i < n; ++i) in.node(name + "[" + std::to_string(i) + "]", list[i]);
  };
  in.member("Category", std::string(row().category));
  in.member("Touch_Location", Touch_Location);
  in.member("Visible_Size", Visible_Size);
  in.member("Scale_X", Scale_X);
  in.member("Scale_Y", Scale_Y);
  in.member("Input_Open", Input_Open);
  in.node("BG_Sprite", BG_Sprite);
  in.node("Top_Frame", Top_Frame);
  in.node("Bottom_Frame", Bottom_Frame);
  in.node("Logo_BG", Logo_BG);
  in.node("Picture", Picture);
  in.node("Back_Btn", Back_Btn);
  in.node("Name_Hint_Btn", Name_Hint_Btn);
  in.node("Remove_Char_Btn", Remove_Char_Btn);
  in.member("Name_Hint_Ready", Name_Hint_Ready);
  in.member("Remove_Char_Ready", Remove_Char_Ready);
  // Only fourteen tiles are created, so entry 14 of the tile, home and label arrays is reported as
  // null.
  nodes("Letter_Tile", Letter_Tile, kSlots);
  nodes("Letter_Home", Letter_Home, kSlots);
  nodes("Answer_Box", Answer_Box, kSlots);
  nodes("Letter_Label", Letter_Label, kSlots);
  in.member("Answer_Filled", ints(Answer_Filled, kSlots));
  in.member("Letter_State", ints(Letter_State, kSlots));
  // After set-up the cursors show where the next node would go: 785 and 120 for the pool, and 685
  // and 450 for a five-letter answer.
  in.member("Letter_Pos_X", Letter_Pos_X);
  in.member("Letter_Pos_Y", Letter_Pos_Y);
  in.member("Answer_Pos_X", Answer_Pos_X);
  in.member("Answer_Pos_Y", Answer_Pos_Y);
  in.member("Name_Length", Name_Length);
  in.member("Move_Busy", Move_Busy);
  in.member("Selected_Letter", Selected_Letter);
  in.member("Correct_Count", Correct_Count);
  in.member("Filled_Count", Filled_Count);
  in.member("Pool_Letters", ints(Pool_Letters, kTiles));
  in.member("Name_Chars", ints(Name_Chars, kSlots));
  in.member("Filler_Letters", ints(Filler_Letters, kTiles));
  in.member("Tile_Letters", ints(Tile_Letters, kTiles));
  in.node("Complete_Effect", Complete_Effect);
  in.member("Name_Text", Name_Text);
  in.member("Remove_Found", Remove_Found);
  in.member("Removed_Mark", ints(Removed_Mark, kTiles));
  in.member("Chars_Removed", Chars_Removed);
  in.node("Coin_Frame", Coin_Frame);
  in.node("Progress_Label", Progress_Label);
  in.node("Coin_Label", Coin_Label);
  in.node("Remove_Cost_Label", Remove_Cost_Label);
  in.node("Hint_Cost_Label", Hint_Cost_Label);
  in.node("Complete_BG", Complete_BG);
  in.node("Complete_Coin", Complete_Coin);
  in.node("Perfect_Label", Perfect_Label);
  in.node("Bonus_Label", Bonus_Label);
  in.node("Next_Btn", Next_Btn);
  in.node("Home_Btn", Home_Btn);
  in.node("Hint_Popup", Hint_Popup);
  in.node("Popup_Yes_Btn", Popup_Yes_Btn);
  in.node("Popup_No_Btn", Popup_No_Btn);
  in.member("Hint_Choice", Hint_Choice);
  in.member("Can_Remove_Char", Can_Remove_Char);
  in.member("Can_Name_Hint", Can_Name_Hint);
  in.node("Info_Popup", Info_Popup);
  in.node("Popup_Ok_Btn", Popup_Ok_Btn);
}
