// EventRecorder: everything the game does to the outside world during a sim session (log lines,
// sounds, scene changes, settings-store writes, host calls), kept in order with the frame number
// until the next dump takes them. It is the session's log sink and sound engine.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"

namespace sim {

using Json = nlohmann::ordered_json;

class EventRecorder : public engine::LogSink, public engine::SoundEngine {
 public:
  // Frame number given to the events that follow (the frame being stepped, or between frames the
  // number of the last one).
  void setFrame(unsigned long frame);
  // Runs on the session's thread before each event is added, so that events another source
  // records on its own (the host's call record) can be brought in first and keep their order.
  void setBeforeEvent(const std::function<void()>& hook);

  // Log sink: one "log" event per line (with the tag when it has one, e.g. the start hook's).
  void write(engine::LogPriority priority, const std::string& tag, const std::string& line) override;

  // Sound engine: one "sound" event per call; nothing is played.
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                      float gain) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;

  // "scene": the class name of the new screen and its fade in seconds (0: none).
  void scene(const std::string& to, float fade);
  // "store": op "set" with key and value, or "flush" with an empty key and 1 (ok) or 0 (failed).
  void store(const char* op, const std::string& key, int value);
  // "host": a static method of the host activity that the library called.
  void host(const std::string& method, const std::string& sig);
  // "restart": the session ended the game's process state and launches afresh; the frame count
  // starts again from 0 after it.
  void restart();

  // The events since the last take, as a JSON array, oldest first.
  Json take();

 private:
  void add(Json event);
  void sound(const char* op);

  std::mutex mutex_;  // the host's reward callback logs from a thread of its own
  std::function<void()> beforeEvent_;
  std::thread::id sessionThread_ = std::this_thread::get_id();
  bool inBeforeEvent_ = false;
  Json events_ = Json::array();
  unsigned long frame_ = 0;
  unsigned nextEffectId_ = 1;
};

}  // namespace sim
