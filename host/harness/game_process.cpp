// GameProcess: the engine's and the game's process resets around one headless run.
#include "host/harness/game_process.h"

#include "engine/audio/sound_engine.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/director/application.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/store/settings_store.h"
#include "game/app/process_state.h"

namespace harness {

// Ending comes first, so nothing left from an earlier run meets the new services. The store is
// opened last, from the copied setup.
GameProcess::GameProcess(const GameSetup& setup) : setup_(setup) {
  end();
  engine::FileUtils::getInstance()->setAssetRoot(setup_.assetsDir);
  engine::setLogSink(setup_.log);
  engine::SoundEngine::setInstance(setup_.sound);
  engine::setRandomSource(setup_.random);
  reopenStore();
}

// The engine's state is torn down while the setup's services are still installed; only then do the
// defaults return.
GameProcess::~GameProcess() {
  end();
  engine::restoreEngineServices();
}

bool GameProcess::start(const engine::Size& framePixels) {
  platform_ = std::make_unique<engine::HeadlessPlatform>(framePixels);
  engine_start_hook();
  return engine::Application::getInstance() != nullptr;
}

bool GameProcess::launch(const engine::Size& framePixels) {
  // A failed start skips the platform's launch.
  return start(framePixels) && platform_->launch();
}

void GameProcess::end() {
  // The engine ends while its platform still exists. On the first call platform_ is null and the
  // reset does nothing.
  engine::endEngineProcess();
  platform_.reset();
  game::resetProcessState();
}

void GameProcess::restart() {
  end();
  reopenStore();
}

void GameProcess::reopenStore() {
  std::unique_ptr<engine::StoreBackend> backend =
      std::make_unique<engine::FileStoreBackend>(setup_.storePath);
  // The wrapper takes ownership of the file's backend, and the store opens whatever it returns.
  if (setup_.wrapStore) backend = setup_.wrapStore(std::move(backend));
  engine::SettingsStore::getInstance()->open(std::move(backend));
}

}  // namespace harness
