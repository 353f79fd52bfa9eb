// Inflate: decompresses a gzip member or a zlib stream (as embedded particle textures are), with
// a cap on the inflated size so that a small hostile input cannot claim a large amount of memory;
// and a zlib stream of known inflated size (a PNG's image data), fast.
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

// Decodes the zlib stream in[0, inSize) into out[0, outSize): the number of bytes written, or -1
// for a stream that is damaged, truncated, uses a preset dictionary or would write past outSize.
// Any of out[0, outSize) may be written. Never more lenient than stb_image's inflater, and the
// same bytes for what both accept; it also refuses the unused codes of an incomplete code, length
// symbols 286 and 287, distance symbols 30 and 31, distances before the start of the output, a
// dynamic block without an end-of-block code and bits read past the end of the input. Like it,
// it reads no code with fewer than 16 bits of input left (a stream needs its trailing Adler-32's
// bytes, whose value neither checks). A 64-bit bit reader refilled a word at a time, two-level
// Huffman tables and matches copied eight bytes at a time make it about 1.5 times as fast
// (bench/image_bench).
long inflateZlibInto(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);

}  // namespace engine
