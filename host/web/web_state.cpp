// WebState: records the game's outside-world calls as dump events and builds the dump. The event
// objects and the fields both hosts share come from the scripted host's state JSON, so both
// describe the game with the same fields.
#include "host/web/web_state.h"

#include <cstdio>
#include <utility>

#include "engine/director/director.h"
#include "engine/director/scheduler.h"
#include "engine/director/view.h"
#include "engine/platform/web/local_storage_backend.h"
#include "engine/render/renderer.h"
#include "engine/store/settings_store.h"
#include "host/state/screen_report.h"

namespace web {

namespace {

unsigned long currentFrame() { return engine::Director::getInstance()->getTotalFrames(); }

}  // namespace

void WebState::install(engine::SoundEngine* output, const std::string& storeKey) {
  sound_.setOutput(output);
  storeKey_ = storeKey;
  engine::setLogSink(this);
  engine::SoundEngine::setInstance(&sound_);
  engine::SettingsStore::getInstance()->setObserver(
      [this](engine::SettingsStore::Op op, const std::string& key, int value) {
        add(sim::storeEvent(op, key, value));
      });
  engine::Director::getInstance()->setSceneObserver(
      [this](engine::Scene* scene, float fade) { add(sim::sceneEvent(scene, fade)); });
}

void WebState::add(Json event) {
  event["frame"] = currentFrame();
  events_.push_back(std::move(event));
  while (events_.size() > kMaxEvents) {
    events_.pop_front();
    ++dropped_;
  }
}

void WebState::write(engine::LogPriority /*priority*/, const std::string& tag,
                     const std::string& line) {
  add(sim::logEvent(tag, line));
  if (!echo_) return;
  // Standard output is the browser console's log.
  if (tag.empty()) {
    std::printf("%s\n", line.c_str());
  } else {
    std::printf("[%s] %s\n", tag.c_str(), line.c_str());
  }
  std::fflush(stdout);
}

Json WebState::readStore() const {
  std::string text;
  // Never flushed: no keys. Damaged: null, as the scripted host reports a damaged file.
  if (!engine::LocalStorageBackend::readItem(storeKey_, text)) return Json::object();
  return sim::storeFromText(text);
}

Json WebState::dump() {
  engine::Director* director = engine::Director::getInstance();
  engine::Node* screen = sim::runningScreen();
  Json j = sim::dumpStart(currentFrame(), director->getScheduler()->getTime(), screen,
                          director->isTransitionRunning(), readStore());
  Json events = Json::array();
  for (Json& e : events_) events.push_back(std::move(e));
  events_.clear();
  j["events"] = std::move(events);
  if (dropped_ > 0) {
    j["events_dropped"] = dropped_;
    dropped_ = 0;
  }
  sim::addScreenReport(j, screen);
  Json view = Json::object();
  if (engine::View* v = director->getView()) {
    const engine::Size& frame = v->getFrameSize();
    view["frame"] = {frame.width, frame.height};
    engine::Rect area = v->getViewportRect();
    view["viewport"] = {area.getMinX(), area.getMinY(), area.size.width, area.size.height};
  }
  engine::Size visible = director->getVisibleSize();
  view["visible"] = {visible.width, visible.height};
  if (const engine::Renderer* r = director->getRenderer()) {
    // What the last frame redrew: the whole view, only its damage (partial), or nothing.
    view["partial"] = r->lastFrameStats().partial;
    view["redrawn"] = r->lastFrameStats().redrawnPixels;
  }
  j["view"] = std::move(view);
  return j;
}

}  // namespace web
