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
  // The hook may call add() itself. The flag stops it from running again inside itself, and it
  // runs before the lock is taken because mutex_ is not recursive. Events from other threads skip
  // the hook.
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
  // The swap leaves the new empty array behind, so each event is handed out once.
  std::swap(out, events_);
  return out;
}

void EventRecorder::write(engine::LogPriority /*priority*/, const std::string& tag,
                          const std::string& line) {
  add(logEvent(tag, line));
}

void EventRecorder::host(const std::string& method, const std::string& sig) {
  add({{"kind", "host"}, {"method", method}, {"sig", sig}});
}

void EventRecorder::announce(const std::string& text) {
  add({{"kind", "announce"}, {"text", text}});
}

// The event carries the frame number still in force; frame_ changes only through setFrame().
void EventRecorder::restart() { add({{"kind", "restart"}}); }

}  // namespace sim
