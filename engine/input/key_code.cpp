// Key codes: letters to their key codes.
#include "engine/input/key_code.h"

namespace engine {

KeyCode keyCodeForLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return KeyCode::KEY_NONE;
  return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (letter - 'A'));
}

}  // namespace engine
