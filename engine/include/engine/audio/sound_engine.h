// SoundEngine: background music and effects. The platform installs its backend (SDL2_mixer on the
// desktop, Web Audio in the browser); tests and hosts install the recording one.
#pragma once

#include <string>
#include <vector>

namespace engine {

class SoundEngine {
 public:
  virtual ~SoundEngine() = default;
  // The installed backend; a silent one when none is installed. Never nullptr.
  static SoundEngine* getInstance();
  // Installs a backend (not owned); nullptr restores the silent one.
  static void setInstance(SoundEngine* engine);
  // An engine that plays nothing (what getInstance gives before a backend is installed); lives
  // for the process.
  static SoundEngine* silent();

  // Starts file (an asset name) as the one music track, replacing any playing one; loop repeats
  // it without end. A file that cannot play stays silent.
  virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
  // Stops the music.
  virtual void stopBackgroundMusic() = 0;
  // Holds the music where it is (nothing when none plays).
  virtual void pauseBackgroundMusic() = 0;
  // Goes on from where pause held it.
  virtual void resumeBackgroundMusic() = 0;
  // Plays file as an effect over the music: pitch 1 is natural (backends may ignore it), pan -1
  // (left) to 1 (right), gain 0 to 1. Returns an id for the playing effect (0 when it could not
  // play).
  virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                              float pan = 0.0f, float gain = 1.0f) = 0;
  // Holds every playing effect where it is.
  virtual void pauseAllEffects() = 0;
  // Goes on with every paused effect.
  virtual void resumeAllEffects() = 0;
  // Ends every effect, playing or paused.
  virtual void stopAllEffects() = 0;
};

// Remembers every call, in order (the SoundEngine calls are as described above; effects get
// ids 1, 2, ...).
class RecordingSoundEngine : public SoundEngine {
 public:
  struct Call {
    std::string op;  // "music", "stop_music", "pause_music", "resume_music", "effect",
                     // "pause_effects", "resume_effects", "stop_effects"
    std::string file;
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
  };
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                      float gain) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;

  // Every call since the last clear(), oldest first.
  const std::vector<Call>& calls() const { return calls_; }
  // Number of "effect" calls for file.
  size_t effectCount(const std::string& file) const;
  // Forgets the calls so far.
  void clear() { calls_.clear(); }
  // Optional chained backend that also receives every call (e.g. real output while recording).
  void setForward(SoundEngine* next) { forward_ = next; }

 private:
  std::vector<Call> calls_;
  SoundEngine* forward_ = nullptr;
  unsigned nextId_ = 1;
};

}  // namespace engine
