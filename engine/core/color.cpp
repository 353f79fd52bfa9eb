// The named colour constants.
#include "engine/core/color.h"

namespace engine {

// Defines the shared colour constants, with components from 0 to 255; the four-component ones have
// full alpha, 255.
const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::GREEN(0, 255, 0);

const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::WHITE(255, 255, 255, 255);

}  // namespace engine
