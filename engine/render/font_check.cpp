// FontCheck: walks a TrueType file the way the rasteriser will read it and refuses it at the
// first read that would leave the buffer (or trip one of the rasteriser's assertions). All
// arithmetic on offsets is 64-bit, so no field value can wrap a bound.
#include "engine/render/font_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace engine {

namespace {

// Composite glyphs may nest this deep; a loop of components is deeper than any real glyph.
constexpr int kMaxGlyphDepth = 8;

// Walks the buffer once, from header to outlines, each step relying on bounds proved by the steps
// before it. The offsets found by table() stay in members as absolute positions in the buffer,
// with 0 meaning absent. Nothing is copied, so the buffer must stay alive and unchanged while the
// object is in use.
class Checker {
 public:
  Checker(const uint8_t* data, size_t size) : d_(data), size_(size) {}

  // Writes why only on failure; on success the caller's string keeps whatever it held.
  bool run(std::string& why) {
    if (!check()) {
      why = why_;
      return false;
    }
    return true;
  }

 private:
  // The flag tells a glyph without points from one whose only point is (0, 0); both have all four
  // sides at zero.
  struct Box {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
  };

  const uint8_t* d_;
  size_t size_;
  std::string why_;
  uint64_t cmap_ = 0, head_ = 0, hhea_ = 0, hmtx_ = 0, maxp_ = 0, loca_ = 0, glyf_ = 0, kern_ = 0,
           gpos_ = 0;
  // End of 'glyf' by its directory entry, kept because table() hands back only the offset.
  // checkLoca() holds glyph offsets to this end as well as to the end of the buffer.
  uint64_t glyfEnd_ = 0;
  int numGlyphs_ = 0;
  int locFormat_ = 0;
  // Filled by checkGlyph() once a glyph has passed, so a component shared by many composites is
  // walked once.
  std::map<int, Box> glyphs_;  // checked glyphs and the box of their points

  // Keeps the first reason given, so a later call cannot replace it. The false result lets a check
  // end with "return fail(...)".
  bool fail(const std::string& what) {
    if (why_.empty()) why_ = what;
    return false;
  }
  // [at, at + n) lies inside the buffer.
  bool has(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
  // The readers below do no bounds check: has() must have covered the bytes first. Values are
  // big-endian, so bytes 0x01 0x02 give 258, and s16 turns 0xFFFE into -2.
  unsigned u8(uint64_t at) const { return d_[at]; }
  unsigned u16(uint64_t at) const { return (unsigned{d_[at]} << 8) | d_[at + 1]; }
  int s16(uint64_t at) const { return static_cast<int16_t>(u16(at)); }
  uint32_t u32(uint64_t at) const {
    return (uint32_t{d_[at]} << 24) | (uint32_t{d_[at + 1]} << 16) | (uint32_t{d_[at + 2]} << 8) |
           d_[at + 3];
  }

  // The first directory entry with this tag (as the rasteriser finds it); 0 when absent.
  bool table(const char* tag, uint64_t minSize, uint64_t& at) {
    // Absence is not a failure here: the result is true with at left 0, and check() decides which
    // tables it cannot do without. False means the entry exists but points outside the file.
    at = 0;
    const unsigned count = u16(4);
    for (unsigned i = 0; i < count; ++i) {
      // Entries are 16 bytes each after a 12-byte header: tag, checksum, offset at +8, length at
      // +12. check() has already proved that the whole directory is in the buffer.
      const uint64_t entry = 12 + 16 * uint64_t{i};
      if (d_[entry] != uint8_t(tag[0]) || d_[entry + 1] != uint8_t(tag[1]) ||
          d_[entry + 2] != uint8_t(tag[2]) || d_[entry + 3] != uint8_t(tag[3]))
        continue;
      const uint64_t offset = u32(entry + 8), length = u32(entry + 12);
      // The rasteriser keeps offsets in ints.
      if (offset == 0 || offset > 0x7fffffff || !has(offset, std::max(length, minSize)))
        return fail(std::string("table '") + tag + "' lies outside the file");
      at = offset;
      return true;
    }
    return true;
  }

  bool check() {
    // Must come first: the version and the table count are read from these 12 bytes without
    // further checks.
    if (size_ < 12) return fail(size_ == 0 ? "empty file" : "too short for a font");
    if (size_ > 0x7fffffff) return fail("file too large");
    const uint32_t version = u32(0);
    if (version == 0x4f54544f) return fail("CFF outlines are not supported");
    if (version != 0x00010000 && version != 0x74727565) return fail("not a TrueType font");
    if (!has(12, 16 * uint64_t{u16(4)})) return fail("table directory runs past the end");
    if (!table("cmap", 4, cmap_) || !table("head", 54, head_) || !table("hhea", 36, hhea_) ||
        !table("hmtx", 0, hmtx_) || !table("maxp", 6, maxp_) || !table("loca", 0, loca_) ||
        !table("glyf", 0, glyf_) || !table("kern", 0, kern_) || !table("GPOS", 0, gpos_))
      return false;
    if (!cmap_ || !head_ || !hhea_ || !hmtx_ || !maxp_ || !loca_ || !glyf_)
      return fail("a required table is missing");
    // Stops at the first matching entry, as table() does, so the end belongs to the same entry as
    // glyf_.
    for (unsigned i = 0; i < u16(4); ++i) {
      const uint64_t entry = 12 + 16 * uint64_t{i};
      if (std::equal(d_ + entry, d_ + entry + 4, "glyf")) {
        glyfEnd_ = u32(entry + 8) + uint64_t{u32(entry + 12)};
        break;
      }
    }
    numGlyphs_ = static_cast<int>(u16(maxp_ + 4));
    if (numGlyphs_ == 0) return fail("no glyphs");
    // Pixel scale divides by ascent - descent.
    if (s16(hhea_ + 4) - s16(hhea_ + 6) <= 0) return fail("ascent not above descent");
    // The order matters: checkLoca() sets locFormat_ and proves the offsets that checkAllGlyphs()
    // reads through glyphOffset(). The chain stops at the first failure.
    return checkMetrics() && checkLoca() && checkCmap() && checkKerning() && checkAllGlyphs();
  }

  bool checkMetrics() {
    const unsigned longMetrics = u16(hhea_ + 34);
    // At least one full record is needed, since glyphs past the last one share its advance. The
    // upper limit also keeps the unsigned subtraction below from wrapping.
    if (longMetrics == 0 || longMetrics > static_cast<unsigned>(numGlyphs_))
      return fail("bad horizontal metrics count");
    // Full records take 4 bytes (advance and left bearing), the remaining glyphs 2 (bearing only).
    // Ten glyphs with four full records need 16 + 12 = 28 bytes.
    if (!has(hmtx_, 4 * uint64_t{longMetrics} + 2 * uint64_t(numGlyphs_ - longMetrics)))
      return fail("horizontal metrics run past the end");
    return true;
  }

  bool checkLoca() {
    locFormat_ = s16(head_ + 50);
    if (locFormat_ != 0 && locFormat_ != 1) return fail("unknown glyph location format");
    const uint64_t entry = locFormat_ == 0 ? 2 : 4;
    // One entry more than there are glyphs, because glyph g ends where glyph g + 1 starts.
    if (!has(loca_, entry * (uint64_t(numGlyphs_) + 1)))
      return fail("glyph locations run past the end");
    uint64_t previous = 0;
    for (int g = 0; g <= numGlyphs_; ++g) {
      const uint64_t at = glyphOffset(g);
      // Offsets that never decrease let checkGlyph() subtract start from end in unsigned
      // arithmetic. Equal neighbours are allowed and mean a glyph without an outline.
      if (at < previous) return fail("glyph locations go backwards");
      if (glyf_ + at > glyfEnd_ || !has(glyf_ + at, 0)) return fail("a glyph lies outside 'glyf'");
      previous = at;
    }
    return true;
  }

  // The short format stores half the offset, so a stored 60 means byte 120. Valid for g from 0 to
  // numGlyphs_ inclusive, once checkLoca() has bounded the table.
  uint64_t glyphOffset(int g) const {
    return locFormat_ == 0 ? 2 * uint64_t{u16(loca_ + 2 * uint64_t(g))}
                           : uint64_t{u32(loca_ + 4 * uint64_t(g))};
  }

  // The encoding the rasteriser picks: the last Unicode one in the list.
  bool checkCmap() {
    const unsigned count = u16(cmap_ + 2);
    if (!has(cmap_ + 4, 8 * uint64_t{count})) return fail("character map list runs past the end");
    uint64_t map = 0;
    // There is no break, so a later match replaces an earlier one. Zero can stand for "none" below
    // because cmap_ itself is never 0 here.
    for (unsigned i = 0; i < count; ++i) {
      const uint64_t record = cmap_ + 4 + 8 * uint64_t{i};
      const unsigned platform = u16(record), encoding = u16(record + 2);
      if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
        map = cmap_ + u32(record + 4);
    }
    if (map == 0) return fail("no Unicode character map");
    if (map > 0x7fffffff || !has(map, 4)) return fail("character map lies outside the file");
    switch (u16(map)) {
      case 0:
        // A stated length below 6 still needs the 6 bytes of header.
        if (!has(map, std::max<uint64_t>(6, u16(map + 2))))
          return fail("character map runs past the end");
        return true;
      case 6:
        if (!has(map, 10) || !has(map + 10, 2 * uint64_t{u16(map + 8)}))
          return fail("character map runs past the end");
        return true;
      case 4:
        return checkCmap4(map);
      case 12:
      case 13:
        // A 16-byte header, then 12-byte groups. The count is a full 32-bit field, so the product
        // needs 64 bits.
        if (!has(map, 16) || !has(map + 16, 12 * uint64_t{u32(map + 12)}))
          return fail("character map runs past the end");
        return true;
      default:
        return fail("unsupported character map format " + std::to_string(u16(map)));
    }
  }

  bool checkCmap4(uint64_t map) {
    if (!has(map, 14)) return fail("character map runs past the end");
    const unsigned segments = u16(map + 6) >> 1;
    if (segments == 0) return fail("character map without segments");
    // Four arrays of 2 bytes per segment (ends, starts, deltas, range offsets) plus 2 bytes of
    // padding after the ends.
    if (!has(map + 14, 8 * uint64_t{segments} + 2)) return fail("character map runs past the end");
    // The binary search trusts these three fields: they must be the ones the count implies.
    unsigned power = 1, log2 = 0;
    while (power * 2 <= segments) {
      power *= 2;
      ++log2;
    }
    // Five segments give power 4, log2 2 and a remainder of 1, so the fields must hold 8, 2 and 2;
    // the first and last are stored doubled.
    if ((u16(map + 8) >> 1) != power || u16(map + 10) != log2 ||
        (u16(map + 12) >> 1) != segments - power)
      return fail("character map search fields do not match its segments");
    const uint64_t ends = map + 14, starts = ends + 2 * uint64_t{segments} + 2;
    const uint64_t ranges = starts + 4 * uint64_t{segments};
    unsigned previousEnd = 0;
    for (unsigned i = 0; i < segments; ++i) {
      const unsigned end = u16(ends + 2 * i), start = u16(starts + 2 * i);
      if (i > 0 && end <= previousEnd) return fail("character map segments out of order");
      previousEnd = end;
      // The offset counts from its own place in the array, not from the start of the map. A
      // segment from 65 to 90 reads its last glyph index 50 bytes past the first. Zero means the
      // segment uses its delta alone and reads no array.
      const unsigned rangeOffset = u16(ranges + 2 * i);
      if (rangeOffset != 0 && start <= end &&
          !has(ranges + 2 * i + rangeOffset + 2 * uint64_t(end - start), 2))
        return fail("character map glyph array runs past the end");
    }
    return true;
  }

  bool checkKerning() {
    // When a GPOS table exists stb_truetype takes kerning from it alone, so 'kern' is not examined
    // then.
    if (gpos_) return checkGpos();
    if (!kern_) return true;
    if (!has(kern_, 4)) return fail("kerning table runs past the end");
    if (u16(kern_ + 2) < 1) return true;
    if (!has(kern_, 10)) return fail("kerning table runs past the end");
    if (u16(kern_ + 8) != 1) return true;
    // The pairs start 18 bytes in and take 6 bytes each (two glyphs and a value): 100 pairs need
    // 618 bytes.
    if (!has(kern_, 18 + 6 * uint64_t{u16(kern_ + 10)}))
      return fail("kerning pairs run past the end");
    return true;
  }

  // Pair adjustments as the rasteriser reads them: every lookup of type 2, every subtable's
  // coverage, and for the formats it uses, every pair set and class record reachable.
  bool checkGpos() {
    const char* bad = "kerning (GPOS) runs past the end";
    if (!has(gpos_, 4)) return fail(bad);
    if (u16(gpos_) != 1 || u16(gpos_ + 2) != 0) return true;  // ignored
    if (!has(gpos_, 10)) return fail(bad);
    const uint64_t list = gpos_ + u16(gpos_ + 8);
    if (!has(list, 2) || !has(list + 2, 2 * uint64_t{u16(list)})) return fail(bad);
    for (unsigned i = 0; i < u16(list); ++i) {
      const uint64_t lookup = list + u16(list + 2 + 2 * i);
      if (!has(lookup, 6)) return fail(bad);
      const unsigned subtables = u16(lookup + 4);
      if (!has(lookup + 6, 2 * uint64_t{subtables})) return fail(bad);
      // Skipped only after the header has been bounded, since the type and subtable count are read
      // for every lookup.
      if (u16(lookup) != 2) continue;
      for (unsigned s = 0; s < subtables; ++s) {
        if (!checkPairSubtable(lookup + u16(lookup + 6 + 2 * s))) return fail(bad);
      }
    }
    return true;
  }

  // Largest index a coverage table can give (-1: none), false when it runs past the end.
  bool coverage(uint64_t at, long& maxIndex) {
    maxIndex = -1;
    if (!has(at, 2)) return false;
    const unsigned format = u16(at);
    if (format == 1) {
      if (!has(at, 4) || !has(at + 4, 2 * uint64_t{u16(at + 2)})) return false;
      // An index is a position in the glyph list, so five glyphs give 4 and an empty list gives
      // -1.
      maxIndex = static_cast<long>(u16(at + 2)) - 1;
    } else if (format == 2) {
      if (!has(at, 4) || !has(at + 4, 6 * uint64_t{u16(at + 2)})) return false;
      for (unsigned r = 0; r < u16(at + 2); ++r) {
        const uint64_t rec = at + 4 + 6 * uint64_t{r};
        // A range from glyph 40 to 49 whose first index is 10 reaches 10 + 49 - 40 = 19. A
        // reversed range holds no glyph and gives no index.
        if (u16(rec) <= u16(rec + 2))
          maxIndex =
              std::max<long>(maxIndex, static_cast<long>(u16(rec + 4)) + u16(rec + 2) - u16(rec));
      }
    }
    return true;
  }

  // Largest class a class table can give, false when it runs past the end.
  bool classes(uint64_t at, long& maxClass) {
    maxClass = 0;
    if (!has(at, 2)) return false;
    const unsigned format = u16(at);
    if (format == 1) {
      if (!has(at, 6) || !has(at + 6, 2 * uint64_t{u16(at + 4)})) return false;
      for (unsigned k = 0; k < u16(at + 4); ++k)
        maxClass = std::max<long>(maxClass, u16(at + 6 + 2 * k));
    } else if (format == 2) {
      if (!has(at, 4) || !has(at + 4, 6 * uint64_t{u16(at + 2)})) return false;
      for (unsigned r = 0; r < u16(at + 2); ++r)
        maxClass = std::max<long>(maxClass, u16(at + 8 + 6 * r));
    }
    return true;
  }

  bool checkPairSubtable(uint64_t table) {
    if (!has(table, 4)) return false;
    long maxCoverage = -1;
    if (!coverage(table + u16(table + 2), maxCoverage)) return false;
    // No glyph is covered, so nothing past the coverage table is read.
    if (maxCoverage < 0) return true;
    const unsigned format = u16(table);
    if (format != 1 && format != 2) return true;
    if (!has(table, 8)) return false;
    // Only a lone horizontal advance for the first glyph is used. That fixes the record sizes
    // below: 4 bytes per pair in format 1, 2 per class pair in format 2.
    if (u16(table + 4) != 4 || u16(table + 6) != 0) return true;
    if (format == 1) {
      if (!has(table, 10)) return false;
      const unsigned sets = u16(table + 8);
      // The pair set offset is read for any coverage index, before the index is compared with
      // the number of sets.
      if (!has(table + 10, 2 * uint64_t(maxCoverage) + 2)) return false;
      for (long ci = 0; ci <= maxCoverage; ++ci) {
        const uint64_t pairs = table + u16(table + 10 + 2 * uint64_t(ci));
        if (!has(pairs, 2)) return false;
        // With indices up to 9 and 8 sets, indices 8 and 9 need just their offset and pair count
        // in bounds; their records are never reached.
        if (ci < static_cast<long>(sets) && !has(pairs + 2, 4 * uint64_t{u16(pairs)})) return false;
      }
      return true;
    }
    if (!has(table, 16)) return false;
    long max1 = 0, max2 = 0;
    if (!classes(table + u16(table + 8), max1) || !classes(table + u16(table + 10), max2))
      return false;
    const uint64_t count1 = u16(table + 12), count2 = u16(table + 14);
    // One 2-byte value for each pair of classes: 10 by 20 classes need 400 bytes after the header.
    // Two 16-bit counts can multiply past 32 bits, hence the 64-bit operands.
    return has(table + 16, 2 * count1 * count2);
  }

  bool checkAllGlyphs() {
    // One damaged glyph refuses the whole font, even if no character maps to it.
    for (int g = 0; g < numGlyphs_; ++g) {
      Box box;
      if (!checkGlyph(g, 0, box)) return false;
    }
    return true;
  }

  static void add(Box& box, long x, long y) {
    // The first point sets all four sides; growing from the zeros instead would stretch every box
    // to the origin.
    if (box.empty) {
      box = Box{x, y, x, y, false};
      return;
    }
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
  }

  // Checks glyph g's outline and gives the box of the points the rasteriser will compute.
  bool checkGlyph(int g, int depth, Box& box) {
    box = Box();
    if (g >= numGlyphs_) return true;  // the rasteriser draws nothing for it
    if (auto it = glyphs_.find(g); it != glyphs_.end()) {
      box = it->second;
      return true;
    }
    // A glyph is stored only after its components pass, so a loop never finds itself in the map
    // and recurses until this limit stops it.
    if (depth > kMaxGlyphDepth) return fail("composite glyphs nest too deep (or loop)");
    const uint64_t start = glyf_ + glyphOffset(g), end = glyf_ + glyphOffset(g + 1);
    if (start != end) {
      // The header is a contour count and four bounds, 2 bytes each. The stated bounds are not
      // used: the box comes from the points themselves.
      if (end - start < 10) return fail("glyph " + std::to_string(g) + " too short");
      const int contours = s16(start);
      const bool ok = contours > 0   ? checkSimple(g, start, end, contours, box)
                      : contours < 0 ? checkComposite(g, start, end, depth, box)
                                     : true;
      if (!ok) return false;
    }
    glyphs_[g] = box;
    return true;
  }

  bool checkSimple(int g, uint64_t start, uint64_t end, int contours, Box& box) {
    const std::string bad = "glyph " + std::to_string(g) + " outline is damaged";
    uint64_t p = start + 10;
    // The extra 2 bytes are the instruction length read further down.
    if (p + 2 * uint64_t(contours) + 2 > end) return fail(bad);
    std::vector<unsigned> ends(static_cast<size_t>(contours));
    for (int c = 0; c < contours; ++c) {
      ends[static_cast<size_t>(c)] = u16(p + 2 * uint64_t(c));
      if (c > 0 && ends[static_cast<size_t>(c)] <= ends[static_cast<size_t>(c) - 1])
        return fail(bad);
    }
    p += 2 * uint64_t(contours);
    const uint64_t instructions = u16(p);
    p += 2 + instructions;
    if (p > end) return fail(bad);
    // Each entry is the index of a contour's last point, so ends of 3 and 7 mean 8 points. The
    // list is never empty, as contours is above 0.
    const size_t n = size_t{ends.back()} + 1;
    // Coordinates add up in 32 bits: a bound on the points keeps any sum of deltas in range.
    if (n > 16384) return fail(bad);
    std::vector<uint8_t> flags(n);
    for (size_t i = 0; i < n;) {
      if (p >= end) return fail(bad);
      const uint8_t f = d_[p++];
      size_t repeat = 1;
      // The next byte counts extra points with the same flags: 3 makes four points in all. Repeats
      // beyond the last point are dropped.
      if (f & 8) {
        if (p >= end) return fail(bad);
        repeat += d_[p++];
      }
      for (size_t k = 0; k < repeat && i < n; ++k) flags[i++] = f;
    }
    // A contour that starts off the curve reads its next point: it needs one.
    unsigned first = 0;
    // Indexing flags by first stays in range because the ends strictly increase and the last one
    // is n - 1.
    for (unsigned e : ends) {
      if (!(flags[first] & 1) && e == first) return fail(bad);
      first = e + 1;
    }
    std::vector<long> xs(n), ys(n);
    // All x deltas are stored before the first y delta, so p runs on from one pass to the next.
    for (int axis = 0; axis < 2; ++axis) {
      const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
      int v = 0;
      for (size_t i = 0; i < n; ++i) {
        // A short delta is one byte of magnitude with sameBit as its sign: 30 with the bit clear
        // means -30. For a long delta the set bit means "unchanged" and takes no bytes.
        if (flags[i] & shortBit) {
          if (p + 1 > end) return fail(bad);
          const int delta = d_[p++];
          v += (flags[i] & sameBit) ? delta : -delta;
        } else if (!(flags[i] & sameBit)) {
          if (p + 2 > end) return fail(bad);
          v += s16(p);
          p += 2;
        }
        // Wraps as a 16-bit store does: 32760 + 10 becomes -32766.
        v = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));  // kept as 16 bits
        (axis == 0 ? xs : ys)[i] = v;
      }
    }
    // Off-curve control points count too; a quadratic curve stays within the box of its points.
    for (size_t i = 0; i < n; ++i) add(box, xs[i], ys[i]);
    return true;
  }

  bool checkComposite(int g, uint64_t start, uint64_t end, int depth, Box& box) {
    const std::string bad = "glyph " + std::to_string(g) + " composite is damaged";
    uint64_t p = start + 10;
    for (bool more = true; more;) {
      // Every pass consumes at least 6 bytes, so a list whose "more" flag never clears ends here.
      if (p + 4 > end) return fail(bad);
      const unsigned flags = u16(p), component = u16(p + 2);
      p += 4;
      // The rasteriser handles only offsets given as x and y values.
      if (!(flags & 2)) return fail(bad);
      // Starts as the identity: m[0] to m[3] are the 2x2 matrix, m[4] and m[5] the offset. A
      // component without scale flags keeps that matrix.
      float m[6] = {1, 0, 0, 1, 0, 0};
      const uint64_t args = (flags & 1) ? 4 : 2;
      if (p + args > end) return fail(bad);
      if (flags & 1) {
        m[4] = static_cast<float>(s16(p));
        m[5] = static_cast<float>(s16(p + 2));
      } else {
        m[4] = static_cast<float>(static_cast<int8_t>(d_[p]));
        m[5] = static_cast<float>(static_cast<int8_t>(d_[p + 1]));
      }
      p += args;
      // Fixed point with 14 fraction bits: 8192 is 0.5 and -16384 is -1.
      auto f2dot14 = [&](uint64_t at) { return static_cast<float>(s16(at)) / 16384.0f; };
      if (flags & 8) {
        if (p + 2 > end) return fail(bad);
        m[0] = m[3] = f2dot14(p);
        p += 2;
      } else if (flags & 64) {
        if (p + 4 > end) return fail(bad);
        m[0] = f2dot14(p);
        m[3] = f2dot14(p + 2);
        p += 4;
      } else if (flags & 128) {
        if (p + 8 > end) return fail(bad);
        m[0] = f2dot14(p);
        m[1] = f2dot14(p + 2);
        m[2] = f2dot14(p + 4);
        m[3] = f2dot14(p + 6);
        p += 8;
      }
      Box part;
      // A component index past the last glyph passes with an empty box and adds nothing.
      if (!checkGlyph(static_cast<int>(component), depth + 1, part)) return false;
      if (!part.empty) {
        // part is a copy, so the box stored for the component does not grow.
        add(part, 0, 0);  // a vertex's unused control point (0, 0) is transformed too
        // The component's points are transformed into 16-bit coordinates: every corner of
        // their box must land inside that range (a float out of it converts undefined).
        const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
        const float sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
        // The transform is affine, so its extremes over a box fall on the corners and the four of
        // them are enough.
        for (long x : {part.x0, part.x1}) {
          for (long y : {part.y0, part.y1}) {
            const float fx =
                sx * (m[0] * static_cast<float>(x) + m[2] * static_cast<float>(y) + m[4]);
            const float fy =
                sy * (m[1] * static_cast<float>(x) + m[3] * static_cast<float>(y) + m[5]);
            // Written as a negation so that a NaN would be refused too.
            if (!(fx > -32768.0f && fx < 32767.0f && fy > -32768.0f && fy < 32767.0f))
              return fail(bad);
            add(box, static_cast<long>(fx), static_cast<long>(fy));
          }
        }
      }
      more = (flags & 32) != 0;
    }
    return true;
  }
};

}  // namespace

bool checkTrueTypeFont(const uint8_t* data, size_t size, std::string& why) {
  // A null pointer is then reported as an empty file and never read.
  if (data == nullptr) size = 0;
  return Checker(data, size).run(why);
}

// Does no bounds checks: call it only on data that checkTrueTypeFont() has accepted, as
// Font::get() does. It takes the first 'maxp' entry, the same one the checker used, so the count
// matches the glyphs that were checked. Font::glyphFor() relies on it to turn any index outside
// the font into glyph 0.
int trueTypeGlyphCount(const uint8_t* data) {
  const unsigned count = (unsigned{data[4]} << 8) | data[5];
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = data + 12 + 16 * i;
    if (e[0] == 'm' && e[1] == 'a' && e[2] == 'x' && e[3] == 'p') {
      const uint32_t at =
          (uint32_t{e[8]} << 24) | (uint32_t{e[9]} << 16) | (uint32_t{e[10]} << 8) | e[11];
      return (int{data[at + 4]} << 8) | data[at + 5];
    }
  }
  return 0;
}

}  // namespace engine
