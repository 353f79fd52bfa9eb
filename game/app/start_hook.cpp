// The platform start hook: runs once when the host loads the library and creates the single
// application object (constructing it registers it with the engine, which owns it from then on).
#include <new>

#include "engine/core/log.h"
#include "engine/director/application.h"
#include "game/app/game_app.h"

extern "C" void engine_start_hook() {
  engine::platformLog(engine::LogPriority::Debug, "main", "%s", __func__);
  new (std::nothrow) Game_App();
}
