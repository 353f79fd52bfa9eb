// Play_Screen coins and pop-ups: buying a hint, the info and hint pop-ups with their bounce
// animations, the switch between play and pop-up input, the Yes action and the per-frame routine
// that stores the balance and credits rewarded coins.
#include "engine/actions/action_intervals.h"
#include "engine/actions/easing.h"
#include "engine/core/announce.h"
#include "engine/core/string_format.h"
#include "engine/input/event_dispatcher.h"
#include "game/app/game_state.h"
#include "game/bridge/ad_call_jni.h"
#include "game/play/play_scenes.h"
#include "game/play/play_screen.h"
#include "game/play/prices.h"

using engine::Vec2;

namespace {
constexpr float kPopupSeconds = 1.0f;
// The pop-ups in the tall layout: their buttons (80 units tall) 96 units, for a finger, the
// frames alike.
constexpr float kPopupFinger = 1.2f;
// Where each pop-up's nodes stand when open, in design units.
const Vec2 kHintOpened[] = {Vec2(384, 512), Vec2(264, 400), Vec2(504, 400)};
const Vec2 kInfoOpened[] = {Vec2(384, 512), Vec2(384, 400)};
}  // namespace

Vec2 Play_Screen::popupPoint(const Vec2& opened) const {
  return groupPoint(opened.x, opened.y, tallFactor(kPopupFinger));
}

void Play_Screen::placePopups() {
  engine::Sprite* hint[] = {Hint_Popup, Popup_Yes_Btn, Popup_No_Btn};
  engine::Sprite* info[] = {Info_Popup, Popup_Ok_Btn};
  for (int n = 0; n < 3; ++n) {
    hint[n]->stopAllActions();
    if (shownPopup_ == Shown::Hint) {
      hint[n]->setPosition(popupPoint(kHintOpened[n]));
      scaleNode(hint[n], kPopupFinger);
    } else {
      hint[n]->setPosition(designPoint(kParked, kParked));
      hint[n]->setScale(0);
    }
  }
  for (int n = 0; n < 2; ++n) {
    info[n]->stopAllActions();
    if (shownPopup_ == Shown::Info) {
      info[n]->setPosition(popupPoint(kInfoOpened[n]));
      scaleNode(info[n], kPopupFinger);
    } else {
      info[n]->setPosition(designPoint(kParked, kParked));
      info[n]->setScale(0);
    }
  }
}

void Play_Screen::GET_HINT(float /*dt*/) {
  // The screen is on its way out: the purchase would be paid for a level nobody plays on.
  if (leaving_) return;
  // Bought just before the answer was finished by hand, or on a level without an answer: there
  // is nothing left to help with, so nothing is charged and the hint stays for sale.
  const bool buying = Hint_Choice == kRemoveCharHint || Hint_Choice == kNameHint;
  if (buying && (Name_Length == 0 || answeredRight())) {
    if (Hint_Choice == kRemoveCharHint) Remove_Char_Ready = true;
    if (Hint_Choice == kNameHint) Name_Hint_Ready = true;
    return;
  }
  if (Hint_Choice == kRemoveCharHint) {
    COIN_STORE -= game::kRemoveCharPrice;
    announceCoins("Wrong letters removed. ", -game::kRemoveCharPrice);
    Remove_Char_Method();
    Remove_Char_Btn->setOpacity(100);
  } else if (Hint_Choice == kNameHint) {
    COIN_STORE -= game::kNameHintPrice;
    announceCoins("The name is shown. ", -game::kNameHintPrice);
    Name_Hint_Method();
  }
  storeCoins();
  showCoins();
  HINT_CHECK();
}

void Play_Screen::openPopup(engine::Sprite* const* nodes, const Vec2* openedAt, int count,
                            Shown which) {
  getEventDispatcher()->pauseEventListenersForTarget(this);
  shownPopup_ = which;
  const float k = tallFactor(kPopupFinger);
  for (int n = 0; n < count; ++n) {
    nodes[n]->setPosition(popupPoint(Vec2(384, 512)));
    nodes[n]->runAction(engine::EaseBounceOut::create(
        engine::Spawn::create(engine::ScaleTo::create(kPopupSeconds, Scale_X * k, Scale_Y * k),
                              engine::MoveTo::create(kPopupSeconds, popupPoint(openedAt[n])))));
  }
  scheduleOnce([this](float dt) { Release_Popup(dt); }, kPopupSeconds, "Release_Popup");
}

void Play_Screen::closePopup(engine::Sprite* const* nodes, int count) {
  getEventDispatcher()->pauseEventListenersForTarget(this);
  shownPopup_ = Shown::None;
  for (int n = 0; n < count; ++n) {
    nodes[n]->runAction(engine::EaseBounceIn::create(
        engine::Spawn::create(engine::ScaleTo::create(kPopupSeconds, 0.0f),
                              engine::MoveTo::create(kPopupSeconds, popupPoint(Vec2(384, 512))))));
  }
  scheduleOnce([this](float dt) { Release_Popup(dt); }, kPopupSeconds, "Release_Popup");
}

void Play_Screen::Show_Info_Popup() {
  engine::Sprite* nodes[] = {Info_Popup, Popup_Ok_Btn};
  openPopup(nodes, kInfoOpened, 2, Shown::Info);
  engine::announce("Not enough coins! Solve more levels to earn coins! OK: Enter.");
}

void Play_Screen::Out_Info_Popup() {
  engine::Sprite* nodes[] = {Info_Popup, Popup_Ok_Btn};
  closePopup(nodes, 2);
}

void Play_Screen::Show_Hint_Popup() {
  engine::Sprite* nodes[] = {Hint_Popup, Popup_Yes_Btn, Popup_No_Btn};
  openPopup(nodes, kHintOpened, 3, Shown::Hint);
  if (engine::isAnnouncing()) {
    engine::announce(engine::stringFormat(
        "Need more coins? Watch a video for %d coins? YES: Enter. NO: N.", game::kRewardCoins));
  }
}

void Play_Screen::Out_Hint_Popup() {
  engine::Sprite* nodes[] = {Hint_Popup, Popup_Yes_Btn, Popup_No_Btn};
  closePopup(nodes, 3);
}

void Play_Screen::Release_Popup(float /*dt*/) {
  getEventDispatcher()->resumeEventListenersForTarget(this);
  Input_Open = !Input_Open;
}

// Every pack offers the rewarded video behind the hint pop-up's Yes, the Animal pack included.
void Play_Screen::YES_METHOD(float /*dt*/) { AdCall_Jni::showChartBoostRewardVideo(); }

float Play_Screen::fingerFactor(const engine::Node* node) const {
  if (node == Back_Btn) return kBackFinger;
  if (node == Coin_Frame) return kCoinFinger;
  if (node == Next_Btn || node == Home_Btn) return kCompleteFinger;
  for (const engine::Node* popup :
       {Hint_Popup, Popup_Yes_Btn, Popup_No_Btn, Info_Popup, Popup_Ok_Btn}) {
    if (node == popup) return kPopupFinger;
  }
  return 1.0f;
}

void Play_Screen::update(float dt) {
  storeCoins();
  // Reading and clearing in one step: a reward the host raises meanwhile waits for the next frame.
  if (Play_Scene_1::reward.exchange(false)) {
    creditCoins(game::kRewardCoins);
    storeCoins();
    if (coinsComing_ > 0.0f) coinsComing_ = dt;  // the pulse ends with this frame
    announceCoins("", game::kRewardCoins);
  }
  showCoins();
  stepFeedback(dt);
}
