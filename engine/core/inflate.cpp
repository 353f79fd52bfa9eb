// Inflate: gzip and zlib streams through stb_image's inflater, into buffers that grow up to the
// caller's cap (the inflater refuses to write past the end of the buffer it is given, and says
// so apart from damage: stb_image is built with its terse failure reasons).
#include "engine/core/inflate.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "stb_image.h"

namespace engine {

namespace {

bool isGzip(const std::vector<uint8_t>& b) {
  return b.size() >= 18 && b[0] == 0x1f && b[1] == 0x8b;
}

bool isZlib(const std::vector<uint8_t>& b) {
  return b.size() >= 2 && (b[0] & 0x0f) == 8 && ((b[0] << 8) | b[1]) % 31 == 0;
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool isCompressed(const std::vector<uint8_t>& bytes) { return isGzip(bytes) || isZlib(bytes); }

bool inflateBytes(const std::vector<uint8_t>& bytes, size_t maxBytes, std::vector<uint8_t>& out,
                  std::string* error) {
  out.clear();
  const size_t n = bytes.size();
  if (n > static_cast<size_t>(INT_MAX)) return fail(error, "compressed data too large");
  maxBytes = std::min(maxBytes, static_cast<size_t>(INT_MAX));
  size_t start = 0;
  bool raw = false;  // a gzip member holds raw deflate data after its header
  if (isGzip(bytes)) {
    if (bytes[2] != 8) return fail(error, "gzip member not deflated");
    const uint8_t flags = bytes[3];
    size_t pos = 10;
    if (flags & 0x04) {  // FEXTRA
      if (pos + 2 > n) return fail(error, "truncated gzip header");
      pos += 2 + static_cast<size_t>(bytes[pos] | (bytes[pos + 1] << 8));
    }
    for (uint8_t flag : {uint8_t(0x08), uint8_t(0x10)}) {  // FNAME, FCOMMENT: zero-terminated
      if (flags & flag) {
        while (pos < n && bytes[pos] != 0) ++pos;
        ++pos;
      }
    }
    if (flags & 0x02) pos += 2;  // FHCRC
    if (pos >= n) return fail(error, "truncated gzip header");
    start = pos;
    raw = true;
  } else if (!isZlib(bytes)) {
    return fail(error, "neither gzip nor zlib data");
  }
  const char* src = reinterpret_cast<const char*>(bytes.data()) + start;
  const int srcLen = static_cast<int>(n - start);
  // Start near the usual ratio and grow fourfold: a stream that does not fit is inflated again
  // into a larger buffer, never into more than maxBytes.
  size_t size = std::min(maxBytes, std::max<size_t>(64u << 10, 4 * n));
  for (;;) {
    out.resize(size);
    char* dst = reinterpret_cast<char*>(out.data());
    const int got = raw ? stbi_zlib_decode_noheader_buffer(dst, static_cast<int>(size), src, srcLen)
                        : stbi_zlib_decode_buffer(dst, static_cast<int>(size), src, srcLen);
    if (got >= 0) {
      out.resize(static_cast<size_t>(got));
      return true;
    }
    if (size >= maxBytes) {
      out.clear();
      return fail(error,
                  "damaged, or inflates to more than " + std::to_string(maxBytes) + " bytes");
    }
    size = std::min(maxBytes, size * 4);
  }
}

}  // namespace engine
