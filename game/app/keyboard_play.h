// Keyboard play: letters, Backspace, Enter, Space, N and 1-5 stand for the taps they name on the
// screens. Hosts with a keyboard (the desktop window, the page, the sim when asked) switch it on;
// off, as on the phone, every key but back is ignored.
#pragma once

namespace game {

void setKeyboardPlay(bool on);
bool isKeyboardPlay();

// Whether the running screen takes letter keys as letters now (a play screen in play input), so
// a host knows whether a letter key is the game's or its own (M mutes elsewhere).
bool isTypingLetters();

}  // namespace game
