// Fuzz target: the two ways a PNG is decoded agree. The row path (the 8-bit, non-interlaced
// images the game ships) and the whole-image path must accept and refuse the same files and give
// the same pixels; and the whole-image path, run twice over memory scribbled with different bytes
// first, must give the same pixels both times (none may come from memory the decoder never wrote).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "fuzz_support.h"

namespace {

struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool operator==(const Decoded& o) const {
    return ok == o.ok && width == o.width && height == o.height && rgba == o.rgba;
  }
};

// Leaves the given byte in a stretch of the stack below this frame and in freed heap blocks of
// the sizes a small image's decode asks for, where a decoder's uninitialised memory comes from.
__attribute__((noinline)) void scribble(uint8_t byte) {
  volatile uint8_t stack[32768];
  for (size_t i = 0; i < sizeof stack; ++i) stack[i] = byte;
  for (size_t size = 16; size <= 65536; size *= 2) {
    void* block = std::malloc(size);
    if (block == nullptr) continue;
    std::memset(block, byte, size);
    std::free(block);
  }
}

__attribute__((noinline)) Decoded wholeImage(const uint8_t* data, size_t size, uint8_t byte) {
  scribble(byte);
  Decoded d;
  d.ok = engine::Texture::decodePng(data, size, [&](int w, int h, const uint8_t* rgba) {
    d.width = w;
    d.height = h;
    d.rgba.assign(rgba, rgba + static_cast<size_t>(w) * h * 4u);
  });
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::LogDrop drop;
  engine::setLogSink(&drop);
  Decoded rows;
  scribble(0x5a);
  rows.ok = engine::Texture::decodePngPixels(data, size, rows.width, rows.height, rows.rgba);
  const Decoded first = wholeImage(data, size, 0x00);
  const Decoded second = wholeImage(data, size, 0xff);
  if (!(first == second)) __builtin_trap();
  if (!(rows == first)) __builtin_trap();
  return 0;
}
