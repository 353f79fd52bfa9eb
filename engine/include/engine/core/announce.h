// Announcements: short texts saying what a screen shows and what changed on it, for a host that
// reads them out (the page's live region, which screen readers speak). Nothing is made or kept
// while no sink is installed, as on the phone.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AnnounceSink {
 public:
  virtual ~AnnounceSink() = default;
  // One announcement, in the words and numbers the screen shows.
  virtual void announce(const std::string& text) = 0;
};

// Keeps every announcement, for tests and the scripted host.
class RecordingAnnounceSink : public AnnounceSink {
 public:
  void announce(const std::string& text) override { texts_.push_back(text); }
  // Every announcement since the last clear(), oldest first.
  const std::vector<std::string>& texts() const { return texts_; }
  void clear() { texts_.clear(); }

 private:
  std::vector<std::string> texts_;
};

// Installs a sink (not owned; nullptr: none, the default).
void setAnnounceSink(AnnounceSink* sink);
// Whether a sink is installed: callers build their texts only then.
bool isAnnouncing();
// Hands text to the sink; nothing without one.
void announce(const std::string& text);

}  // namespace engine
