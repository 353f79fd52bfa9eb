// EventRecorder: turns the engine's outside-world calls into the dump's event objects.
#include "host/sim/event_recorder.h"

#include <utility>

namespace sim {

void EventRecorder::setFrame(unsigned long frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  frame_ = frame;
}

void EventRecorder::setBeforeEvent(const std::function<void()>& hook) {
  beforeEvent_ = hook;
  sessionThread_ = std::this_thread::get_id();
}

void EventRecorder::add(Json event) {
  if (beforeEvent_ && !inBeforeEvent_ && std::this_thread::get_id() == sessionThread_) {
    inBeforeEvent_ = true;
    beforeEvent_();
    inBeforeEvent_ = false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  event["frame"] = frame_;
  events_.push_back(std::move(event));
}

Json EventRecorder::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  Json out = Json::array();
  std::swap(out, events_);
  return out;
}

void EventRecorder::write(engine::LogPriority /*priority*/, const std::string& tag,
                          const std::string& line) {
  Json e = {{"kind", "log"}, {"text", line}};
  if (!tag.empty()) e["tag"] = tag;
  add(std::move(e));
}

void EventRecorder::sound(const char* op) { add({{"kind", "sound"}, {"op", op}}); }

void EventRecorder::playBackgroundMusic(const std::string& file, bool loop) {
  add({{"kind", "sound"}, {"op", "music"}, {"file", file}, {"loop", loop}});
}

void EventRecorder::stopBackgroundMusic() { sound("stop_music"); }
void EventRecorder::pauseBackgroundMusic() { sound("pause_music"); }
void EventRecorder::resumeBackgroundMusic() { sound("resume_music"); }
void EventRecorder::pauseAllEffects() { sound("pause_effects"); }
void EventRecorder::resumeAllEffects() { sound("resume_effects"); }
void EventRecorder::stopAllEffects() { sound("stop_effects"); }

unsigned EventRecorder::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                   float gain) {
  add({{"kind", "sound"},
       {"op", "effect"},
       {"file", file},
       {"loop", loop},
       {"pitch", pitch},
       {"pan", pan},
       {"gain", gain}});
  std::lock_guard<std::mutex> lock(mutex_);
  return nextEffectId_++;
}

void EventRecorder::scene(const std::string& to, float fade) {
  add({{"kind", "scene"}, {"to", to}, {"fade", fade}});
}

void EventRecorder::store(const char* op, const std::string& key, int value) {
  add({{"kind", "store"}, {"op", op}, {"key", key}, {"value", value}});
}

void EventRecorder::host(const std::string& method, const std::string& sig) {
  add({{"kind", "host"}, {"method", method}, {"sig", sig}});
}

void EventRecorder::restart() { add({{"kind", "restart"}}); }

}  // namespace sim
