// State JSON shared by the scripted host and the browser page: the event objects for what the
// game does to the outside world (log lines, sounds, scene changes, settings-store writes), the
// sound engine that reports each call as such an event, and the fields every state dump has.
// Each host adds its own frame numbering, its own events and fields, and keeps the events.
#pragma once

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/audio/sound_engine.h"
#include "engine/store/settings_store.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace sim {

using Json = nlohmann::ordered_json;

// {"kind":"log","text":line} with "tag" when the line has one (e.g. the start hook's).
Json logEvent(const std::string& tag, const std::string& line);
// {"kind":"scene","to":...,"fade":seconds}: "to" is the class name of the new screen (the
// scene's first child; the scene's own when it has none), fade 0 when there is none.
Json sceneEvent(engine::Scene* scene, float fade);
// {"kind":"store","op":"set"|"flush","key":...,"value":...}: a flush has an empty key and
// 1 (written) or 0 (failed).
Json storeEvent(engine::SettingsStore::Op op, const std::string& key, int value);

// The sound engine both hosts install: each call becomes one "sound" event handed to record,
// then goes on to output when there is one (nothing is played when there is none).
class SoundEvents : public engine::SoundEngine {
 public:
  explicit SoundEvents(std::function<void(Json)> record) : record_(std::move(record)) {}
  // Where the calls go after they are recorded (not owned); nullptr: nowhere.
  void setOutput(engine::SoundEngine* output) { output_ = output; }

  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  // The output's effect id; without an output, 1, 2, 3... in call order.
  unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                      float gain) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;

 private:
  void op(const char* name);

  std::function<void(Json)> record_;
  engine::SoundEngine* output_ = nullptr;
  std::atomic<unsigned> nextEffectId_{1};
};

// The store's keys read back from its saved text, {"KEY": value, ...}; null when the text is
// damaged. (A store never flushed has no text and no keys: the host reports {} itself.)
Json storeFromText(const std::string& text);

// The fields every dump starts with, in this order: frame, time, scene (the class name of
// screen, null when there is none), transition, globals (the game's globals and its "reward"
// flag) and store.
Json dumpStart(unsigned long frame, double time, const engine::Node* screen, bool transition,
               Json store);
// The dump as one line of text. Strings are kept as bytes the game chose (log lines hold answers
// byte by byte): bytes that are not valid UTF-8 are written as U+FFFD instead of failing.
std::string dumpLine(const Json& dump);
// Adds "nodes" and "members", the report of screen (empty when it is nullptr).
void addScreenReport(Json& dump, const engine::Node* screen);

}  // namespace sim
