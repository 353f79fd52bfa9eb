// PNG files of screenshots, goldens and the window's icon: what is written reads back the same,
// and reading goes through the texture decoder's checks (a file the game would refuse as a
// texture is refused here too, before any pixel memory is taken).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/render/gl/png_writer.h"
#include "host/harness/temp_dir.h"

namespace {

std::string be32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG signature and header chunk of width x height RGBA, then tail (no valid CRCs needed).
std::string pngHead(uint32_t width, uint32_t height, const std::string& tail) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
         std::string("\x08\x06\x00\x00\x00", 5) + be32(0) + tail;
}

TEST(PngFileTest, WrittenPixelsReadBackAndFilesTheTextureDecoderRefusesAreRefused) {
  harness::TempDir dir("png-file");
  ASSERT_TRUE(dir.ok());
  const std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 9};
  const std::string good = dir.path() + "/good.png";
  ASSERT_TRUE(engine::writePngFile(good, 2, 2, px));
  int w = 0, h = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(engine::readPngFile(good, w, h, back));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, px);
  // A relative path is a file path as it stands, not an asset name under the asset root.
  char* cwd = getcwd(nullptr, 0);
  const std::string root = engine::FileUtils::getInstance()->getAssetRoot();
  engine::FileUtils::getInstance()->setAssetRoot(dir.path() + "/elsewhere");
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_TRUE(engine::readPngFile("good.png", w, h, back));
  EXPECT_EQ(back, px);
  ASSERT_EQ(chdir(cwd), 0);
  std::free(cwd);
  engine::FileUtils::getInstance()->setAssetRoot(root);

  // A whole, valid image too wide for a texture.
  const std::string wide = dir.path() + "/wide.png";
  ASSERT_TRUE(engine::writePngFile(wide, 4100, 1, std::vector<uint8_t>(4100 * 4, 200)));
  EXPECT_FALSE(engine::readPngFile(wide, w, h, back));
  EXPECT_TRUE(back.empty());

  const struct {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"a chunk longer than the file", pngHead(1, 1, be32(0x7ffffff0) + "IDAT" + "xx")},
      {"not a PNG", "GIF89a"},
  };
  for (const auto& c : refused) {
    const std::string path = dir.path() + "/bad.png";
    std::ofstream(path, std::ios::binary) << c.bytes;
    w = h = 7;
    back.assign(3, 1);
    EXPECT_FALSE(engine::readPngFile(path, w, h, back)) << c.name;
    EXPECT_EQ(w, 0) << c.name;
    EXPECT_TRUE(back.empty()) << c.name;
  }
  EXPECT_FALSE(engine::readPngFile(dir.path() + "/missing.png", w, h, back));
}

}  // namespace
