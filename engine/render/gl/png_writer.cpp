// PNG files: written through stb_image_write (compiled privately here, static linkage), read
// through the engine's one checked decoder, the one every texture goes through.
#include "engine/render/gl/png_writer.h"

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/store/small_file.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

// Rows go out in the order they lie in rgba, the first as the top of the image.
bool writePngFile(const std::string& path, int width, int height,
                  const std::vector<uint8_t>& rgba) {
  // Widening to size_t first keeps the product from overflowing int. A 2 x 2 image needs 16 bytes;
  // a longer buffer passes and its surplus is ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    logWarning("png: %s: no pixels to write (%dx%d)", path.c_str(), width, height);
    return false;
  }
  // The last argument is the byte distance between row starts: rows are packed without padding.
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    logWarning("png: %s: could not be written", path.c_str());
    return false;
  }
  return true;
}

bool readPngFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
  rgba.clear();
  width = height = 0;
  // A file path as it stands (not an asset name), a regular file of at most 64 MiB.
  std::string bytes, why;
  if (readSmallFile(path, 64u << 20, bytes, why) != SmallFileRead::Ok) return false;
  if (!Texture::decodePngPixels(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), width,
                                height, rgba, &why)) {
    logWarning("png: %s: %s", path.c_str(), why.c_str());
    width = height = 0;
    rgba.clear();
    return false;
  }
  return true;
}

}  // namespace engine
