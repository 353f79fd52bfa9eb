// PNG output for screenshots and golden images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA8 pixels (top row first) as a PNG file. Logs one line and returns false on failure.
[[nodiscard]] bool writePngFile(const std::string& path, int width, int height,
                                const std::vector<uint8_t>& rgba);
// Reads a PNG into RGBA8 with the checks every texture gets (at most 4096 pixels a side); false,
// with a logged reason for a damaged image, when the file cannot be read or decoded.
[[nodiscard]] bool readPngFile(const std::string& path, int& width, int& height,
                               std::vector<uint8_t>& rgba);

}  // namespace engine
