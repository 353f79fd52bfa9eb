// Key codes delivered to keyboard listeners. The device's back key and the escape key share one
// code.
#pragma once

namespace engine {

enum class KeyCode : int {
  KEY_NONE = 0,
  KEY_ESCAPE = 6,
  KEY_BACK = KEY_ESCAPE,
  KEY_A = 124,
  KEY_B,
  KEY_C,
  KEY_D,
  KEY_E,
  KEY_F,
  KEY_G,
  KEY_H,
  KEY_I,
  KEY_J,
  KEY_K,
  KEY_L,
  KEY_M,
  KEY_N,
  KEY_O,
  KEY_P,
  KEY_Q,
  KEY_R,
  KEY_S,
  KEY_T,
  KEY_U,
  KEY_V,
  KEY_W,
  KEY_X,
  KEY_Y,
  KEY_Z,
  KEY_SPACE = 200,
  KEY_ENTER = 201,
  KEY_BACKSPACE = 202,
  KEY_0 = 210,
  KEY_1,
  KEY_2,
  KEY_3,
  KEY_4,
  KEY_5,
  KEY_6,
  KEY_7,
  KEY_8,
  KEY_9,
};

// KEY_A + (letter - 'A') for letters, KEY_NONE otherwise.
KeyCode keyCodeForLetter(char letter);
// The letter 'A'..'Z' of a letter key, 0 for any other key.
char letterForKeyCode(KeyCode key);
// KEY_0 + digit for '0'..'9', KEY_NONE otherwise.
KeyCode keyCodeForDigit(char digit);
// 0..9 for the digit keys, -1 for any other key.
int digitForKeyCode(KeyCode key);

}  // namespace engine
