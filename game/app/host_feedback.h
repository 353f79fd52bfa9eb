// What the game adds on the hosts that are ours (the desktop window, the page, the sim when
// asked), never on the phone: a wrong answer shakes its row as well as turning red, and the coin
// counter pulses while a rewarded video's coins are on their way.
#pragma once

namespace game {

void setHostFeedback(bool on);
bool isHostFeedback();

}  // namespace game
