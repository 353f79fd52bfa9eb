// PNG files through stb_image_write / stb_image, compiled privately here (static linkage) so they
// never clash with the engine's own image decoder.
#include "engine/render/gl/png_writer.h"

#include <cstdio>

#include "engine/core/log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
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

// Loads the whole file into memory, since STBI_NO_STDIO leaves out stb_image's own file reading.
// Outputs are reset first, so every failure returns 0 x 0 and no pixels.
bool readPngFile(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
  rgba.clear();
  width = height = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  int comp = 0;
  // The final 4 makes stb_image expand any PNG to RGBA; comp only receives the file's own channel
  // count.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &comp, 4);
  if (!pixels) {
    width = height = 0;
    return false;
  }
  // Copied because the decoder's buffer must go back through stbi_image_free.
  rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine
