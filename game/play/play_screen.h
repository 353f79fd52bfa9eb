// Play_Screen: the one implementation behind the five category play screens. It holds the state
// of one level (answer, pool of fourteen tiles, answer slots), lays the screen out, handles taps
// and the back key, checks the answer, completes the level, sells the two hints, runs the
// pop-ups and credits rewarded coins. A category class only chooses its table row.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/scene/label.h"
#include "engine/scene/particle_effect.h"
#include "engine/scene/sprite.h"
#include "game/app/category_table.h"
#include "game/app/routes.h"
#include "game/app/screen_layer.h"

class Play_Screen : public Screen_Layer {
 public:
  static constexpr int kTiles = 14;      // tiles in the pool
  static constexpr int kSlots = 15;      // room of the slot arrays
  static constexpr int kMaxAnswer = 14;  // longest usable answer: every letter needs a tile
  // Letter_State of a tile (and Removed_Mark's kRemoved).
  static constexpr int kInPool = 0;
  static constexpr int kPlaced = 1;
  static constexpr int kRemoved = 10;
  // Hint_Choice: the hint being bought.
  static constexpr int kRemoveCharHint = 1;
  static constexpr int kNameHint = 2;
  // Design positions far outside every screen: a parked node exists but can be neither seen nor
  // tapped; tiles removed by the hint go further still.
  static constexpr float kParked = 500000.0f;
  static constexpr float kGone = 5000000.0f;
  // How much larger the tall layout draws the tiles and answer boxes (90 units: 95, for a finger
  // on a narrow phone, still apart at 100 units' pitch) and the completion panel's buttons.
  static constexpr float kTileFinger = 1.06f;
  static constexpr float kCompleteFinger = 1.1f;

  // Layer hooks, in the order of their slots (the destructor is protected, below).
  void update(float dt) override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  // Plain members (the deferred ones take the scheduler's elapsed time and ignore it).
  void HINT_CHECK();
  void LEVEL_COMPLETE(float dt);
  void Show_Hint_Popup();
  void Out_Hint_Popup();
  void YES_METHOD(float dt);
  void Release_Popup(float dt);
  void GET_HINT(float dt);
  void Show_Info_Popup();
  void Out_Info_Popup();
  void Name_Compare();
  void Name_Method();
  void Alphabet_Method();
  void Name_Hint_Method();
  void Remove_Char_Method();

  const Category_Row& row() const { return *row_; }
  // Reports every named node and member (for the scripted host and the browser page).
  void inspect(engine::Inspector& inspector) const override;

  // The level's state (Touch_Location, Visible_Size, Scale_X and Scale_Y come from
  // Screen_Layer). Handles are non-owning: the scene graph owns the nodes.
  bool Input_Open = false;
  engine::Sprite* BG_Sprite = nullptr;
  engine::Sprite* Top_Frame = nullptr;
  engine::Sprite* Bottom_Frame = nullptr;
  engine::Sprite* Logo_BG = nullptr;
  engine::Sprite* Picture = nullptr;
  engine::Sprite* Back_Btn = nullptr;
  engine::Sprite* Name_Hint_Btn = nullptr;
  engine::Sprite* Remove_Char_Btn = nullptr;
  bool Name_Hint_Ready = false;
  bool Remove_Char_Ready = false;
  engine::Sprite* Letter_Tile[kSlots] = {};
  engine::Sprite* Letter_Home[kSlots] = {};
  engine::Sprite* Answer_Box[kSlots] = {};
  engine::Label* Letter_Label[kSlots] = {};
  int Answer_Filled[kSlots] = {};
  int Letter_State[kSlots] = {};
  int Letter_Pos_X = 0;
  int Letter_Pos_Y = 0;
  int Answer_Pos_X = 0;
  int Answer_Pos_Y = 0;
  int Name_Length = 0;
  int Move_Busy = 0;
  int Selected_Letter = 0;
  int Correct_Count = 0;
  int Filled_Count = 0;
  int Pool_Letters[kTiles] = {};
  int Name_Chars[kSlots] = {};
  int Filler_Letters[kTiles] = {};
  int Tile_Letters[kTiles] = {};
  engine::ParticleEffect* Complete_Effect = nullptr;
  std::string Name_Text;
  int Remove_Found = 0;
  int Removed_Mark[kTiles] = {};
  int Chars_Removed = 0;
  engine::Sprite* Coin_Frame = nullptr;
  engine::Label* Progress_Label = nullptr;
  engine::Label* Coin_Label = nullptr;
  engine::Label* Remove_Cost_Label = nullptr;
  engine::Label* Hint_Cost_Label = nullptr;
  engine::Sprite* Complete_BG = nullptr;
  engine::Sprite* Complete_Coin = nullptr;
  engine::Label* Perfect_Label = nullptr;
  engine::Label* Bonus_Label = nullptr;
  engine::Sprite* Next_Btn = nullptr;
  engine::Sprite* Home_Btn = nullptr;
  engine::Sprite* Hint_Popup = nullptr;
  engine::Sprite* Popup_Yes_Btn = nullptr;
  engine::Sprite* Popup_No_Btn = nullptr;
  int Hint_Choice = 0;
  bool Can_Remove_Char = false;
  bool Can_Name_Hint = false;
  engine::Sprite* Info_Popup = nullptr;
  engine::Sprite* Popup_Ok_Btn = nullptr;

 protected:
  explicit Play_Screen(const Category_Row& row) : row_(&row) {}
  ~Play_Screen() override = default;
  // Keyboard play. In play input a letter touches the first pool tile (lowest index) with that
  // letter and Backspace the tile in the highest filled slot; otherwise Enter or Space touch
  // NEXT, YES or OK, whichever is open, and N touches NO; in play input 1, 2 and 3 touch the
  // remove-letters hint, the name hint and the coin counter; where the host has voices, S
  // touches the solved level's picture. Each is the tap it stands for.
  void onPlayKey(engine::KeyCode key) override;
  // Enter or Space pressed while the completion panel or a pop-up is on its way, and N while
  // the hint pop-up opens, wait until it takes taps; other keys act only while it does.
  KeyTiming keyTiming(engine::KeyCode key) const override;
  bool takesLetters() const override { return Input_Open && !leaving_; }
  // What dispatchPlayInput or dispatchPopupInput would act on at the point.
  bool tapActsAt(const engine::Vec2& point) const override;

 private:
  // Which pop-up is open or opening, for laying the screen out again.
  enum class Shown { None, Hint, Info };
  void setUpLevel();
  void layOut();
  // layOut's rows of answer boxes and letter tiles.
  void addAnswerBoxes();
  void addLetterTiles();
  // The tall layout's places and scales for every node, from the level's state: tiles where
  // they are (home, an answer box, gone), pop-ups and the completion panel open or parked. A
  // change of view calls it again: what was moving is where it was going.
  void placeBoard();
  void layOutAgain() override;
  void placePopups();
  // The completion panel where LEVEL_COMPLETE shows it (parked before), the solved letters
  // hopping in their boxes.
  void placeCompletion();
  // How much larger the tall layout draws the node (tallFactor applies it).
  float fingerFactor(const engine::Node* node) const;
  // The place of the pop-up node n of the shown pop-up when open.
  engine::Vec2 popupPoint(const engine::Vec2& opened) const;
  engine::Sprite* addSprite(const char* file, const engine::Vec2& anchor, const engine::Vec2& pos,
                            int z);
  engine::Label* addLabel(const std::string& text, float fontSize, const engine::Vec2& pos, int z,
                          const engine::Color3B& color);
  bool hits(const engine::Node* node) const { return hitsAt(node, Touch_Location); }
  static bool hitsAt(const engine::Node* node, const engine::Vec2& point);
  void pressFeedback(engine::Node* button);
  void playEffect(const char* file) const;
  // Says the answer (its voice file, as an effect) where the host has voices and the player wants
  // them; a voice file not there (not yet arrived on the page) leaves the level silent.
  void sayAnswer() const;
  void storeCoins() const;
  // Tile `tile` leaves answer slot `slot` for its home box in the pool (its colour is left to
  // the caller).
  void sendTileHome(int tile, int slot);
  // Pool letters black, placed letters in `placed`; removed tiles keep theirs.
  void recolourLetters(const engine::Color3B& placed);
  // Adds coins to the balance, stopping at the largest int instead of overflowing.
  static void creditCoins(int amount);
  // Every slot holds its answer letter (true for an empty answer as well).
  bool answeredRight() const;
  // Follows a route away from this screen; from then on a pending purchase does nothing.
  void leave(game::Route route);
  void showCoins();
  void openPopup(engine::Sprite* const* nodes, const engine::Vec2* openedAt, int count,
                 Shown which);
  void closePopup(engine::Sprite* const* nodes, int count);
  void dispatchPlayInput();
  void dispatchPopupInput();
  // A touch-down on the node, as a tap there would be; false when no part of it is on screen.
  bool touchByKey(const engine::Node* node);
  // A tap on a hint button whose ready flag is set.
  void tapHint(engine::Sprite* button, bool* ready, bool affordable, int choice);

  // The hosts that are ours (game/app/host_feedback.h, play_feedback.cpp): a wrong answer's
  // shake, the coin counter's pulse while a reward is on its way, and what the screen announces
  // to a host that reads it out (engine/core/announce.h).
  void showWrong();
  void stepFeedback(float dt);
  void setRowDrawOffset(float dx);
  void announceLevel();
  static void announceCoins(const char* what, int change);

  const Category_Row* row_;
  bool leaving_ = false;
  static constexpr float kShakeSeconds = 0.4f;
  // The reward comes about a second after YES; the pulse gives up if none has come by then.
  static constexpr float kCoinsComingSeconds = 5.0f;
  float shakeLeft_ = 0.0f;    // seconds of the shake still to run
  float coinsComing_ = 0.0f;  // seconds the pulse still waits for a reward
  float pulseTime_ = 0.0f;
  Shown shownPopup_ = Shown::None;
  bool completed_ = false;  // LEVEL_COMPLETE has run
  // The design positions of the answer boxes and the tiles' home boxes.
  engine::Vec2 boxSpot_[kSlots];
  engine::Vec2 homeSpot_[kSlots];
};
