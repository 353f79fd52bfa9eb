// GameProcess: the game as one process on the headless platform, for the scripted host, the
// tests and the benchmarks alike. It installs what a host gives the game (assets, settings
// file, log, sound, randomness), starts it through its start hook, and ends it the way a killed
// process ends, so that the next run in the same process starts fresh.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/geometry.h"

namespace engine {
class HeadlessPlatform;
class LogSink;
class RandomSource;
class SoundEngine;
class StoreBackend;
}  // namespace engine

namespace harness {

// What a run of the game gets from its host. A null service is the engine's default: no log
// sink, the silent sound engine, the C library's randomness.
struct GameSetup {
  std::string assetsDir;
  std::string storePath;  // the settings file (its folder must exist)
  engine::LogSink* log = nullptr;
  engine::SoundEngine* sound = nullptr;
  engine::RandomSource* random = nullptr;
  // Wraps the settings file's backend (e.g. to count its writes); unset: the file's backend.
  std::function<std::unique_ptr<engine::StoreBackend>(std::unique_ptr<engine::StoreBackend>)>
      wrapStore;
};

// One at a time per process: the engine's state is global. The services are not owned and must
// outlive the GameProcess.
class GameProcess {
 public:
  // Ends whatever engine and game state the process held, installs the setup and opens the
  // settings store on its file.
  explicit GameProcess(const GameSetup& setup);
  // end(), then the engine's default services again.
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // A new headless platform of framePixels, then the game's start hook. false when the hook
  // made no application object. The platform's launch (which runs the first frame) is next.
  bool start(const engine::Size& framePixels);
  // start(), then the platform's launch. false when either fails.
  bool launch(const engine::Size& framePixels);
  // As if the process were killed: the engine (every scene, callback and listener, the
  // application object, the store's open file), the platform, the game's globals and its
  // reward flag. The services stay installed.
  void end();
  // end(), then the store opened again on its file and read afresh; start() is next.
  void restart();
  // The store opened again on its file (what it holds is read afresh).
  void reopenStore();

  // The platform of the last start(); nullptr before it and after end().
  engine::HeadlessPlatform* platform() const { return platform_.get(); }
  const GameSetup& setup() const { return setup_; }

 private:
  GameSetup setup_;
  std::unique_ptr<engine::HeadlessPlatform> platform_;
};

}  // namespace harness
