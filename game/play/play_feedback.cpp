// Play_Screen on the hosts that are ours: a wrong answer shakes its row (drawn only: the boxes'
// positions, which placing a tile reads, stay put), the coin counter pulses from YES until the
// rewarded coins arrive, and the screen announces what it shows and what changes on it.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/announce.h"
#include "engine/core/string_format.h"
#include "game/app/game_state.h"
#include "game/app/host_feedback.h"
#include "game/play/play_screen.h"
#include "game/play/prices.h"

namespace {
constexpr float kShakeDesignPixels = 14.0f;
constexpr float kShakeHertz = 6.0f;
constexpr float kPulseHertz = 2.5f;
constexpr float kPi = 3.14159265358979f;
}  // namespace

void Play_Screen::showWrong() {
  if (game::isHostFeedback()) shakeLeft_ = kShakeSeconds;
  engine::announce("Not right yet");
}

void Play_Screen::setRowDrawOffset(float dx) {
  const engine::Vec2 offset(dx, 0.0f);
  for (int s = 0; s < Name_Length; ++s) Answer_Box[s]->setDrawOffset(offset);
  for (int i = 0; i < kTiles; ++i) {
    // A tile taken back during the shake is drawn at home, unshaken.
    const engine::Vec2 own = Letter_State[i] == kPlaced ? offset : engine::Vec2();
    Letter_Tile[i]->setDrawOffset(own);
    Letter_Label[i]->setDrawOffset(own);
  }
}

void Play_Screen::stepFeedback(float dt) {
  if (shakeLeft_ > 0.0f) {
    shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
    const float t = kShakeSeconds - shakeLeft_;
    const float fade = shakeLeft_ / kShakeSeconds;
    setRowDrawOffset(kShakeDesignPixels * Scale_X * fade * std::sin(2.0f * kPi * kShakeHertz * t));
  }
  if (coinsComing_ > 0.0f) {
    coinsComing_ = std::max(0.0f, coinsComing_ - dt);
    pulseTime_ += dt;
    const float grow =
        coinsComing_ > 0.0f ? 0.2f * std::fabs(std::sin(kPi * kPulseHertz * pulseTime_)) : 0.0f;
    const float k = tallFactor(kCoinFinger) * (1.0f + grow);
    Coin_Label->setScale(Scale_X * k, Scale_Y * k);
    if (coinsComing_ == 0.0f) pulseTime_ = 0.0f;
  }
}

void Play_Screen::announceCoins(const char* what, int change) {
  if (!engine::isAnnouncing()) return;
  engine::announce(engine::stringFormat("%s%s %d coins, %d coins", what,
                                        change < 0 ? "Minus" : "Plus",
                                        change < 0 ? -change : change, COIN_STORE));
}

void Play_Screen::announceLevel() {
  if (!engine::isAnnouncing()) return;
  const Category_Row& r = row();
  std::string tiles;
  for (int i = 0; i < kTiles; ++i) {
    tiles += engine::stringFormat(i == 0 ? "%c" : ", %c", Pool_Letters[i]);
  }
  announceOnceShown(engine::stringFormat(
      "%s, level %d of %d, %d letters. Tiles: %s. %d coins. Type the letters; Backspace takes the "
      "last one back. Hints: 1 removes the wrong letters for %d coins, 2 shows the name for %d "
      "coins, 3 for more coins.",
      r.category, *r.progress, *r.level_count, Name_Length, tiles.c_str(), COIN_STORE,
      game::kRemoveCharPrice, game::kNameHintPrice));
}
