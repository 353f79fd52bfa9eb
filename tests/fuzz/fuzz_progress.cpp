// Fuzz target: the progress file reader (a file the player picks, so outside input). Whatever it
// refuses comes with a reason and leaves the result untouched; whatever it accepts holds values
// the game can use and writes back to a file that reads to the same values. Each input is also
// tried with its closing line's checksum made right, so that mutated keys and values get past
// the checksum to the checks behind it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/store/settings_text.h"
#include "host/progress/progress_file.h"

namespace {

bool same(const progress::Progress& a, const progress::Progress& b) {
  for (int i = 0; i < 5; ++i)
    if (a.steps[i] != b.steps[i]) return false;
  return a.coins == b.coins;
}

void readOne(const std::string& text) {
  progress::Progress out;
  out.coins = -7;  // a value read() never accepts, to see that a refusal leaves it alone
  std::string error;
  if (!progress::read(text, out, error)) {
    if (error.empty() || out.coins != -7) __builtin_trap();
    return;
  }
  if (out.coins < 0) __builtin_trap();
  for (int step : out.steps)
    if (step < 1) __builtin_trap();
  progress::Progress again;
  if (!progress::read(progress::write(out), again, error) || !same(again, out)) __builtin_trap();
}

// The text with the checksum of its last "end COUNT CRC" line recomputed over what precedes it
// (after the first line, which the checksum does not cover); empty when there is no such line.
std::string withRightChecksum(const std::string& text) {
  size_t body = text.find('\n');
  size_t end = text.rfind("\nend ");
  if (body == std::string::npos || end == std::string::npos || end < body) return std::string();
  size_t crcAt = text.find(' ', end + 5);
  if (crcAt == std::string::npos) return std::string();
  uint32_t crc = engine::SettingsText::crc32(text.data() + body + 1, end + 1 - (body + 1));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc));
  size_t lineEnd = text.find('\n', crcAt);
  return text.substr(0, crcAt + 1) + hex +
         (lineEnd == std::string::npos ? "" : text.substr(lineEnd));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  readOne(text);
  const std::string fixed = withRightChecksum(text);
  if (!fixed.empty() && fixed != text) readOne(fixed);
  return 0;
}
