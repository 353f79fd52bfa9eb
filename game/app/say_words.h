// Saying the words: the answer spoken once when it turns green, and again on a tap on the
// picture (or the S key) of the completion panel. Hosts that have the voices (the desktop window,
// the page, the sim when asked) switch it on; off, as on the phone, nothing is said and the
// picture is no button. The player's "Say the words" choice, kept by the host, turns the speaking
// off and on.
#pragma once

#include <string>

namespace game {

// The host has voices: the picture of the completion panel says the word again.
void setVoiceHost(bool on);
bool isVoiceHost();
// The player's "Say the words" switch (on unless the host says otherwise).
void setSayTheWords(bool on);
bool isSayTheWords();
// Whether a word is said now: the host has voices and the player wants them.
bool saysWords();

// The voice file of an answer ("voice/PEAR.mp3"); empty for an answer that is not 1 to 14
// letters A-Z, which no voice file can belong to.
std::string voiceFile(const std::string& answer);

}  // namespace game
