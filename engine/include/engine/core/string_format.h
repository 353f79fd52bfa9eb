// printf-style formatting into a std::string.
#pragma once

#include <cstdarg>
#include <string>

namespace engine {

// The text printf would print for format and its arguments, of any length.
std::string stringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with a va_list, which it may use up (va_copy it to use it again). A null format: "".
std::string stringFormatV(const char* format, va_list args);

}  // namespace engine
