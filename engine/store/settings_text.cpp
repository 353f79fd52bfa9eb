// SettingsText: writes and reads the checksummed text form of the settings store.
#include "engine/store/settings_text.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/store/settings_store.h"

namespace engine {

namespace {

// A decimal int in [lo, hi] with an optional minus sign and nothing else. Digits accumulate as a
// magnitude that stops as soon as it passes the range, so no length of input overflows.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && s[i] == '-') {
    neg = true;
    ++i;
  }
  // An empty string or a lone "-" has no digits; without this test it would pass as 0.
  if (i == s.size()) return false;
  // Both bounds' magnitudes fit an unsigned long long (lo may be LLONG_MIN).
  const unsigned long long limit =
      neg ? (lo < 0 ? 0ull - static_cast<unsigned long long>(lo) : 0ull)
          : (hi > 0 ? static_cast<unsigned long long>(hi) : 0ull);
  unsigned long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    const unsigned digit = static_cast<unsigned>(s[i] - '0');
    // Tested before the multiply, so v never exceeds limit. With hi = INT_MAX, v = 214748364 may
    // take a 7 but not an 8; after a minus sign with lo = INT_MIN the 8 fits too.
    if (v > limit / 10 || (v == limit / 10 && digit > limit % 10)) return false;
    v = v * 10 + digit;
  }
  if (neg) {
    // "-0" reads as 0. Zero needs its own branch because v - 1 below would wrap.
    if (v == 0) {
      if (lo > 0) return false;
      out = 0;
    } else {
      // A magnitude of 2^63 does not fit a long long, but v - 1 does, so LLONG_MIN is reached
      // without overflow. For v = 5 this is -4 - 1 = -5.
      out = -static_cast<long long>(v - 1) - 1;
    }
  } else {
    // The limit enforced only hi here, so a positive lo is checked separately.
    if (static_cast<long long>(v) < lo) return false;
    out = static_cast<long long>(v);
  }
  return true;
}

}  // namespace

// The common reflected CRC-32, one table lookup per byte. Stored files depend on it: a changed
// constant would make parse reject them.
uint32_t SettingsText::crc32(const char* data, size_t size) {
  static uint32_t table[256];
  // A local static is initialised once, with concurrent first callers waiting, so the table is
  // full before any lookup.
  static bool ready = [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    return true;
  }();
  (void)ready;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i)
    crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Keys are written unescaped, so they must hold no space or newline; isValidKey ensures that on
// the way in. The map's order makes equal maps give equal text.
std::string SettingsText::serialize(const std::map<std::string, int>& values) {
  std::string text = kHeader;
  text += '\n';
  for (const auto& kv : values) {
    text += kv.first;
    text += ' ';
    text += std::to_string(kv.second);
    text += '\n';
  }
  // The checksum covers the header and all entries with their newlines, but not this closing line.
  char end[64];
  std::snprintf(end, sizeof end, "end %zu %08x\n", values.size(),
                static_cast<unsigned>(crc32(text.data(), text.size())));
  text += end;
  return text;
}

// Succeeds only at a closing line whose count and checksum match and which ends the text. Every
// failure leaves out empty, so a caller never sees half the settings.
bool SettingsText::parse(const std::string& text, std::map<std::string, int>& out,
                         std::string* error) {
  out.clear();
  auto fail = [&](const std::string& why) {
    out.clear();
    if (error) *error = why;
    return false;
  };
  if (text.empty()) return fail("empty file");
  size_t pos = 0;
  int lineNo = 0;
  for (;;) {
    size_t start = pos;
    if (start >= text.size())
      return fail("truncated after line " + std::to_string(lineNo) + ", no closing line");
    size_t nl = text.find('\n', start);
    // Serialized lines all end in a newline, so a last line without one was cut short.
    if (nl == std::string::npos) return fail("truncated at line " + std::to_string(lineNo + 1));
    std::string line = text.substr(start, nl - start);
    pos = nl + 1;
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo);
    if (lineNo == 1) {
      if (line != kHeader) return fail("bad header");
      continue;
    }
    // The closing line has two fields after "end"; an entry for a key named "end" has one.
    if (line.compare(0, 4, "end ") == 0 && line.find(' ', 4) != std::string::npos) {
      size_t sp = line.find(' ', 4);
      if (sp == std::string::npos) return fail("bad closing line");
      long long count = 0;
      if (!parseInt(line.substr(4, sp - 4), 0, LLONG_MAX, count)) return fail("bad closing line");
      std::string hex = line.substr(sp + 1);
      // Exactly what %08x produces; eight hex digits also fit 32 bits, so strtoul needs no error
      // check.
      if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
        return fail("bad closing line");
      if (static_cast<size_t>(count) != out.size())
        return fail("closing line counts " + std::to_string(count) + " keys, file has " +
                    std::to_string(out.size()));
      uint32_t want = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
      // start is the offset of the closing line, so this hashes the same bytes serialize did.
      if (crc32(text.data(), start) != want) return fail("checksum mismatch");
      // The checksum does not cover anything past the closing line, so appended text is caught
      // here.
      if (pos != text.size()) return fail("data after the closing line");
      return true;
    }
    size_t sp = line.find(' ');
    if (sp == std::string::npos || sp == 0) return fail("bad " + where);
    std::string key = line.substr(0, sp);
    if (!SettingsStore::isValidKey(key)) return fail("bad key at " + where);
    long long value = 0;
    // The whole rest of the line must be the number: "a 5 " fails on its trailing space.
    if (!parseInt(line.substr(sp + 1), INT_MIN, INT_MAX, value))
      return fail("bad value at " + where);
    if (!out.emplace(key, static_cast<int>(value)).second) return fail("duplicate key at " + where);
  }
}

}  // namespace engine
