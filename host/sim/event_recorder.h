// EventRecorder: everything the game does to the outside world during a sim session (log lines,
// sounds, scene changes, settings-store writes, host calls), kept in order with the frame number
// until the next dump takes them. It is the session's log sink and holds its sound engine.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/audio/sound_engine.h"
#include "engine/core/announce.h"
#include "engine/core/log.h"
#include "host/state/state_json.h"

namespace sim {

class EventRecorder : public engine::LogSink, public engine::AnnounceSink {
 public:
  // Frame number given to the events that follow (the frame being stepped, or between frames the
  // number of the last one).
  void setFrame(unsigned long frame);
  // Runs on the session's thread before each event is added, so that events another source
  // records on its own (the host's call record) can be brought in first and keep their order.
  void setBeforeEvent(const std::function<void()>& hook);

  // Log sink: one "log" event per line (with the tag when it has one, e.g. the start hook's).
  void write(engine::LogPriority priority, const std::string& tag,
             const std::string& line) override;

  // Announcement sink: one "announce" event per text.
  void announce(const std::string& text) override;

  // The sound engine to install: one "sound" event per call; nothing is played.
  engine::SoundEngine* soundEngine() { return &sound_; }

  // Adds event (e.g. a "scene" or "store" event of state_json.h) with the current frame.
  void add(Json event);
  // "host": a static method of the host activity that the library called.
  void host(const std::string& method, const std::string& sig);
  // "restart": the session ended the game's process state and launches afresh; the frame count
  // starts again from 0 after it.
  void restart();

  // The events since the last take, as a JSON array, oldest first.
  Json take();

 private:
  std::mutex mutex_;  // the host's reward callback logs from a thread of its own
  std::function<void()> beforeEvent_;
  std::thread::id sessionThread_ = std::this_thread::get_id();
  bool inBeforeEvent_ = false;
  Json events_ = Json::array();
  unsigned long frame_ = 0;
  SoundEvents sound_{[this](Json event) { add(std::move(event)); }};
};

}  // namespace sim
