// FontCheck: decides whether a font file is safe to hand to the TrueType rasteriser, which reads
// wherever the file's offsets point without checking them. A file passes when every read the
// engine's font calls make (table directory, metrics, the character map, kerning, every glyph
// outline) stays inside the buffer and the rasteriser's own assumptions hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// True when data holds a single TrueType-outline font the rasteriser can use whatever text it
// is asked to draw; otherwise false, with what is wrong in a few words in why.
bool checkTrueTypeFont(const uint8_t* data, size_t size, std::string& why);

// Number of glyphs of a font that passed the check (glyph indexes at or past it are not used).
int trueTypeGlyphCount(const uint8_t* data);

}  // namespace engine
