// Compiled like a game source: a backend header (hosts only) must not be found.
#include "engine/platform/headless/headless_platform.h"
