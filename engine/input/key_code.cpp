// Key codes: letters and digits to their key codes and back.
#include "engine/input/key_code.h"

namespace engine {

// Converts by offset from KEY_A and KEY_0, which relies on the 26 letter codes and the ten digit
// codes each being consecutive and ascending.
KeyCode keyCodeForLetter(char letter) {
  // Lower case folds to upper, so 'c' and 'C' both give KEY_A + 2.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return KeyCode::KEY_NONE;
  return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (letter - 'A'));
}

char letterForKeyCode(KeyCode key) {
  int k = static_cast<int>(key) - static_cast<int>(KeyCode::KEY_A);
  return k >= 0 && k < 26 ? static_cast<char>('A' + k) : 0;
}

KeyCode keyCodeForDigit(char digit) {
  if (digit < '0' || digit > '9') return KeyCode::KEY_NONE;
  return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (digit - '0'));
}

int digitForKeyCode(KeyCode key) {
  int k = static_cast<int>(key) - static_cast<int>(KeyCode::KEY_0);
  // Failure is -1 because 0 is a valid digit.
  return k >= 0 && k < 10 ? k : -1;
}

}  // namespace engine
