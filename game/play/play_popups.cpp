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
}  // namespace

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

void Play_Screen::openPopup(engine::Sprite* const* nodes, const Vec2* openedAt, int count) {
  getEventDispatcher()->pauseEventListenersForTarget(this);
  for (int n = 0; n < count; ++n) {
    nodes[n]->setPosition(designPoint(384, 512));
    nodes[n]->runAction(engine::EaseBounceOut::create(engine::Spawn::create(
        engine::ScaleTo::create(kPopupSeconds, Scale_X, Scale_Y),
        engine::MoveTo::create(kPopupSeconds, designPoint(openedAt[n].x, openedAt[n].y)))));
  }
  scheduleOnce([this](float dt) { Release_Popup(dt); }, kPopupSeconds, "Release_Popup");
}

void Play_Screen::closePopup(engine::Sprite* const* nodes, int count) {
  getEventDispatcher()->pauseEventListenersForTarget(this);
  for (int n = 0; n < count; ++n) {
    nodes[n]->runAction(engine::EaseBounceIn::create(
        engine::Spawn::create(engine::ScaleTo::create(kPopupSeconds, 0.0f),
                              engine::MoveTo::create(kPopupSeconds, designPoint(384, 512)))));
  }
  scheduleOnce([this](float dt) { Release_Popup(dt); }, kPopupSeconds, "Release_Popup");
}

void Play_Screen::Show_Info_Popup() {
  engine::Sprite* nodes[] = {Info_Popup, Popup_Ok_Btn};
  const Vec2 opened[] = {Vec2(384, 512), Vec2(384, 400)};
  openPopup(nodes, opened, 2);
  engine::announce("Not enough coins! Solve more levels to earn coins! OK: Enter.");
}

void Play_Screen::Out_Info_Popup() {
  engine::Sprite* nodes[] = {Info_Popup, Popup_Ok_Btn};
  closePopup(nodes, 2);
}

void Play_Screen::Show_Hint_Popup() {
  engine::Sprite* nodes[] = {Hint_Popup, Popup_Yes_Btn, Popup_No_Btn};
  const Vec2 opened[] = {Vec2(384, 512), Vec2(264, 400), Vec2(504, 400)};
  openPopup(nodes, opened, 3);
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
