// Inflate: decompresses a gzip member or a zlib stream (as embedded particle textures are), with
// a cap on the inflated size so that a small hostile input cannot claim a large amount of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// True when bytes start like a gzip member or a zlib stream.
bool isCompressed(const std::vector<uint8_t>& bytes);
// Inflates a gzip member (RFC 1952) or a zlib stream (RFC 1950) into out, of at most maxBytes.
// False, with a few words in error, for a damaged stream or one that inflates past maxBytes.
bool inflateBytes(const std::vector<uint8_t>& bytes, size_t maxBytes, std::vector<uint8_t>& out,
                  std::string* error = nullptr);

}  // namespace engine
