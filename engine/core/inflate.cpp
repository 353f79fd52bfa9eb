// Inflate: gzip and zlib streams through stb_image's inflater, into buffers that grow up to the
// caller's cap (the inflater refuses to write past the end of the buffer it is given, and says
// so apart from damage: stb_image is built with its terse failure reasons); and a decoder of its
// own for zlib streams of known size, the PNG row decoder's.
#include "engine/core/inflate.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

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

// The decoder of zlib streams of known size.
namespace {

// A table entry: bits 0-4 the bits to drop, bits 5-7 the kind, bits 8-11 the extra bits (lengths,
// distances) or a subtable's index bits, bits 16-31 the value (a literal byte, a length or
// distance base, a subtable's offset).
enum Kind : uint32_t { kInvalid = 0, kLiteral = 1, kLength = 2, kEnd = 3, kSub = 4, kDistance = 5 };

constexpr uint32_t entry(uint32_t bits, Kind kind, uint32_t extra, uint32_t value) {
  return bits | (static_cast<uint32_t>(kind) << 5) | (extra << 8) | (value << 16);
}
inline uint32_t bitsOf(uint32_t e) { return e & 31u; }
inline uint32_t kindOf(uint32_t e) { return (e >> 5) & 7u; }
inline uint32_t extraOf(uint32_t e) { return (e >> 8) & 15u; }
inline uint32_t valueOf(uint32_t e) { return e >> 16; }

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr int kLitRootBits = 10;
constexpr int kDistRootBits = 8;
constexpr int kMaxCodeBits = 15;

// What a literal/length symbol or a distance symbol stands for.
uint32_t litLenMeaning(int symbol, uint32_t bits) {
  if (symbol < 256) return entry(bits, kLiteral, 0, static_cast<uint32_t>(symbol));
  if (symbol == 256) return entry(bits, kEnd, 0, 0);
  if (symbol < 286)
    return entry(bits, kLength, kLengthExtra[symbol - 257], kLengthBase[symbol - 257]);
  return entry(bits, kInvalid, 0, 0);
}
uint32_t distanceMeaning(int symbol, uint32_t bits) {
  if (symbol < 30) return entry(bits, kDistance, kDistanceExtra[symbol], kDistanceBase[symbol]);
  return entry(bits, kInvalid, 0, 0);
}

// The lowest length bits of code in reverse order (length 1 to 15).
uint32_t reverseBits(uint32_t code, int length) {
  static const auto kReversed = [] {
    struct Bytes {
      uint8_t b[256];
    } t{};
    for (int i = 0; i < 256; ++i)
      for (int bit = 0; bit < 8; ++bit)
        if (i & (1 << bit)) t.b[i] = static_cast<uint8_t>(t.b[i] | (0x80 >> bit));
    return t;
  }();
  const uint32_t r16 =
      static_cast<uint32_t>(kReversed.b[code & 255u]) << 8 | kReversed.b[(code >> 8) & 255u];
  return r16 >> (16 - length);
}

// A canonical Huffman code as a root table indexed by the next rootBits bits of the stream (lowest
// bit first) and subtables for the longer codes. Unused codes of an incomplete code are entries of
// kind kInvalid; an over-full code is refused.
class HuffmanTable {
 public:
  bool build(const uint8_t* lengths, int count, int rootBits, uint32_t (*meaning)(int, uint32_t)) {
    rootBits_ = rootBits;
    int perLength[kMaxCodeBits + 1] = {0};
    for (int s = 0; s < count; ++s) ++perLength[lengths[s]];
    perLength[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      left = (left << 1) - perLength[len];
      if (left < 0) return false;  // over-full
    }
    uint32_t next[kMaxCodeBits + 2] = {0};
    for (int len = 1; len <= kMaxCodeBits; ++len)
      next[len + 1] = (next[len] + static_cast<uint32_t>(perLength[len])) << 1;
    next[1] = 0;
    // next[len] is now the first code of each length.
    const uint32_t rootSize = 1u << rootBits;
    table_.assign(rootSize, entry(0, kInvalid, 0, 0));
    // Longer codes share a root entry by their first rootBits bits: each such entry's subtable
    // is as deep as its longest code.
    uint8_t subBits[1u << kLitRootBits] = {0};
    uint16_t subRoots[288];
    int subCount = 0;
    uint32_t codes[288];
    uint32_t code[kMaxCodeBits + 2];
    std::memcpy(code, next, sizeof code);
    for (int s = 0; s < count; ++s) {
      const int len = lengths[s];
      if (len == 0) continue;
      codes[s] = reverseBits(code[len]++, len);
      if (len > rootBits) {
        const uint32_t root = codes[s] & (rootSize - 1);
        if (subBits[root] == 0) subRoots[subCount++] = static_cast<uint16_t>(root);
        if (len - rootBits > subBits[root]) subBits[root] = static_cast<uint8_t>(len - rootBits);
      }
    }
    for (int i = 0; i < subCount; ++i) {
      const uint32_t root = subRoots[i];
      const uint32_t offset = static_cast<uint32_t>(table_.size());
      table_[root] = entry(static_cast<uint32_t>(rootBits), kSub, subBits[root], offset);
      table_.resize(offset + (1u << subBits[root]), entry(0, kInvalid, 0, 0));
    }
    for (int s = 0; s < count; ++s) {
      const int len = lengths[s];
      if (len == 0) continue;
      const uint32_t c = codes[s];
      if (len <= rootBits) {
        const uint32_t e = meaning(s, static_cast<uint32_t>(len));
        for (uint32_t i = c; i < rootSize; i += 1u << len) table_[i] = e;
      } else {
        const uint32_t sub = table_[c & (rootSize - 1)];
        const int depth = static_cast<int>(extraOf(sub)), rest = len - rootBits;
        const uint32_t e = meaning(s, static_cast<uint32_t>(rest));
        for (uint32_t i = c >> rootBits; i < (1u << depth); i += 1u << rest)
          table_[valueOf(sub) + i] = e;
      }
    }
    return true;
  }

  int rootBits() const { return rootBits_; }
  const uint32_t* data() const { return table_.data(); }

 private:
  int rootBits_ = 0;
  std::vector<uint32_t> table_;
};

// The input's bits, lowest first. Past the end of the input the buffer fills with zeros, counted
// in phantom: a stream that ends up reading them is refused. A plain value, so that a decoding
// loop can keep it in registers (stores through the output's bytes may alias any member).
struct BitReader {
  const uint8_t* in;
  const uint8_t* end;
  uint64_t bits = 0;
  int count = 0;
  size_t phantom = 0;

  // At least 56 bits in the buffer.
  void refill() {
    if (count >= 56) return;
    if (end - in >= 8) {
      // A word at a time; the bits above count are the next bytes', put there again later.
      uint64_t word;
      std::memcpy(&word, in, 8);  // the stream's bytes are little-endian bit order
      bits |= word << count;
      in += (63 - count) >> 3;
      count |= 56;
      return;
    }
    while (count < 56) {
      if (in < end) {
        bits |= static_cast<uint64_t>(*in++) << count;
      } else {
        phantom += 8;
      }
      count += 8;
    }
  }

  uint32_t take(int n) {
    const uint32_t v = static_cast<uint32_t>(bits) & ((1u << n) - 1u);
    bits >>= n;
    count -= n;
    return v;
  }

  uint32_t decode(const HuffmanTable& t) {
    // A code is read only with 16 bits of the input still to come, as stb_image does: a stream
    // that ends sooner (one whose Adler-32 is missing) is refused by both.
    if (end - in < 2 && count - static_cast<long>(phantom) + (end - in) * 8 < 16)
      return entry(0, kInvalid, 0, 0);
    const uint32_t* table = t.data();
    uint32_t e = table[static_cast<uint32_t>(bits) & ((1u << t.rootBits()) - 1u)];
    if (kindOf(e) == kSub) {
      take(static_cast<int>(bitsOf(e)));
      e = table[valueOf(e) + (static_cast<uint32_t>(bits) & ((1u << extraOf(e)) - 1u))];
    }
    take(static_cast<int>(bitsOf(e)));
    return e;
  }

  bool readPastEnd() const { return phantom > static_cast<size_t>(count); }
};

// The fixed codes' tables, the same for every stream: built once, read-only after.
struct FixedTables {
  HuffmanTable lit, dist;
};
const FixedTables& fixedTables() {
  static const FixedTables tables = [] {
    uint8_t lengths[288];
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    uint8_t distances[32];
    std::memset(distances, 5, 32);
    FixedTables t;
    t.lit.build(lengths, 288, kLitRootBits, litLenMeaning);
    t.dist.build(distances, 32, kDistRootBits, distanceMeaning);
    return t;
  }();
  return tables;
}

class Inflater {
 public:
  Inflater(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)
      : start_(in), out0_(out), out_(out), outEnd_(out + outSize) {
    r_.in = in;
    r_.end = in + inSize;
  }

  long run() {
    if (r_.end - r_.in < 2) return -1;
    const uint32_t cmf = r_.in[0], flg = r_.in[1];
    if ((cmf & 15u) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 32u) != 0)
      return -1;
    r_.in += 2;
    bool last = false;
    while (!last) {
      r_.refill();
      last = r_.take(1) != 0;
      const uint32_t type = r_.take(2);
      bool ok = false;
      if (type == 0) {
        ok = stored();
      } else if (type == 1) {
        ok = codes(fixedTables().lit, fixedTables().dist);
      } else if (type == 2) {
        ok = dynamicTables() && codes(lit_, dist_);
      }
      if (!ok || r_.readPastEnd()) return -1;
    }
    return static_cast<long>(out_ - out0_);
  }

 private:
  bool stored() {
    // To the byte boundary, then LEN and NLEN straight from the input.
    r_.take(r_.count & 7);
    const size_t loaded = static_cast<size_t>(r_.in - start_) + r_.phantom / 8;
    const size_t at = loaded - static_cast<size_t>(r_.count) / 8;
    if (at + 4 > static_cast<size_t>(r_.end - start_)) return false;
    const uint8_t* p = start_ + at;
    const uint32_t len = p[0] | (p[1] << 8), nlen = p[2] | (p[3] << 8);
    if ((len ^ 0xffffu) != nlen) return false;
    if (static_cast<size_t>(r_.end - p) - 4 < len || static_cast<size_t>(outEnd_ - out_) < len)
      return false;
    if (len > 0) std::memcpy(out_, p + 4, len);  // out_ may be null when there is no room
    out_ += len;
    r_.in = p + 4 + len;
    r_.bits = 0;
    r_.count = 0;
    r_.phantom = 0;
    return true;
  }

  bool dynamicTables() {
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
    r_.refill();
    const int nlit = static_cast<int>(r_.take(5)) + 257, ndist = static_cast<int>(r_.take(5)) + 1,
              nclen = static_cast<int>(r_.take(4)) + 4;
    if (nlit > 286 || ndist > 30) return false;
    uint8_t clen[19] = {0};
    for (int i = 0; i < nclen; ++i) {
      if (i % 16 == 0) r_.refill();
      clen[kOrder[i]] = static_cast<uint8_t>(r_.take(3));
    }
    if (!lengthCode_.build(clen, 19, 7, [](int symbol, uint32_t bits) {
          return entry(bits, kLiteral, 0, static_cast<uint32_t>(symbol));
        }))
      return false;
    uint8_t lengths[286 + 30];
    const int total = nlit + ndist;
    for (int n = 0; n < total;) {
      r_.refill();
      const uint32_t e = r_.decode(lengthCode_);
      if (kindOf(e) != kLiteral) return false;
      const uint32_t symbol = valueOf(e);
      if (symbol < 16) {
        lengths[n++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t value = 0;
      int repeat;
      if (symbol == 16) {
        if (n == 0) return false;
        value = lengths[n - 1];
        repeat = 3 + static_cast<int>(r_.take(2));
      } else if (symbol == 17) {
        repeat = 3 + static_cast<int>(r_.take(3));
      } else {
        repeat = 11 + static_cast<int>(r_.take(7));
      }
      if (n + repeat > total) return false;
      std::memset(lengths + n, value, static_cast<size_t>(repeat));
      n += repeat;
    }
    if (lengths[256] == 0) return false;  // no end-of-block code
    return lit_.build(lengths, nlit, kLitRootBits, litLenMeaning) &&
           dist_.build(lengths + nlit, ndist, kDistRootBits, distanceMeaning);
  }

  // One block's literals and matches, up to its end code. The reader and the output position are
  // local copies here, put back on the way out.
  bool codes(const HuffmanTable& lit, const HuffmanTable& dist) {
    BitReader r = r_;
    uint8_t* out = out_;
    uint8_t* const outEnd = outEnd_;
    bool ended = false;
    for (;;) {
      // 56 bits hold a whole match: 15 + 5 length bits, 15 + 13 distance bits.
      r.refill();
      const uint32_t e = r.decode(lit);
      const uint32_t kind = kindOf(e);
      if (kind == kLiteral) {
        if (out == outEnd) break;
        *out++ = static_cast<uint8_t>(valueOf(e));
        continue;
      }
      if (kind == kEnd) {
        ended = true;
        break;
      }
      if (kind != kLength) break;
      const size_t length = valueOf(e) + r.take(static_cast<int>(extraOf(e)));
      const uint32_t d = r.decode(dist);
      if (kindOf(d) != kDistance) break;
      const size_t distance = valueOf(d) + r.take(static_cast<int>(extraOf(d)));
      if (distance > static_cast<size_t>(out - out0_) || length > static_cast<size_t>(outEnd - out))
        break;
      copyMatch(out, outEnd, length, distance);
      out += length;
    }
    r_ = r;
    out_ = out;
    return ended;
  }

  static void copyMatch(uint8_t* to, const uint8_t* outEnd, size_t length, size_t distance) {
    const uint8_t* from = to - distance;
    if (distance >= 8 && static_cast<size_t>(outEnd - to) >= length + 8) {
      // Eight bytes at a time; each read is of bytes already written. Up to 7 bytes past the match
      // are written too, and overwritten by what follows.
      for (size_t i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
    } else if (distance == 1) {
      std::memset(to, *from, length);
    } else {
      for (size_t i = 0; i < length; ++i) to[i] = from[i];
    }
  }

  const uint8_t* start_;
  BitReader r_;
  uint8_t* out0_;
  uint8_t* out_;
  uint8_t* outEnd_;
  // The dynamic blocks' tables, rebuilt for each block in the same storage.
  HuffmanTable lengthCode_, lit_, dist_;
};

}  // namespace

long inflateZlibInto(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  if (in == nullptr || (out == nullptr && outSize > 0)) return -1;
  return Inflater(in, inSize, out, outSize).run();
}

}  // namespace engine
