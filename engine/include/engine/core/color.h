// Colours: 8-bit RGB for node tints, 8-bit RGBA and float RGBA.
#pragma once

#include <cstdint>

namespace engine {

// Plain colour values that default to white, opaque where there is alpha, so an unset colour
// multiplied in as a tint changes nothing.
struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color3B& o) const { return !(*this == o); }
  // Only declared here, as the type is still incomplete; the values need a definition in one
  // source file.
  static const Color3B WHITE, BLACK, RED, GREEN;
};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Alpha counts too: (0, 0, 0, 0) and (255, 255, 255, 0) differ though both are fully
  // transparent.
  bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  static const Color4B BLACK, WHITE;
};

// An aggregate without constructors: Color4F{1, 0, 0} is red with alpha left at 1.
struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
};

}  // namespace engine
