// Image decoding with the shipped title background (the first frame's largest image): its zlib
// stream inflated by the engine's own inflater and by stb_image's, and the whole decode to RGBA
// (the row decoder: inflate, unfilter, palette).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/inflate.h"
#include "engine/render/texture.h"
#include "stb_image.h"

namespace {

const std::string kImage = std::string(PICNAME_ASSETS_DIR) + "/mainscreen_bg.png";

struct Png {
  std::vector<uint8_t> file, idat;
  size_t inflated = 0;  // (1 + width * bytes a pixel) * height
};

// PNG integers are big-endian. Building the value byte by byte gives the same result on any host
// and needs no alignment: 00 00 03 00 gives 768.
uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The file, its IDAT chunks joined, and the size they inflate to (8-bit images only).
const Png& titleBackground() {
  // Built on the first call and kept for the process. Each benchmark asks for it before its loop,
  // so reading and parsing the file stay off the clock.
  static const Png png = [] {
    Png p;
    std::ifstream in(kImage, std::ios::binary);
    p.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Samples per pixel, indexed by PNG colour type: 0 grey, 2 RGB, 3 palette index, 4 grey with
    // alpha, 6 RGBA. Types 1 and 5 do not exist, hence their zeros.
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    // Starts after the 8-byte signature. The 12 is a chunk's length, type and CRC fields around
    // its data. An unreadable file is empty, so the loop never runs and both results stay empty.
    for (size_t at = 8; at + 12 <= p.file.size();) {
      const uint8_t* chunk = p.file.data() + at;
      const uint32_t length = be32(chunk);
      if (at + 12 + length > p.file.size()) break;
      // Within the chunk, width is at 8, height at 12 and colour type at 17; the last test keeps
      // the table index in range. Each row carries one filter byte, so 768x1024 RGBA gives (1 +
      // 768 * 4) * 1024 = 3146752.
      if (std::memcmp(chunk + 4, "IHDR", 4) == 0 && length >= 13 && chunk[8 + 9] < 7)
        p.inflated = (1 + size_t{be32(chunk + 8)} * kChannels[chunk[8 + 9]]) * be32(chunk + 12);
      // The IDAT chunks carry one zlib stream cut at arbitrary points, so they are appended in
      // file order before inflating.
      if (std::memcmp(chunk + 4, "IDAT", 4) == 0)
        p.idat.insert(p.idat.end(), chunk + 8, chunk + 8 + length);
      at += 12 + length;
    }
    return p;
  }();
  return png;
}

void BM_InflateTitleBackgroundOwn(benchmark::State& state) {
  const Png& png = titleBackground();
  std::vector<uint8_t> out(png.inflated);
  for (auto _ : state) {
    const long got =
        engine::inflateZlibInto(png.idat.data(), png.idat.size(), out.data(), out.size());
    if (got != static_cast<long>(out.size())) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts inflated bytes, not compressed ones, as in the stb_image run, so the two
  // rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * png.inflated));
}
BENCHMARK(BM_InflateTitleBackgroundOwn)->Unit(benchmark::kMillisecond);

void BM_InflateTitleBackgroundStb(benchmark::State& state) {
  const Png& png = titleBackground();
  std::vector<uint8_t> out(png.inflated);
  for (auto _ : state) {
    // Writes into the preallocated buffer and returns the byte count, or -1 on failure, so the
    // size check below catches both short output and errors.
    const int got = stbi_zlib_decode_buffer(
        reinterpret_cast<char*>(out.data()), static_cast<int>(out.size()),
        reinterpret_cast<const char*>(png.idat.data()), static_cast<int>(png.idat.size()));
    if (got != static_cast<int>(out.size())) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * png.inflated));
}
BENCHMARK(BM_InflateTitleBackgroundStb)->Unit(benchmark::kMillisecond);

void BM_DecodeTitleBackgroundToRgba(benchmark::State& state) {
  const Png& png = titleBackground();
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  for (auto _ : state) {
    // Takes the whole file rather than the joined IDAT data, so finding the chunks is part of the
    // measured time.
    if (!engine::Texture::decodePngPixels(png.file.data(), png.file.size(), width, height, rgba))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_DecodeTitleBackgroundToRgba)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
