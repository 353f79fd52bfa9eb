// Play_Screen input: the touch point, the touch-down dispatcher with its two modes (play input,
// pop-up input), placing and taking back tiles, the answer check and the back key.
#include <string>

#include "engine/actions/action_intervals.h"
#include "engine/core/announce.h"
#include "engine/core/log.h"
#include "engine/core/string_format.h"
#include "engine/scene/particle_effect.h"
#include "game/app/host_feedback.h"
#include "game/app/say_words.h"
#include "game/play/play_screen.h"

using engine::Color3B;

// A node of no extent (a closed pop-up shrunk to scale 0) is never hit: with edges included, its
// empty box would otherwise still "contain" the one point it sits on.
bool Play_Screen::hitsAt(const engine::Node* node, const engine::Vec2& point) {
  if (node == nullptr) return false;
  engine::Rect box = node->getBoundingBox();
  return box.size.width > 0 && box.size.height > 0 && box.containsPoint(point);
}

bool Play_Screen::tapActsAt(const engine::Vec2& point) const {
  if (leaving_) return false;
  if (!Input_Open) {
    for (const engine::Node* button :
         {static_cast<const engine::Node*>(Next_Btn), static_cast<const engine::Node*>(Home_Btn),
          static_cast<const engine::Node*>(Popup_Yes_Btn),
          static_cast<const engine::Node*>(Popup_No_Btn),
          static_cast<const engine::Node*>(Popup_Ok_Btn)}) {
      if (hitsAt(button, point)) return true;
    }
    return false;
  }
  if (hitsAt(Back_Btn, point) || (Name_Hint_Ready && hitsAt(Name_Hint_Btn, point)) ||
      (Remove_Char_Ready && hitsAt(Remove_Char_Btn, point)) ||
      (hitsAt(Coin_Frame, point) && !isScheduled("GET_HINT"))) {
    return true;
  }
  for (int i = 0; i < kTiles; ++i) {
    if ((Letter_State[i] == kInPool || Letter_State[i] == kPlaced) &&
        hitsAt(Letter_Tile[i], point)) {
      return true;
    }
  }
  return false;
}

void Play_Screen::pressFeedback(engine::Node* button) {
  playEffect("Click_2.mp3");
  const float k = tallFactor(fingerFactor(button));
  button->runAction(engine::Sequence::create(
      engine::ScaleTo::create(0.2f, 0.8f * Scale_X * k, 0.8f * Scale_Y * k),
      engine::ScaleTo::create(0.2f, Scale_X * k, Scale_Y * k)));
}

bool Play_Screen::touchByKey(const engine::Node* node) {
  engine::Vec2 point;
  if (!keyTouchPoint(node, &point)) return false;
  Touch_Location = point;
  if (Input_Open) {
    dispatchPlayInput();
  } else {
    dispatchPopupInput();
  }
  return true;
}

void Play_Screen::onPlayKey(engine::KeyCode key) {
  if (leaving_) return;
  if (Input_Open) {
    if (const char letter = engine::letterForKeyCode(key)) {
      for (int i = 0; i < kTiles; ++i) {
        if (Letter_State[i] == kInPool && Pool_Letters[i] == letter) {
          touchByKey(Letter_Tile[i]);
          return;
        }
      }
    } else if (key == engine::KeyCode::KEY_BACKSPACE) {
      for (int s = Name_Length - 1; s >= 0; --s) {
        if (Answer_Filled[s] != 1) continue;
        for (int i = 0; i < kTiles; ++i) {
          if (Letter_State[i] == kPlaced && Letter_Label[i]->getTag() == s) {
            touchByKey(Letter_Tile[i]);
            return;
          }
        }
        return;
      }
    } else if (const int digit = engine::digitForKeyCode(key); digit >= 1 && digit <= 3) {
      const engine::Node* buttons[] = {Remove_Char_Btn, Name_Hint_Btn, Coin_Frame};
      touchByKey(buttons[digit - 1]);
    }
    return;
  }
  if (key == engine::KeyCode::KEY_ENTER || key == engine::KeyCode::KEY_SPACE) {
    for (const engine::Node* button :
         {static_cast<engine::Node*>(Next_Btn), static_cast<engine::Node*>(Popup_Yes_Btn),
          static_cast<engine::Node*>(Popup_Ok_Btn)}) {
      if (touchByKey(button)) return;
    }
  } else if (key == engine::KeyCode::KEY_N) {
    touchByKey(Popup_No_Btn);
  } else if (key == engine::KeyCode::KEY_S && completed_ && game::isVoiceHost()) {
    touchByKey(Picture);
  }
}

Screen_Layer::KeyTiming Play_Screen::keyTiming(engine::KeyCode key) const {
  if (leaving_) return KeyTiming::Never;
  const bool yes = key == engine::KeyCode::KEY_ENTER || key == engine::KeyCode::KEY_SPACE;
  const bool no = key == engine::KeyCode::KEY_N;
  // Solved: NEXT comes with the completion panel.
  if (yes && isScheduled("LEVEL_COMPLETE")) return KeyTiming::Later;
  if (takesTaps()) return KeyTiming::Now;
  // Paused listeners with play input still open: a pop-up is opening (closing, it is shut).
  if (!Input_Open) return KeyTiming::Never;
  if (yes) return KeyTiming::Later;
  if (no && Hint_Popup->getNumberOfRunningActions() > 0) return KeyTiming::Later;
  return KeyTiming::Never;
}

bool Play_Screen::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
  trackTouch(touch);
  // The mode is read once: a row that closes play input does not switch the rows of this touch.
  if (Input_Open) {
    dispatchPlayInput();
  } else {
    dispatchPopupInput();
  }
  return true;
}

void Play_Screen::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
  trackTouch(touch);
}

void Play_Screen::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
  trackTouch(touch);
}

// Every row is tested against the same point; every row that is hit acts, in order.
void Play_Screen::dispatchPlayInput() {
  if (hits(Back_Btn)) {
    pressFeedback(Back_Btn);
    leave(game::Route::PlayBack);
  }
  if (hits(Name_Hint_Btn) && Name_Hint_Ready) {
    tapHint(Name_Hint_Btn, &Name_Hint_Ready, Can_Name_Hint, kNameHint);
  }
  if (hits(Remove_Char_Btn) && Remove_Char_Ready) {
    tapHint(Remove_Char_Btn, &Remove_Char_Ready, Can_Remove_Char, kRemoveCharHint);
  }
  for (int i = 0; i < kTiles; ++i) {
    if (!hits(Letter_Tile[i])) continue;
    Move_Busy = 0;
    Selected_Letter = i;
    if (Letter_State[i] == kInPool) {
      Name_Method();
    } else if (Letter_State[i] == kPlaced) {
      Alphabet_Method();
    }
  }
  // The coin counter offers the hint pop-up (more coins for a rewarded video). Not while a hint
  // purchase is pending: a reveal landing during the opening would solve the level, and the
  // pop-up's Release_Popup would then reopen play input on the solved level.
  if (hits(Coin_Frame) && !isScheduled("GET_HINT")) {
    pressFeedback(Coin_Frame);
    Show_Hint_Popup();
  }
}

// A hint the balance covers is sold now and paid 0.5 s later; one it does not opens the info
// pop-up and stays for sale.
void Play_Screen::tapHint(engine::Sprite* button, bool* ready, bool affordable, int choice) {
  pressFeedback(button);
  if (affordable) {
    *ready = false;
    Hint_Choice = choice;
    scheduleOnce([this](float dt) { GET_HINT(dt); }, 0.5f, "GET_HINT");
  } else {
    Show_Info_Popup();
  }
}

void Play_Screen::dispatchPopupInput() {
  if (hits(Next_Btn)) {
    pressFeedback(Next_Btn);
    leave(game::Route::PlayNext);
  }
  if (hits(Home_Btn)) {
    pressFeedback(Home_Btn);
    leave(game::Route::PlayHome);
  }
  if (hits(Popup_Yes_Btn)) {
    pressFeedback(Popup_Yes_Btn);
    if (game::isHostFeedback()) coinsComing_ = kCoinsComingSeconds;
    Out_Hint_Popup();
    scheduleOnce([this](float dt) { YES_METHOD(dt); }, 1.0f, "YES_METHOD");
  }
  if (hits(Popup_No_Btn)) {
    pressFeedback(Popup_No_Btn);
    Out_Hint_Popup();
  }
  if (hits(Popup_Ok_Btn)) {
    pressFeedback(Popup_Ok_Btn);
    Out_Info_Popup();
  }
  // Where the host has voices, the solved level's picture says its word again.
  if (completed_ && game::isVoiceHost() && hits(Picture)) sayAnswer();
}

void Play_Screen::Name_Method() {
  const int k = Selected_Letter;
  for (int s = 0; s < Name_Length; ++s) {
    if (Answer_Filled[s] != 0 || Move_Busy != 0) continue;
    playEffect("Click_3.mp3");
    Move_Busy = 1;
    Answer_Filled[s] = 1;
    Letter_State[k] = kPlaced;
    Letter_Home[k]->setVisible(false);
    Letter_Label[k]->setColor(Color3B::WHITE);
    Letter_Tile[k]->setPosition(Answer_Box[s]->getPosition());
    Letter_Label[k]->setPosition(Answer_Box[s]->getPosition());
    Letter_Label[k]->setTag(s);
    Answer_Box[s]->setTag(Pool_Letters[k]);
    Filled_Count += 1;
    if (engine::isAnnouncing())
      engine::announce(engine::stringFormat("%c placed", Pool_Letters[k]));
    Name_Compare();
    engine::log("is name %d = false ", Pool_Letters[k]);
  }
}

void Play_Screen::Alphabet_Method() {
  const int k = Selected_Letter;
  for (int s = 0; s < Name_Length; ++s) {
    if (s != Letter_Label[k]->getTag() || Answer_Filled[s] != 1 || Move_Busy != 0) continue;
    playEffect("Click_3.mp3");
    Move_Busy = 1;
    sendTileHome(k, s);
    if (engine::isAnnouncing()) {
      engine::announce(engine::stringFormat("%c taken back", Pool_Letters[k]));
    }
  }
  // Colours the tile that went home black and clears the red of a wrong full answer.
  recolourLetters(Color3B::WHITE);
}

void Play_Screen::sendTileHome(int tile, int slot) {
  Answer_Filled[slot] = 0;
  Letter_State[tile] = kInPool;
  Letter_Home[tile]->setVisible(true);
  Letter_Tile[tile]->setPosition(Letter_Home[tile]->getPosition());
  Letter_Label[tile]->setPosition(Letter_Home[tile]->getPosition());
  Filled_Count -= 1;
  Answer_Box[slot]->setTag(0);
  Letter_Label[tile]->setTag(Pool_Letters[tile]);
}

void Play_Screen::recolourLetters(const Color3B& placed) {
  for (int i = 0; i < kTiles; ++i) {
    if (Letter_State[i] == kInPool) Letter_Label[i]->setColor(Color3B::BLACK);
    if (Letter_State[i] == kPlaced) Letter_Label[i]->setColor(placed);
  }
}

void Play_Screen::Name_Compare() {
  Correct_Count = 0;
  for (int s = 0; s < Name_Length; ++s) {
    if (Answer_Box[s]->getTag() == Name_Chars[s]) {
      Correct_Count += 1;
      engine::log("count = %d ", Correct_Count);
      if (Correct_Count != Name_Length) continue;
      for (int i = 0; i < kTiles; ++i) {
        if (Letter_State[i] == kPlaced) Letter_Label[i]->setColor(Color3B::GREEN);
      }
      Input_Open = false;
      engine::log("***** level complete *****");
      sayAnswer();
      Complete_Effect = engine::ParticleEffect::create("Complete_Part.plist");
      Complete_Effect->setPosition(designPoint(384, 512));
      addChild(Complete_Effect, 100);
      scheduleOnce([this](float dt) { LEVEL_COMPLETE(dt); }, 1.0f, "LEVEL_COMPLETE");
    } else if (Filled_Count == Name_Length) {
      // Runs once per wrong slot, as the check walks the slots.
      playEffect("Click_1.mp3");
      recolourLetters(Color3B::RED);
    }
  }
  if (Filled_Count == Name_Length && Correct_Count != Name_Length) showWrong();
}

void Play_Screen::onKeyReleased(engine::KeyCode key, engine::Event* /*event*/) {
  if (key != engine::KeyCode::KEY_BACK) return;
  leave(game::Route::PlayBack);
}

void Play_Screen::leave(game::Route route) {
  leaving_ = true;
  game::follow(route, row().number);
}

bool Play_Screen::answeredRight() const {
  for (int s = 0; s < Name_Length; ++s) {
    if (Answer_Box[s]->getTag() != Name_Chars[s]) return false;
  }
  return true;
}
