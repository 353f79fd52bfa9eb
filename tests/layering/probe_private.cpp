// Compiled like a game source: a private engine header must not be found.
#include "engine/render/texture_cache.h"
