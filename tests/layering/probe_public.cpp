// Compiled like a game source: the engine's public headers and the game's own resolve.
#include "engine/director/director.h"
#include "engine/jni/jni_helper.h"
#include "engine/scene/inspector.h"
#include "engine/scene/layer.h"
#include "engine/store/settings_store.h"
#include "game/app/game_state.h"

int picnameLayeringProbe() { return engine::Director::getInstance() != nullptr ? 1 : 0; }
