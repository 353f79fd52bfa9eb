// Base64: one decoder for every embedded binary the engine reads.
#include "engine/core/base64.h"

namespace engine {

namespace {

// Turns base64 text into bytes in one pass: each character becomes a 6-bit value that is shifted
// into an accumulator, and a byte is written as soon as eight bits are waiting.
int digitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t digits = 0;
  bool padding = false;
  for (char c : text) {
    if (isSpace(c)) continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    const int d = digitValue(c);
    if (d < 0 || padding) return false;
    // Fewer than eight bits wait between digits, so the mask drops only bits already written. "TW"
    // is 19 then 22: acc is 1238 with 12 bits, and shifting by 4 gives 77, 'M'.
    acc = ((acc << 6) | static_cast<uint32_t>(d)) & 0xFFFFFFu;
    bits += 6;
    ++digits;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // A remainder of 1 leaves six bits, too few for a byte; 2 yields one more byte and 3 yields two.
  return digits % 4 != 1;
}

}  // namespace engine
