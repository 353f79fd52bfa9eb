// Keyboard play's switch and the question hosts ask before they use a letter key themselves.
#include "game/app/keyboard_play.h"

#include "game/app/screen_layer.h"

namespace game {

namespace {
bool g_keyboardPlay = false;
}  // namespace

void setKeyboardPlay(bool on) { g_keyboardPlay = on; }

bool isKeyboardPlay() { return g_keyboardPlay; }

bool isTypingLetters() { return g_keyboardPlay && Screen_Layer::runningScreenTakesLetters(); }

}  // namespace game
