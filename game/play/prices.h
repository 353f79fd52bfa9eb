// Coins: what the two hints cost and what the player earns. The play screen's price labels and
// its completion bonus label are formatted from these values.
#pragma once

namespace game {

constexpr int kRemoveCharPrice = 20;  // the remove-wrong-letters hint
constexpr int kNameHintPrice = 30;    // the reveal-the-name hint
constexpr int kLevelAward = 10;       // every completed level
constexpr int kRewardCoins = 100;     // every reward the host grants (e.g. a watched video)

}  // namespace game
