// MutingSoundEngine: tracks the game's music so that muting can pause it on the device and
// unmuting can bring it back exactly as the game would have it.
#include "engine/audio/muting_sound_engine.h"

namespace engine {

// Keeps the music state the game asked for apart from what the device is doing, so the two can
// differ while muted. onDevice_ tells whether the current track has been handed to the device, and
// soundMusic() uses it to choose between resuming and starting from the beginning. Muting, playing
// and resuming all end in that one decision.
void MutingSoundEngine::setMuted(bool muted) {
  if (muted == muted_) return;
  muted_ = muted;
  if (muted_) {
    // Music the game has paused is already paused on the device, so it needs no second call.
    if (hasMusic_ && onDevice_ && !gamePaused_) out()->pauseBackgroundMusic();
    out()->stopAllEffects();
  } else {
    soundMusic();
  }
}

void MutingSoundEngine::soundMusic() {
  if (muted_ || !hasMusic_ || gamePaused_) return;
  if (onDevice_) {
    out()->resumeBackgroundMusic();
  } else {
    out()->playBackgroundMusic(musicFile_, musicLoop_);
    onDevice_ = true;
  }
}

void MutingSoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
  musicFile_ = file;
  musicLoop_ = loop;
  hasMusic_ = true;
  gamePaused_ = false;
  // A track requested while muted is only noted; unmuting then starts it instead of resuming the
  // older one.
  onDevice_ = false;
  soundMusic();
}

void MutingSoundEngine::stopBackgroundMusic() {
  hasMusic_ = false;
  onDevice_ = false;
  out()->stopBackgroundMusic();
}

void MutingSoundEngine::pauseBackgroundMusic() {
  if (hasMusic_ && !gamePaused_ && onDevice_ && !muted_) out()->pauseBackgroundMusic();
  // Recorded even while muted, so unmuting does not bring back music the game paused.
  gamePaused_ = true;
}

void MutingSoundEngine::resumeBackgroundMusic() {
  if (!gamePaused_) return;
  gamePaused_ = false;
  soundMusic();
}

unsigned MutingSoundEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                       float gain) {
  // Effects requested while muted are dropped, not replayed later.
  if (muted_) return 0;
  return out()->playEffect(file, loop, pitch, pan, gain);
}

void MutingSoundEngine::pauseAllEffects() { out()->pauseAllEffects(); }

void MutingSoundEngine::resumeAllEffects() {
  if (!muted_) out()->resumeAllEffects();
}

void MutingSoundEngine::stopAllEffects() { out()->stopAllEffects(); }

}  // namespace engine
