// The page's "Save progress to a file" and "Load progress from a file": the same progress file as
// the desktop app's --export and --import, read from and written into the running game's settings
// store (local storage). Each call returns one line of JSON for the page's script.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "host/progress/progress_file.h"
#include "host/state/state_json.h"

namespace {

std::string gReply;

const char* reply(const sim::Json& j) {
  gReply = j.dump();
  return gReply.c_str();
}

// A file's progress, refused as the desktop app's import refuses it (levels past the installed
// packs' counts included).
bool readIncoming(const uint8_t* data, int size, progress::Progress& out, std::string& error) {
  if (data == nullptr || size < 0) size = 0;
  int counts[5];
  progress::installedLevelCounts(counts);
  return progress::read(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)),
                        out, error) &&
         progress::checkLevels(out, counts, error);
}

}  // namespace

// {"ok":true,"text":...} with the file's text, or {"ok":false,"error":...}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* picname_progress_save() {
  progress::Progress stored;
  std::string error;
  if (!progress::fromStore(engine::SettingsStore::getInstance()->values(), stored, error))
    return reply({{"ok", false}, {"error", error}});
  // What the next launch would play, so that loading the file accepts it.
  int counts[5];
  progress::installedLevelCounts(counts);
  std::vector<std::string> notes;
  const progress::Progress p = progress::repaired(stored, counts, notes);
  for (const std::string& note : notes) engine::logWarning("progress: saved %s", note.c_str());
  return reply({{"ok", true}, {"text", progress::write(p)}});
}

// Checks a file without changing anything: {"ok":true,"lowered":[...]} with what loading it would
// lower (the page asks before it does), or {"ok":false,"error":...}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* picname_progress_check(const uint8_t* data, int size) {
  progress::Progress incoming;
  std::string error;
  if (!readIncoming(data, size, incoming, error)) return reply({{"ok", false}, {"error", error}});
  progress::Progress current;
  std::string none;
  sim::Json lowered = sim::Json::array();
  if (progress::fromStore(engine::SettingsStore::getInstance()->values(), current, none)) {
    for (const std::string& what : progress::lowered(current, incoming)) lowered.push_back(what);
  }
  return reply({{"ok", true}, {"lowered", lowered}});
}

// Writes a file into the store in one flush, then closes the store so the running game cannot
// write its own values over the import before the page restarts it: {"ok":true} or
// {"ok":false,"error":...} (nothing changed).
extern "C" EMSCRIPTEN_KEEPALIVE const char* picname_progress_load(const uint8_t* data, int size) {
  progress::Progress incoming;
  std::string error;
  if (!readIncoming(data, size, incoming, error)) return reply({{"ok", false}, {"error", error}});
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  if (!progress::apply(*store, incoming))
    return reply({{"ok", false}, {"error", "the browser's storage refused the write"}});
  engine::log("progress: loaded from a file (%d coins); the page restarts the game",
              incoming.coins);
  store->close();
  return reply({{"ok", true}});
}
