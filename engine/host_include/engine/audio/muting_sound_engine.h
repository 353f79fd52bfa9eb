// MutingSoundEngine: the host's sound switch, in front of the device. The game's calls pass
// through unchanged while sound is on; muted, nothing reaches the device: the music pauses (or,
// started while muted, waits) and effects are dropped. Unmuting resumes the music where the game
// left it (starting it if it never played), unless the game itself has paused it.
#pragma once

#include <string>

#include "engine/audio/sound_engine.h"

namespace engine {

class MutingSoundEngine : public SoundEngine {
 public:
  // output: the device (not owned); nullptr plays nothing.
  explicit MutingSoundEngine(SoundEngine* output, bool muted = false)
      : output_(output), muted_(muted) {}
  void setOutput(SoundEngine* output) { output_ = output; }
  void setMuted(bool muted);
  bool isMuted() const { return muted_; }

  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                      float gain) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;

 private:
  SoundEngine* out() const { return output_ != nullptr ? output_ : SoundEngine::silent(); }
  // Plays the game's music on the device if it should sound now.
  void soundMusic();

  SoundEngine* output_;
  bool muted_;
  std::string musicFile_;
  bool musicLoop_ = false;
  bool hasMusic_ = false;    // the game has music playing (or paused)
  bool gamePaused_ = false;  // the game paused it (background)
  bool onDevice_ = false;    // the device has been given this music
};

}  // namespace engine
