// WebState: the page's view of the running game, for browser tests and developers: the scripted
// host's state dump (frame, time, scene, transition, globals, store, events, nodes, members, with
// the same fields) plus "view", the canvas' drawing-buffer size and the screen's visible size, so
// a test can turn a node's box into canvas pixels. It is the page's log sink (lines also go to
// the browser console when asked) and installs the recording sound engine in front of the real one.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"
#include "host/state/state_json.h"

namespace web {

using Json = sim::Json;

class WebState : public engine::LogSink {
 public:
  // Events kept for the next dump; older ones are dropped (and counted) so a long session that
  // nobody inspects does not grow without end.
  static constexpr size_t kMaxEvents = 5000;

  // Installs itself as the log sink, its sound recorder in front of output as the sound engine,
  // and the observer of the settings store and the director's scene changes. storeKey: the local
  // storage item to read the store back from.
  void install(engine::SoundEngine* output, const std::string& storeKey);

  // The dump as one JSON object; takes the events recorded since the previous dump.
  Json dump();

  void write(engine::LogPriority priority, const std::string& tag,
             const std::string& line) override;
  // Whether log lines also go to the browser console (off: the dump still has every line).
  void setConsoleEcho(bool on) { echo_ = on; }

 private:
  void add(Json event);
  Json readStore() const;

  sim::SoundEvents sound_{[this](Json event) { add(std::move(event)); }};
  std::string storeKey_;
  std::deque<Json> events_;
  unsigned long dropped_ = 0;
  bool echo_ = true;
};

}  // namespace web
