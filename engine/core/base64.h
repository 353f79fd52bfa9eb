// Base64 decoding for data embedded in text files (property-list <data>, particle textures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Decodes base64 in the standard alphabet or the URL-safe one ('-' and '_' for '+' and '/'),
// with white space anywhere and optional '=' padding at the end. False for any other character,
// for text after the padding, or for a lone final digit (out is then unspecified).
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out);

}  // namespace engine
