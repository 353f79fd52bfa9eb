// State JSON: the dump's event objects and common fields, for the scripted host and the page.
#include "host/state/state_json.h"

#include <map>

#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/store/settings_text.h"
#include "game/app/game_state.h"
#include "game/play/play_scenes.h"
#include "host/state/screen_report.h"

namespace sim {

// Turns what the game does and the state it is in into JSON. The event builders and SoundEvents
// give each event a "kind"; SoundEvents records a call first and forwards it second, so the event
// exists even if the output then plays nothing. A dump is built in steps: dumpStart makes the
// common fields, addScreenReport adds the screen's, and dumpLine writes the result as text.
Json logEvent(const std::string& tag, const std::string& line) {
  Json e = {{"kind", "log"}, {"text", line}};
  if (!tag.empty()) e["tag"] = tag;
  return e;
}

Json sceneEvent(engine::Scene* scene, float fade) {
  const std::vector<engine::Node*>& children = scene->getChildren();
  return {{"kind", "scene"},
          {"to", children.empty() ? scene->getClassName() : children.front()->getClassName()},
          {"fade", fade}};
}

// Any op other than Set is reported as "flush".
Json storeEvent(engine::SettingsStore::Op op, const std::string& key, int value) {
  return {{"kind", "store"},
          {"op", op == engine::SettingsStore::Op::Set ? "set" : "flush"},
          {"key", key},
          {"value", value}};
}

// Records only, for calls without arguments; each caller forwards to the output itself.
void SoundEvents::op(const char* name) { record_({{"kind", "sound"}, {"op", name}}); }

void SoundEvents::playBackgroundMusic(const std::string& file, bool loop) {
  record_({{"kind", "sound"}, {"op", "music"}, {"file", file}, {"loop", loop}});
  if (output_ != nullptr) output_->playBackgroundMusic(file, loop);
}

void SoundEvents::stopBackgroundMusic() {
  op("stop_music");
  if (output_ != nullptr) output_->stopBackgroundMusic();
}

void SoundEvents::pauseBackgroundMusic() {
  op("pause_music");
  if (output_ != nullptr) output_->pauseBackgroundMusic();
}

void SoundEvents::resumeBackgroundMusic() {
  op("resume_music");
  if (output_ != nullptr) output_->resumeBackgroundMusic();
}

unsigned SoundEvents::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
  record_({{"kind", "sound"},
           {"op", "effect"},
           {"file", file},
           {"loop", loop},
           {"pitch", pitch},
           {"pan", pan},
           {"gain", gain}});
  // The caller gets the output's own id here, and the counter does not advance; it counts only the
  // calls made without an output.
  if (output_ != nullptr) return output_->playEffect(file, loop, pitch, pan, gain);
  return nextEffectId_++;
}

void SoundEvents::pauseAllEffects() {
  op("pause_effects");
  if (output_ != nullptr) output_->pauseAllEffects();
}

void SoundEvents::resumeAllEffects() {
  op("resume_effects");
  if (output_ != nullptr) output_->resumeAllEffects();
}

void SoundEvents::stopAllEffects() {
  op("stop_effects");
  if (output_ != nullptr) output_->stopAllEffects();
}

Json storeFromText(const std::string& text) {
  std::map<std::string, int> values;
  // On a failed parse, whatever reached values is dropped and the result is JSON null, distinct
  // from the {} of a valid text without keys.
  if (!engine::SettingsText::parse(text, values)) return nullptr;
  Json out = Json::object();
  // The map hands its keys over sorted, so the dump does not depend on their order in the text.
  for (const auto& kv : values) out[kv.first] = kv.second;
  return out;
}

Json dumpStart(unsigned long frame, double time, const engine::Node* screen, bool transition,
               Json store) {
  Json j;
  j["frame"] = frame;
  j["time"] = time;
  j["scene"] = screen != nullptr ? Json(screen->getClassName()) : Json(nullptr);
  j["transition"] = transition;
  Json globals = Json::object();
  int count = 0;
  const game::GlobalEntry* table = game::globalTable(&count);
  // Copies each value through its pointer, so the dump keeps the globals as they are at this
  // moment.
  for (int i = 0; i < count; ++i) globals[table[i].name] = *table[i].value;
  globals["reward"] = Play_Scene_1::reward.load();
  j["globals"] = std::move(globals);
  j["store"] = std::move(store);
  return j;
}

std::string dumpLine(const Json& dump) {
  // Indent -1 keeps everything on one line, and false leaves valid UTF-8 unescaped. The library's
  // default handler would throw on a stray byte such as 0xFF.
  return dump.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void addScreenReport(Json& dump, const engine::Node* screen) {
  // The report can be local because its JSON is copied into the dump and no node pointer outlives
  // this call.
  ScreenReport report(screen);
  dump["nodes"] = report.nodes();
  dump["members"] = report.members();
}

}  // namespace sim
