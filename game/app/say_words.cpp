// The switches of saying the words and the voice file's name of an answer.
#include "game/app/say_words.h"

namespace game {

namespace {
bool g_voiceHost = false;
bool g_sayTheWords = true;
constexpr size_t kLongestAnswer = 14;
}  // namespace

void setVoiceHost(bool on) { g_voiceHost = on; }

bool isVoiceHost() { return g_voiceHost; }

void setSayTheWords(bool on) { g_sayTheWords = on; }

bool isSayTheWords() { return g_sayTheWords; }

bool saysWords() { return g_voiceHost && g_sayTheWords; }

std::string voiceFile(const std::string& answer) {
  if (answer.empty() || answer.size() > kLongestAnswer) return std::string();
  for (char c : answer) {
    if (c < 'A' || c > 'Z') return std::string();
  }
  return "voice/" + answer + ".mp3";
}

}  // namespace game
