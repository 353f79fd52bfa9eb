// printf-style formatting into std::string.
#include "engine/core/string_format.h"

#include <cstdio>

namespace engine {

// Formats in at most two passes: the first fills a 256-byte stack buffer and learns the full
// length, the second runs only if the text did not fit. A null format or a formatting error gives
// an empty string.
std::string stringFormatV(const char* format, va_list args) {
  if (format == nullptr) return std::string();
  va_list copy;
  // vsnprintf uses up the list it is given, so the first pass gets a copy and args stays usable
  // for the second.
  va_copy(copy, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(&out[0], out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string stringFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = stringFormatV(format, args);
  va_end(args);
  return out;
}

}  // namespace engine
