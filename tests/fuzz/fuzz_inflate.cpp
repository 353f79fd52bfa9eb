// Fuzz target: the engine's zlib decoder never gives what stb_image's would not. The first two
// bytes are the output buffer's size, the rest the stream. When the engine's decoder accepts a
// stream, stb_image's must give the same bytes; and what it gives may not depend on what the
// buffer held before (it reads only bytes it wrote).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/inflate.h"
#include "stb_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t outSize = data[0] | static_cast<size_t>(data[1]) << 8;
  const uint8_t* in = data + 2;
  const size_t inSize = size - 2;
  std::vector<uint8_t> zeros(outSize, 0x00), ones(outSize, 0xff);
  const long got = engine::inflateZlibInto(in, inSize, zeros.data(), outSize);
  const long again = engine::inflateZlibInto(in, inSize, ones.data(), outSize);
  if (got != again) __builtin_trap();
  if (got < 0) return 0;
  if (static_cast<size_t>(got) > outSize) __builtin_trap();
  for (long i = 0; i < got; ++i)
    if (zeros[static_cast<size_t>(i)] != ones[static_cast<size_t>(i)]) __builtin_trap();
  std::vector<char> theirs(outSize + 1);
  const int stb =
      stbi_zlib_decode_buffer(theirs.data(), static_cast<int>(outSize),
                              reinterpret_cast<const char*>(in), static_cast<int>(inSize));
  if (stb != got) __builtin_trap();
  for (long i = 0; i < got; ++i)
    if (static_cast<uint8_t>(theirs[static_cast<size_t>(i)]) != zeros[static_cast<size_t>(i)])
      __builtin_trap();
  return 0;
}
