// Blend factors by name. Blend functions (sprites, particle files, the renderer) carry the
// GLES2 factor values, so files and the GL backend pass them through unchanged.
#pragma once

namespace engine {

constexpr unsigned kBlendZero = 0;                   // GL_ZERO
constexpr unsigned kBlendOne = 1;                    // GL_ONE
constexpr unsigned kBlendSrcAlpha = 0x0302;          // GL_SRC_ALPHA
constexpr unsigned kBlendOneMinusSrcAlpha = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA

}  // namespace engine
