// Play_Screen level completion: lifts the solved answer above the completion panel and makes
// its letters hop, shows the panel, advances and stores the category's progress, awards and
// stores 10 coins, and asks for a full-screen advertisement on every second completion. Where the
// host has voices, the solved answer is said.
#include <string>

#include "engine/actions/action.h"
#include "engine/actions/action_intervals.h"
#include "engine/core/announce.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/string_format.h"
#include "engine/store/settings_store.h"
#include "game/app/game_state.h"
#include "game/app/say_words.h"
#include "game/bridge/ad_call_jni.h"
#include "game/play/play_screen.h"
#include "game/play/prices.h"

void Play_Screen::placeCompletion() {
  if (!completed_) {
    const engine::Vec2 parked = designPoint(kParked, kParked);
    for (engine::Node* node :
         {static_cast<engine::Node*>(Complete_BG), static_cast<engine::Node*>(Complete_Coin),
          static_cast<engine::Node*>(Perfect_Label), static_cast<engine::Node*>(Bonus_Label),
          static_cast<engine::Node*>(Home_Btn), static_cast<engine::Node*>(Next_Btn)}) {
      node->setPosition(parked);
      scaleNode(node, fingerFactor(node));
    }
    return;
  }
  for (int i = 0; i < kTiles; ++i) {
    if (Letter_State[i] != kPlaced) continue;
    engine::Label* letter = Letter_Label[i];
    letter->stopAllActions();
    letter->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::JumpTo::create(1.0f, letter->getPosition(), 10.0f, 1),
                                 engine::DelayTime::create(1.0f))));
  }
  placeBackground(Complete_BG, designPoint(384, 512));
  Complete_Coin->setPosition(designPoint(384, 250));
  Perfect_Label->setPosition(designPoint(384, 900));
  Bonus_Label->setPosition(designPoint(410, 250));
  Home_Btn->setPosition(designPoint(184, 100));
  Next_Btn->setPosition(designPoint(584, 100));
  for (engine::Node* node : {Home_Btn, Next_Btn}) {
    node->stopAllActions();
    scaleNode(node, kCompleteFinger);
  }
}

void Play_Screen::LEVEL_COMPLETE(float /*dt*/) {
  playEffect("magic_effect.mp3");

  LOAD_ADD += 1;
  if (LOAD_ADD == 2) {
    AdCall_Jni::showFullScreenAd();
    LOAD_ADD = 0;
  }

  // Re-ordering counts as a new arrival, so each letter lands above its box and all of them
  // above the panel's background (also z 9, added at creation).
  reorderChild(Logo_BG, 9);
  reorderChild(Picture, 9);
  for (int s = 0; s < Name_Length; ++s) reorderChild(Answer_Box[s], 9);
  for (int i = 0; i < kTiles; ++i) {
    if (Letter_State[i] != kPlaced) continue;
    engine::Label* letter = Letter_Label[i];
    letter->setColor(engine::Color3B::WHITE);
    reorderChild(letter, 9);
  }
  completed_ = true;
  placeCompletion();

  // A progress at or above the count (also one left above it by a shorter list) wraps to 1.
  const Category_Row& r = row();
  if (*r.progress < *r.level_count) {
    *r.progress += 1;
  } else {
    *r.progress = 1;
  }
  // Progress and its coins go to the file in one flush: a kill can never keep the one without
  // the other.
  creditCoins(game::kLevelAward);
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  store->setIntegerForKey(*r.progress_key, *r.progress);
  store->setIntegerForKey(COIN_STORE_KEY, COIN_STORE);
  store->flush();
  showCoins();
  if (engine::isAnnouncing()) {
    engine::announce(engine::stringFormat("Right: %s. Plus %d coins, %d coins. NEXT: Enter.",
                                          Name_Text.c_str(), game::kLevelAward, COIN_STORE));
  }
}

void Play_Screen::sayAnswer() const {
  if (!game::saysWords()) return;
  const std::string file = game::voiceFile(Name_Text);
  // On the page the voices come last: a level solved before its voice is in stays silent.
  if (file.empty() || !engine::FileUtils::getInstance()->isFileExist(file)) {
    engine::log("voice: no voice file for '%s'; the word is not said", Name_Text.c_str());
    return;
  }
  playEffect(file.c_str());
}
