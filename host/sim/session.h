// Session: one run of picname-sim. Owns the headless platform, the recorders, the settings store
// on its data folder, the optional embedded JVM and the seeded random source, and carries out
// the script's commands one line at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/muting_sound_engine.h"
#include "engine/core/geometry.h"
#include "host/sim/event_recorder.h"

namespace engine {
class HeadlessPlatform;
class OffscreenGL;
class SeededRandomSource;
}  // namespace engine

namespace harness {
class GameProcess;
class TempDir;
}  // namespace harness

namespace sim {

class JvmHost;

struct Options {
  std::string assetsDir;
  std::string dataDir;  // empty: a new temporary folder, removed at the end
  engine::Size screen = engine::Size(768, 1024);
  bool jvm = false;
  bool seeded = false;
  uint64_t seed = 0;
  // The framed hosts' way of showing the game (View::setLetterbox); off: the phone's.
  bool letterbox = false;
  // The framed hosts' tall layout as well (View::setTallLayout): a portrait screen narrower
  // than 3:4 is filled, not barred.
  bool tall = false;
  // Keyboard play, as the desktop window and the page have it (game::setKeyboardPlay).
  bool keyboard = false;
  // What the desktop window and the page add (game::setHostFeedback), and their announcements
  // as "announce" events.
  bool feedback = false;
  // The words said, as the desktop window and the page say them (game::setVoiceHost), with the
  // hosts' sound switch in front of the recorder and their "Say the words" switch.
  bool voice = false;
};

class Session {
 public:
  enum class Result { Ok, Quit, Error };

  explicit Session(Options options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the store (creating the data folder), starts the JVM when asked. false + error when
  // the session cannot start.
  bool start(std::string* error);
  // Carries out one command (its words, comment already removed). On Error, error says what was
  // wrong with the line; the store keeps everything written so far.
  Result run(const std::vector<std::string>& words, std::string* error);

  // The commands with their arguments, comma-separated and wrapped for the usage text.
  static std::string commandSummary();
  // The command table as host/sim/README.md has it (Markdown: a header and one row per entry).
  static std::string commandTable();

 private:
  using Words = std::vector<std::string>;
  // One entry of the command table: the commands it names (sharing one handler), their
  // arguments as the usage shows them ("" for none: more words are an error), whether they act
  // on a running game, the handler, and what they do (Markdown, for the table in
  // host/sim/README.md).
  struct Command {
    std::vector<const char*> names;
    const char* arguments;
    bool needsLaunch;
    Result (*handler)(Session& session, const Words& words, std::string* error);
    const char* help;
  };
  static const std::vector<Command>& commands();

  Result launch(std::string* error);
  Result restart(std::string* error);
  void step(int frames);
  void drainHost();
  Result reward(int times, std::string* error);
  Result tapNode(const std::string& name, std::string* error);
  Result screenshot(const std::string& file, std::string* error);
  // A new device size; the game lays itself out for it from the next frame.
  void resize(const engine::Size& screen);
  Json dump();
  Json readStoreFile() const;

  Options options_;
  std::string storePath_;
  std::unique_ptr<harness::TempDir> tempData_;  // the data folder when none was given
  bool launched_ = false;
  unsigned long frame_ = 0;  // frames stepped since the launch
  EventRecorder recorder_;
  // With --voice: the hosts' sound switch, between the game and the recorder.
  engine::MutingSoundEngine mute_{nullptr};
  std::unique_ptr<engine::SeededRandomSource> random_;
  std::unique_ptr<harness::GameProcess> process_;
  engine::HeadlessPlatform* platform_ = nullptr;  // the process's, while the game runs
  std::unique_ptr<JvmHost> jvm_;
  std::unique_ptr<engine::OffscreenGL> offscreen_;
  bool offscreenFailed_ = false;
  long killAfterWrites_ = 0;  // settings-file writes until the process kills itself; 0: never
};

}  // namespace sim
