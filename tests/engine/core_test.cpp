// Core facilities: reference counting and the autorelease pool, geometry, log sinks, formatted
// strings and asset files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/base64.h"
#include "engine/core/file_utils.h"
#include "engine/core/geometry.h"
#include "engine/core/inflate.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/string_format.h"
#include "stb_image.h"

using namespace engine;

namespace {

// Counts its own destruction so lifetime rules can be observed.
class Tracked : public Ref {
 public:
  explicit Tracked(int* deaths) : deaths_(deaths) {}
  bool init() { return true; }
  ~Tracked() override { ++*deaths_; }

 private:
  int* deaths_;
};

// Autoreleases a new object from its destructor, as a node's teardown might.
class AutoreleasesOnDeath : public Ref {
 public:
  AutoreleasesOnDeath(int* deaths, Tracked** spawned) : deaths_(deaths), spawned_(spawned) {}
  bool init() { return true; }
  // Runs inside the pool's clear() when the pool held the last reference, so the new object joins
  // the current pool in the middle of a drain. The pointer written through spawned_ carries no
  // reference of its own.
  ~AutoreleasesOnDeath() override { *spawned_ = createWithInit<Tracked>(deaths_); }

 private:
  int* deaths_;
  Tracked** spawned_;
};

// A pool of the test's own is the current one while this lives (no director needed).
class ScopedPool {
 public:
  ScopedPool() : previous_(AutoreleasePool::current()) { AutoreleasePool::setCurrent(&pool_); }
  // The old pool is put back before pool_ is destroyed, since members go after the destructor's
  // body; at no moment is the current pool a dead one.
  ~ScopedPool() { AutoreleasePool::setCurrent(previous_); }
  AutoreleasePool* get() { return &pool_; }

 private:
  AutoreleasePool* previous_;
  AutoreleasePool pool_;
};

}  // namespace

TEST(RefTest, AutoreleasedObjectDiesAtDrainUnlessRetained) {
  ScopedPool scoped;
  AutoreleasePool* pool = scoped.get();
  int deaths = 0;
  Tracked* loose = createWithInit<Tracked>(&deaths);
  Tracked* kept = createWithInit<Tracked>(&deaths);
  kept->retain();
  EXPECT_TRUE(pool->contains(loose));
  EXPECT_EQ(pool->size(), 2u);
  // The pool gives up the one reference it holds for each object: loose goes from 1 to 0 and dies,
  // kept goes from 2 to 1 and lives until the release() below.
  pool->clear();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  EXPECT_EQ(pool->size(), 0u);
  kept->release();
  EXPECT_EQ(deaths, 2);
}

TEST(RefTest, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
  ScopedPool scoped;
  AutoreleasePool* pool = scoped.get();
  int deaths = 0;
  Tracked* spawned = nullptr;
  createWithInit<AutoreleasesOnDeath>(&deaths, &spawned);
  // This drain frees only the AutoreleasesOnDeath object. The Tracked born in its destructor must
  // be left alone, even though it enters the same pool while that is being emptied, so deaths
  // stays 0 until the second clear().
  pool->clear();
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(pool->contains(spawned));
  pool->clear();
  EXPECT_EQ(deaths, 1);
}

TEST(GeometryTest, RectOverlap) {
  struct Case {
    Rect a, b;
    bool intersects;
    Rect overlap;
  };
  // The overlap spans the larger minimum to the smaller maximum on each axis. With the shared
  // edge, x runs from 10 to 10: width 0, and it still counts as intersecting. One unit further it
  // would run from 11 to 10, and the width is held at 0 instead of -1.
  const Case cases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
      {Rect(0, 0, 10, 10), Rect(2, 3, 4, 5), true, Rect(2, 3, 4, 5)},     // contained
      {Rect(0, 0, 10, 10), Rect(10, 0, 5, 5), true, Rect(10, 0, 0, 5)},   // shared edge
      {Rect(0, 0, 10, 10), Rect(11, 0, 5, 5), false, Rect(11, 0, 0, 5)},  // apart
      {Rect(0, 0, 10, 10), Rect(-5, -5, 3, 3), false, Rect(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.intersectsRect(c.b), c.intersects);
    EXPECT_EQ(c.b.intersectsRect(c.a), c.intersects);
    Rect r = c.a.intersection(c.b);
    EXPECT_EQ(r.size, c.overlap.size);
    if (c.intersects) {
      EXPECT_EQ(r.origin, c.overlap.origin);
    }
  }
}

TEST(GeometryTest, ConcatAppliesTheArgumentFirstAndInverseUndoesIt) {
  AffineTransform scale;
  scale.a = 2;
  scale.d = 3;
  AffineTransform move;
  move.tx = 10;
  move.ty = -4;
  // move(scale(p)) versus scale(move(p))
  Vec2 p(1, 1);
  EXPECT_EQ(move.concat(scale).apply(p), Vec2(12, -1));
  // Moved first, (1, 1) becomes (11, -3), and the scale then multiplies the offset too: (22, -9).
  EXPECT_EQ(scale.concat(move).apply(p), Vec2(22, -9));

  AffineTransform t = move.concat(scale);
  // The shear makes x depend on y, so an inverse that only divided by a and d would fail. The
  // point below goes to x = 2 * 3.5 + 0.5 * -7.25 + 10 = 13.375 and has to come back.
  t.c = 0.5f;
  Vec2 q = t.inverse().apply(t.apply(Vec2(3.5f, -7.25f)));
  EXPECT_NEAR(q.x, 3.5f, 1e-5f);
  EXPECT_NEAR(q.y, -7.25f, 1e-5f);
}

TEST(GeometryTest, ApplyToRectGivesAxisAlignedBounds) {
  // A quarter turn maps (0,0)-(4,2) to x in [-2,0], y in [0,4].
  AffineTransform quarter;
  quarter.a = 0;
  quarter.b = 1;
  quarter.c = -1;
  quarter.d = 0;
  // Here x' = -y and y' = x, so the corner (4, 2) lands on (-2, 4) and width and height change
  // places. The mapped origin is no longer the lower left corner, so the bounds need a minimum and
  // maximum over the corners.
  Rect r = quarter.applyToRect(Rect(0, 0, 4, 2));
  EXPECT_FLOAT_EQ(r.getMinX(), -2);
  EXPECT_FLOAT_EQ(r.getMaxX(), 0);
  EXPECT_FLOAT_EQ(r.getMinY(), 0);
  EXPECT_FLOAT_EQ(r.getMaxY(), 4);
  EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5);
}

TEST(GeometryTest, PixelSizesParseOnlyAsWxHWithinBounds) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  };
  const Case cases[] = {
      {"768x1024", true, 768, 1024}, {"1080X1920", true, 1080, 1920},
      {"1x16384", true, 1, 16384},   {"0x100", false, 0, 0},
      {"100x-5", false, 0, 0},       {"16385x10", false, 0, 0},
      {"768x1024x", false, 0, 0},    {"768*1024", false, 0, 0},
      {"768", false, 0, 0},          {"", false, 0, 0},
      {"axb", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // -1 is no valid size, so it shows whether a refused text wrote anything: for "100x-5" the
    // width is fine by itself and must still not be stored.
    int w = -1, h = -1;
    EXPECT_EQ(parsePixelSize(c.text, w, h), c.ok);
    EXPECT_EQ(w, c.ok ? c.width : -1);  // untouched on failure
    EXPECT_EQ(h, c.ok ? c.height : -1);
  }
}

TEST(LogTest, RecordingSinkKeepsFormattedLinesAndTags) {
  RecordingLogSink sink;
  setLogSink(&sink);
  log("coins %d ", 1000);         // a trailing blank is part of the line
  log("two words: %s\n", "a b");  // a trailing newline is not
  platformLog(LogPriority::Info, "picname", "launch %s", "ok");
  // The sink is a local object and was installed by its address, so it has to be uninstalled
  // before the test returns, and before an ASSERT that could return early.
  setLogSink(nullptr);
  log("this goes to stderr, not to the recorder");

  ASSERT_EQ(sink.entries().size(), 3u);
  EXPECT_EQ(sink.lines(), (std::vector<std::string>{"coins 1000 ", "two words: a b", "launch ok"}));
  EXPECT_EQ(sink.entries()[0].tag, "");
  EXPECT_EQ(sink.entries()[2].tag, "picname");
  EXPECT_EQ(sink.entries()[2].priority, LogPriority::Info);
  EXPECT_TRUE(sink.contains("coins 1000 "));
  EXPECT_FALSE(sink.contains("coins 1000"));
  EXPECT_EQ(sink.count("launch ok"), 1u);
  EXPECT_NE(getLogSink(), &sink);
}

TEST(LogTest, FailureLinesCarryTheirPriorityAndTheStderrThresholdSparesRecorders) {
  RecordingLogSink sink;
  setLogSink(&sink);
  setStderrThreshold(LogPriority::Warn);
  log("debug %d", 1);
  logWarning("plist: %s is malformed", "x.plist");
  logError("no %s", "context");
  // The threshold is global as well. Both settings are put back before the first ASSERT, which on
  // failure would leave the function and pass them on to later tests.
  setStderrThreshold(LogPriority::Verbose);
  setLogSink(nullptr);

  ASSERT_EQ(sink.entries().size(), 3u)
      << "an installed sink gets every line whatever the threshold";
  EXPECT_EQ(sink.entries()[0].priority, LogPriority::Debug);
  EXPECT_EQ(sink.entries()[1].priority, LogPriority::Warn);
  EXPECT_EQ(sink.entries()[1].line, "plist: x.plist is malformed");
  EXPECT_EQ(sink.entries()[2].priority, LogPriority::Error);
  EXPECT_EQ(sink.entries()[2].tag, "");
}

TEST(LogTest, StderrThresholdDropsLinesBelowIt) {
  // No sink is installed here, so the lines take the stderr route, where the threshold does apply.
  setStderrThreshold(LogPriority::Warn);
  testing::internal::CaptureStderr();
  log("hidden debug line");
  platformLog(LogPriority::Debug, "picname", "hidden tagged line");
  logWarning("shown warning line");
  platformLog(LogPriority::Error, "picname", "shown tagged error");
  std::string quiet = testing::internal::GetCapturedStderr();
  setStderrThreshold(LogPriority::Verbose);
  testing::internal::CaptureStderr();
  log("verbose again");
  std::string verbose = testing::internal::GetCapturedStderr();

  // A line at the threshold itself passes. The logger adds the newline, and puts the tag in
  // brackets in front only when there is one.
  EXPECT_EQ(quiet, "shown warning line\n[picname] shown tagged error\n");
  EXPECT_EQ(verbose, "verbose again\n");
}

TEST(StringFormatTest, FormatsShortAndLongStrings) {
  EXPECT_EQ(stringFormat("%d/%d", 4, 40), "4/40");
  EXPECT_EQ(stringFormat("%c", 65), "A");
  std::string longText(1000, 'x');
  EXPECT_EQ(stringFormat("[%s]", longText.c_str()), "[" + longText + "]");
}

TEST(Base64Test, OneRuleForEveryEmbeddedBinary) {
  // Four digits carry 24 bits. "TQ" carries 12: 010011 010000 gives 01001101, which is M, and four
  // spare zero bits. The fifth digit of "TWFuT" leaves only 6 bits. For "+/-_" the digits are 62,
  // 63, 62, 63, hence FB FF BF.
  const struct {
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"TWFu", true, {'M', 'a', 'n'}},
      {"TWE=", true, {'M', 'a'}},
      {"TQ==", true, {'M'}},
      {"TQ", true, {'M'}},                       // padding is optional
      {" T W\nF\tu\r ", true, {'M', 'a', 'n'}},  // white space anywhere
      {"+/-_", true, {0xFB, 0xFF, 0xBF}},        // both alphabets
      {"", true, {}},
      {"TWFuT", false, {}},     // a lone final digit is no byte
      {"TQ==TQ==", false, {}},  // text after the padding
      {"TW$u", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> out;
    EXPECT_EQ(engine::decodeBase64(c.text, out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.bytes);
    }
  }
}

TEST(InflateTest, ZlibAndGzipInflateWithinTheCapAndDamageIsRefused) {
  // "hello hello hello\n" as zlib (level 9) and as a gzip member with a file name.
  const std::vector<uint8_t> zlib = {0x78, 0xda, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0xc8,
                                     0x40, 0x90, 0x5c, 0x00, 0x40, 0xb5, 0x06, 0x87};
  std::vector<uint8_t> gzip = {0x1f, 0x8b, 8, 0x08, 0, 0, 0, 0, 0, 3, 'h', '.', 't', 0};
  // The zlib form is a 2-byte header, the deflate data and a 4-byte Adler-32. Of its 17 bytes,
  // those at index 2 to 12 are the 11 that gzip wraps in its own header.
  for (size_t i = 2; i + 4 < zlib.size(); ++i) gzip.push_back(zlib[i]);
  // Zeros take the place of the CRC-32 and the length, which would be 18. The gzip case is still
  // expected to inflate, so neither is compared.
  for (int i = 0; i < 8; ++i) gzip.push_back(0);
  const std::string text = "hello hello hello\n";
  for (const std::vector<uint8_t>* in : {&zlib, static_cast<const std::vector<uint8_t>*>(&gzip)}) {
    ASSERT_TRUE(engine::isCompressed(*in));
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(engine::inflateBytes(*in, 1 << 20, out, &error)) << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    EXPECT_TRUE(engine::inflateBytes(*in, text.size(), out));
    // The text is 18 bytes, so a cap of 18 is just enough and one of 17 is exceeded. The message
    // names the cap.
    EXPECT_FALSE(engine::inflateBytes(*in, text.size() - 1, out, &error));
    EXPECT_NE(error.find("more than 17 bytes"), std::string::npos) << error;
    // Ten bytes reach past the trailer into the deflate data in both forms: zlib loses 4 bytes of
    // Adler-32 and 6 of data, gzip 8 of trailer and 2 of data.
    std::vector<uint8_t> cut(in->begin(), in->begin() + static_cast<long>(in->size()) - 10);
    EXPECT_FALSE(engine::inflateBytes(cut, 1 << 20, out));
  }
  EXPECT_FALSE(engine::isCompressed({0x89, 'P', 'N', 'G'}));
}

namespace {

// Deflate streams written by zlib itself, at each level and strategy.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
  // Asked after the init, because the bound depends on the settings given there. It leaves room
  // for the whole stream, so the single Z_FINISH call below can reach Z_STREAM_END.
  std::vector<uint8_t> out(deflateBound(&z, data.size()));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Bits in deflate's order: values from their lowest bit, Huffman codes from their highest.
struct BitWriter {
  std::vector<uint8_t> bytes{0x78, 0x01};
  // 8 means the last byte is full, so the first bit opens a new byte and leaves the two header
  // bytes alone.
  int used = 8;
  void bit(int b) {
    if (used == 8) {
      bytes.push_back(0);
      used = 0;
    }
    bytes.back() = static_cast<uint8_t>(bytes.back() | (b << used++));
  }
  // Writing 1 in one bit and then 1 in two bits, as fixedBlock does, gives the bits 1, 1, 0 and a
  // byte of 3 so far.
  void value(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bit((v >> i) & 1);
  }
  void code(uint32_t c, int n) {
    for (int i = n - 1; i >= 0; --i) bit((c >> i) & 1);
  }
};

// The size of out is the room the decoder gets, so a caller sets it beforehand; nothing here
// resizes it. The result is the number of bytes written, or -1.
long inflateInto(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  return engine::inflateZlibInto(in.data(), in.size(), out.data(), out.size());
}

}  // namespace

TEST(InflateTest, ZlibIntoGivesBackWhatZlibCompressedAtEveryLevelAndStrategy) {
  std::vector<std::vector<uint8_t>> inputs;
  // Image-like rows (a filter byte, then palette indices in runs), text, noise, one long run,
  // one byte and nothing.
  std::vector<uint8_t> rows;
  for (int y = 0; y < 400; ++y) {
    rows.push_back(static_cast<uint8_t>(y % 5));
    for (int x = 0; x < 700; ++x)
      rows.push_back(static_cast<uint8_t>((x / (1 + y % 13)) ^ (y / 7)));
  }
  inputs.push_back(rows);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "picture " + std::to_string(i * 7919 % 1000) + " names ";
  inputs.emplace_back(text.begin(), text.end());
  std::vector<uint8_t> noise(100000);
  uint32_t seed = 12345;
  // The sequence wraps at 32 bits and starts from a fixed seed, so each run gets the same bytes.
  // The top byte is taken because the low bits of such a sequence repeat quickly.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  inputs.push_back(noise);
  inputs.emplace_back(70000, 0x42);
  inputs.push_back({7});
  inputs.emplace_back();
  for (const std::vector<uint8_t>& input : inputs) {
    for (int level : {0, 1, 6, 9}) {
      // Level 0 stores the bytes, Z_FIXED rules out dynamic codes, Z_HUFFMAN_ONLY uses no matches
      // and Z_RLE only matches at distance 1, so different paths of the decoder are driven by real
      // streams.
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
        SCOPED_TRACE("size " + std::to_string(input.size()) + ", level " + std::to_string(level) +
                     ", strategy " + std::to_string(strategy));
        const std::vector<uint8_t> packed = zlibCompress(input, level, strategy);
        std::vector<uint8_t> out(input.size());
        ASSERT_EQ(inflateInto(packed, out), static_cast<long>(input.size()));
        EXPECT_TRUE(out == input);
        if (!input.empty()) {
          std::vector<uint8_t> small(input.size() - 1);
          EXPECT_EQ(inflateInto(packed, small), -1);
        }
        // Cut anywhere before the Adler-32: refused.
        for (size_t cut : {size_t{0}, size_t{1}, packed.size() / 2, packed.size() - 5}) {
          const std::vector<uint8_t> head(packed.begin(), packed.begin() + static_cast<long>(cut));
          EXPECT_EQ(inflateInto(head, out), -1) << "cut at " << cut;
        }
        // Without the Adler-32 (or with a wrong one, which neither checks) the stream is taken
        // only when stb_image takes it the same way: without it, a last code read with fewer
        // than 16 bits left is refused (stb_image sometimes takes it; the whole-image decoder
        // then gives its pixels).
        std::vector<uint8_t> noSum(packed.begin(), packed.end() - 4), wrongSum = packed;
        wrongSum.back() ^= 0x5a;
        for (const std::vector<uint8_t>* stream : {&noSum, &wrongSum}) {
          std::vector<char> theirs(input.size() + 1);
          const int stb = stbi_zlib_decode_buffer(theirs.data(), static_cast<int>(input.size()),
                                                  reinterpret_cast<const char*>(stream->data()),
                                                  static_cast<int>(stream->size()));
          const long ours = inflateInto(*stream, out);
          if (ours >= 0) {
            EXPECT_EQ(ours, stb);
            EXPECT_TRUE(std::equal(out.begin(), out.end(), theirs.begin(),
                                   [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
          }
        }
        // The loop lets a refusal of either stream pass, so this line insists that a full-length
        // stream with a wrong sum still decodes.
        EXPECT_EQ(inflateInto(wrongSum, out), static_cast<long>(input.size()));
      }
    }
  }
}

TEST(InflateTest, ZlibIntoRefusesWhatItCannotDecodeExactly) {
  std::vector<uint8_t> out(64);
  // A fixed-code block: 'a' (code 0x30 + 'a', 8 bits), then one symbol to try, then the end.
  auto fixedBlock = [](auto&& symbols) {
    BitWriter w;
    w.value(1, 1);  // the last block
    w.value(1, 2);  // fixed codes
    w.code(0x30 + 'a', 8);
    symbols(w);
    w.code(0, 7);                               // end of block
    // These 32 bits also keep the decoder from running short: a last code read with fewer than 16
    // bits left is refused.
    for (int i = 0; i < 4; ++i) w.value(0, 8);  // where the Adler-32 goes (not checked)
    return w.bytes;
  };
  EXPECT_EQ(inflateInto(fixedBlock([](BitWriter&) {}), out), 1);
  EXPECT_EQ(out[0], 'a');
  // Length 3 at distance 1 repeats the 'a'.
  EXPECT_EQ(inflateInto(fixedBlock([](BitWriter& w) {
                          // Symbol 257, seven bits with value 1, is length 3, and distance code 0
                          // is distance 1. The copy reads bytes it has just written, and 1 + 3
                          // gives the 4 expected.
                          w.code(1, 7);
                          w.code(0, 5);
                        }),
                        out),
            4);
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
  };
  // The fixed tables also give codes to symbols that mean nothing: distances 30 and 31, and
  // symbols 286 and 287, whose 8-bit codes count up from 0xc0 for symbol 280. They have to be
  // refused although the code itself reads well.
  const std::vector<Case> cases = {
      {"distance past the start", fixedBlock([](BitWriter& w) {
         w.code(1, 7);
         w.code(1, 5);  // distance 2, one byte written
       })},
      {"distance symbol 30", fixedBlock([](BitWriter& w) {
         w.code(1, 7);
         w.code(30, 5);
       })},
      {"length symbol 286", fixedBlock([](BitWriter& w) { w.code(0xc0 + 6, 8); })},
      {"a preset dictionary", {0x78, 0xbb, 0x03, 0x00}},
      {"not deflate", {0x79, 0x9c, 0x03, 0x00}},
      {"stored length and its complement disagree",
       {0x78, 0x01, 0x01, 0x02, 0x00, 0xfd, 0xfe, 'h', 'i'}},
      {"stored block longer than the input", {0x78, 0x01, 0x01, 0x05, 0x00, 0xfa, 0xff, 'h', 'i'}},
      {"block type 3", {0x78, 0x01, 0x07, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(inflateInto(c.stream, out), -1) << c.what;
  // The stored block with the right complement, 0xfffd for length 2, gives its 2 bytes, though no
  // Adler-32 follows.
  EXPECT_EQ(
      inflateInto(std::vector<uint8_t>{0x78, 0x01, 0x01, 0x02, 0x00, 0xfd, 0xff, 'h', 'i'}, out),
      2);
}

TEST(FileUtilsTest, ReadsAssetsRelativeToTheRoot) {
  FileUtils* files = FileUtils::getInstance();
  const std::string saved = files->getAssetRoot();
  files->setAssetRoot(PICNAME_TEST_FIXTURES);

  std::vector<uint8_t> data;
  EXPECT_TRUE(files->isFileExist("green_2x2.png"));
  ASSERT_TRUE(files->getData("green_2x2.png", data));
  ASSERT_GT(data.size(), 8u);
  EXPECT_EQ(data[1], 'P');
  EXPECT_EQ(files->fullPathForFilename("green_2x2.png"),
            std::string(PICNAME_TEST_FIXTURES) + "/green_2x2.png");
  // Absolute paths bypass the root.
  const std::string absolute = std::string(PICNAME_TEST_FIXTURES) + "/not_an_image.png";
  EXPECT_EQ(files->fullPathForFilename(absolute), absolute);
  std::string text;
  ASSERT_TRUE(files->getString(absolute, text));
  EXPECT_EQ(text, "this is not a PNG file\n");

  // Filled beforehand, so that an empty vector afterwards shows that the failed read cleared it.
  data.assign(3, 1);
  EXPECT_FALSE(files->getData("no_such_file.png", data));
  EXPECT_TRUE(data.empty());
  EXPECT_FALSE(files->isFileExist("no_such_file.png"));
  EXPECT_FALSE(files->isFileExist(""));  // the root directory itself is not a file

  files->setAssetRoot(saved);
}

TEST(FileUtilsTest, DefaultAssetRootPrefersTheVariableThenAnExistingBuiltInFolder) {
  const char* savedEnv = std::getenv("PICNAME_ASSETS");
  // A copy, because setenv() and unsetenv() may invalidate the text getenv() returned. Afterwards
  // savedEnv is only tested for null, to tell an unset variable from an empty one.
  const std::string saved = savedEnv ? savedEnv : "";
  const std::string fixtures = PICNAME_TEST_FIXTURES;
  const std::string missing = fixtures + "/no_such_folder";
  const std::string file = fixtures + "/green_2x2.png";
  struct Case {
    const char* env;  // nullptr: unset
    const char* builtIn;
    std::string expected;
  };
  // A non-empty variable wins as it stands; an empty one counts as unset. The built-in folder must
  // then be an existing directory, or the plain name "assets" is used.
  const Case cases[] = {
      {"/from/env", fixtures.c_str(), "/from/env"},
      {"", fixtures.c_str(), fixtures},
      {nullptr, fixtures.c_str(), fixtures},
      {nullptr, missing.c_str(), "assets"},
      {nullptr, file.c_str(), "assets"},  // a file is not a folder
      {nullptr, "", "assets"},
      {nullptr, nullptr, "assets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env ? c.env : "(unset)") + " / " + (c.builtIn ? c.builtIn : "null"));
    if (c.env) {
      setenv("PICNAME_ASSETS", c.env, 1);
    } else {
      unsetenv("PICNAME_ASSETS");
    }
    EXPECT_EQ(FileUtils::defaultAssetRoot(c.builtIn), c.expected);
  }
  EXPECT_TRUE(FileUtils::isDirectory(fixtures));
  EXPECT_FALSE(FileUtils::isDirectory(file));
  EXPECT_FALSE(FileUtils::isDirectory(missing));
  EXPECT_FALSE(FileUtils::isDirectory(""));

  if (savedEnv) {
    setenv("PICNAME_ASSETS", saved.c_str(), 1);
  } else {
    unsetenv("PICNAME_ASSETS");
  }
}
