// The one announcement sink a host installs.
#include "engine/core/announce.h"

namespace engine {

namespace {
AnnounceSink* g_sink = nullptr;
}  // namespace

void setAnnounceSink(AnnounceSink* sink) { g_sink = sink; }

bool isAnnouncing() { return g_sink != nullptr; }

void announce(const std::string& text) {
  if (g_sink != nullptr && !text.empty()) g_sink->announce(text);
}

}  // namespace engine
