// WebState: records the game's outside-world calls as dump events and builds the dump. The
// screen's nodes and members come from the scripted host's screen report, so both hosts describe
// a screen with the same fields.
#include "host/web/web_state.h"

#include <cstdio>
#include <map>
#include <utility>

#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/director/scheduler.h"
#include "engine/platform/web/local_storage_backend.h"
#include "engine/scene/scene.h"
#include "engine/store/settings_store.h"
#include "game/app/game_state.h"
#include "game/play/play_scenes.h"
#include "host/sim/screen_report.h"

namespace web {

namespace {

unsigned long currentFrame() { return engine::Director::getInstance()->getTotalFrames(); }

}  // namespace

void WebState::install(engine::SoundEngine* output, const std::string& storeKey) {
  output_ = output;
  storeKey_ = storeKey;
  engine::setLogSink(this);
  engine::SoundEngine::setInstance(this);
  engine::SettingsStore::getInstance()->setObserver(
      [this](engine::SettingsStore::Op op, const std::string& key, int value) {
        add({{"kind", "store"},
             {"op", op == engine::SettingsStore::Op::Set ? "set" : "flush"},
             {"key", key},
             {"value", value}});
      });
  engine::Director::getInstance()->setSceneObserver([this](engine::Scene* scene, float fade) {
    // "to" names the screen (the scene's first child), as the scripted host does.
    const std::vector<engine::Node*>& children = scene->getChildren();
    add({{"kind", "scene"},
         {"to", children.empty() ? scene->getClassName() : children.front()->getClassName()},
         {"fade", fade}});
  });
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
  Json e = {{"kind", "log"}, {"text", line}};
  if (!tag.empty()) e["tag"] = tag;
  add(std::move(e));
  // Standard output is the browser console's log.
  if (tag.empty()) {
    std::printf("%s\n", line.c_str());
  } else {
    std::printf("[%s] %s\n", tag.c_str(), line.c_str());
  }
  std::fflush(stdout);
}

void WebState::sound(const char* op) { add({{"kind", "sound"}, {"op", op}}); }

void WebState::playBackgroundMusic(const std::string& file, bool loop) {
  add({{"kind", "sound"}, {"op", "music"}, {"file", file}, {"loop", loop}});
  output_->playBackgroundMusic(file, loop);
}

void WebState::stopBackgroundMusic() {
  sound("stop_music");
  output_->stopBackgroundMusic();
}

void WebState::pauseBackgroundMusic() {
  sound("pause_music");
  output_->pauseBackgroundMusic();
}

void WebState::resumeBackgroundMusic() {
  sound("resume_music");
  output_->resumeBackgroundMusic();
}

unsigned WebState::playEffect(const std::string& file, bool loop, float pitch, float pan,
                              float gain) {
  add({{"kind", "sound"},
       {"op", "effect"},
       {"file", file},
       {"loop", loop},
       {"pitch", pitch},
       {"pan", pan},
       {"gain", gain}});
  return output_->playEffect(file, loop, pitch, pan, gain);
}

void WebState::pauseAllEffects() {
  sound("pause_effects");
  output_->pauseAllEffects();
}

void WebState::resumeAllEffects() {
  sound("resume_effects");
  output_->resumeAllEffects();
}

void WebState::stopAllEffects() {
  sound("stop_effects");
  output_->stopAllEffects();
}

Json WebState::readStore() const {
  std::string text;
  // Never flushed: no keys. Damaged: null, as the scripted host reports a damaged file.
  if (!engine::LocalStorageBackend::readItem(storeKey_, text)) return Json::object();
  std::map<std::string, int> values;
  if (!engine::FileStoreBackend::parse(text, values)) return nullptr;
  Json out = Json::object();
  for (const auto& kv : values) out[kv.first] = kv.second;
  return out;
}

Json WebState::dump() {
  engine::Director* director = engine::Director::getInstance();
  engine::Node* screen = sim::runningScreen();
  Json j;
  j["frame"] = currentFrame();
  j["time"] = director->getScheduler()->getTime();
  j["scene"] = screen != nullptr ? Json(screen->getClassName()) : Json(nullptr);
  j["transition"] = director->isTransitionRunning();
  Json globals = Json::object();
  int count = 0;
  const game::GlobalEntry* table = game::globalTable(&count);
  for (int i = 0; i < count; ++i) globals[table[i].name] = *table[i].value;
  globals["reward"] = Play_Scene_1::reward.load();
  j["globals"] = std::move(globals);
  j["store"] = readStore();
  Json events = Json::array();
  for (Json& e : events_) events.push_back(std::move(e));
  events_.clear();
  j["events"] = std::move(events);
  if (dropped_ > 0) {
    j["events_dropped"] = dropped_;
    dropped_ = 0;
  }
  sim::ScreenReport report(screen);
  j["nodes"] = report.nodes();
  j["members"] = report.members();
  Json view = Json::object();
  if (engine::GLView* v = director->getOpenGLView()) {
    const engine::Size& frame = v->getFrameSize();
    view["frame"] = {frame.width, frame.height};
  }
  engine::Size visible = director->getVisibleSize();
  view["visible"] = {visible.width, visible.height};
  j["view"] = std::move(view);
  return j;
}

}  // namespace web
