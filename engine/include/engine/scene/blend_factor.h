// Blend factors by name. Blend functions (sprites, particle files, the renderer) carry the
// GLES2 factor values, so files and the GL backend pass them through unchanged.
#pragma once

namespace engine {

constexpr unsigned kBlendZero = 0;                        // GL_ZERO
constexpr unsigned kBlendOne = 1;                         // GL_ONE
constexpr unsigned kBlendSrcColor = 0x0300;               // GL_SRC_COLOR
constexpr unsigned kBlendSrcAlpha = 0x0302;               // GL_SRC_ALPHA
constexpr unsigned kBlendOneMinusSrcAlpha = 0x0303;       // GL_ONE_MINUS_SRC_ALPHA
constexpr unsigned kBlendDstColor = 0x0306;               // GL_DST_COLOR
constexpr unsigned kBlendSrcAlphaSaturate = 0x0308;       // GL_SRC_ALPHA_SATURATE
constexpr unsigned kBlendConstantColor = 0x8001;          // GL_CONSTANT_COLOR
constexpr unsigned kBlendOneMinusConstantAlpha = 0x8004;  // GL_ONE_MINUS_CONSTANT_ALPHA

}  // namespace engine
