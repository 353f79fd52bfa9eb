// SoundEngine: the installed backend (a silent one by default) and the recording backend.
#include "engine/audio/sound_engine.h"

#include <atomic>

namespace engine {

namespace {

// Plays nothing; used until a platform installs its backend.
class SilentSoundEngine : public SoundEngine {
 public:
  void playBackgroundMusic(const std::string&, bool) override {}
  void stopBackgroundMusic() override {}
  void pauseBackgroundMusic() override {}
  void resumeBackgroundMusic() override {}
  // Returns 0, which the device backends also return when no effect was started.
  unsigned playEffect(const std::string&, bool, float, float, float) override { return 0; }
  void pauseAllEffects() override {}
  void resumeAllEffects() override {}
  void stopAllEffects() override {}
};

SilentSoundEngine gSilent;
// Null means nothing is installed. The atomic covers the pointer alone, not calls made on the
// engine behind it.
std::atomic<SoundEngine*> gInstalled{nullptr};

// For calls without arguments; the other fields keep their defaults.
RecordingSoundEngine::Call opCall(const char* op) {
  RecordingSoundEngine::Call c;
  c.op = op;
  return c;
}

}  // namespace

SoundEngine* SoundEngine::getInstance() {
  // Loaded once into a local, so another thread installing null between the test and the return
  // cannot make this return null.
  SoundEngine* e = gInstalled.load();
  return e ? e : &gSilent;
}

// Stores the bare pointer without taking ownership: the engine must outlive its time as the
// installed one. Passing null goes back to the silent engine.
void SoundEngine::setInstance(SoundEngine* engine) { gInstalled.store(engine); }

SoundEngine* SoundEngine::silent() { return &gSilent; }

void RecordingSoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
  Call c;
  c.op = "music";
  c.file = file;
  c.loop = loop;
  calls_.push_back(c);
  // The call is recorded whether or not there is an engine to forward to.
  if (forward_) forward_->playBackgroundMusic(file, loop);
}

void RecordingSoundEngine::stopBackgroundMusic() {
  calls_.push_back(opCall("stop_music"));
  if (forward_) forward_->stopBackgroundMusic();
}

void RecordingSoundEngine::pauseBackgroundMusic() {
  calls_.push_back(opCall("pause_music"));
  if (forward_) forward_->pauseBackgroundMusic();
}

void RecordingSoundEngine::resumeBackgroundMusic() {
  calls_.push_back(opCall("resume_music"));
  if (forward_) forward_->resumeBackgroundMusic();
}

unsigned RecordingSoundEngine::playEffect(const std::string& file, bool loop, float pitch,
                                          float pan, float gain) {
  Call c;
  c.op = "effect";
  c.file = file;
  c.loop = loop;
  c.pitch = pitch;
  c.pan = pan;
  c.gain = gain;
  calls_.push_back(c);
  // The forwarded engine's id is ignored. Callers get this recorder's own count, so they see an id
  // even when the other engine plays nothing.
  if (forward_) forward_->playEffect(file, loop, pitch, pan, gain);
  return nextId_++;
}

void RecordingSoundEngine::pauseAllEffects() {
  calls_.push_back(opCall("pause_effects"));
  if (forward_) forward_->pauseAllEffects();
}

void RecordingSoundEngine::resumeAllEffects() {
  calls_.push_back(opCall("resume_effects"));
  if (forward_) forward_->resumeAllEffects();
}

void RecordingSoundEngine::stopAllEffects() {
  calls_.push_back(opCall("stop_effects"));
  if (forward_) forward_->stopAllEffects();
}

size_t RecordingSoundEngine::effectCount(const std::string& file) const {
  // Counts requests, not sounds still playing: stopping effects does not lower the number. The
  // name must match exactly as it was passed.
  size_t n = 0;
  for (const Call& c : calls_)
    if (c.op == "effect" && c.file == file) ++n;
  return n;
}

}  // namespace engine
