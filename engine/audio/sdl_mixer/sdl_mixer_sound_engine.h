// SdlMixerSoundEngine: the desktop SoundEngine on SDL2_mixer: one looping music stream (MP3) and
// effects on mixer channels with pan and gain. Without an audio device it logs once and stays
// silent; a missing sound file logs one line and is skipped.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/audio/sound_engine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerSoundEngine : public SoundEngine {
 public:
  SdlMixerSoundEngine() = default;
  ~SdlMixerSoundEngine() override;

  // Opens the audio device (44.1 kHz stereo). Returns false, after one log line, when there is
  // none; every call then does nothing.
  bool open();
  // Stops everything, frees the loaded sounds and closes the device.
  void close();
  bool isOpen() const { return open_; }

  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                      float gain) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;

  // Loaded-and-cached effect count (each file is decoded once).
  size_t cachedEffects() const { return chunks_.size(); }

 private:
  Mix_Chunk* chunkFor(const std::string& file);
  Mix_Music* musicFor(const std::string& file);

  bool open_ = false;
  bool ownsAudioSubsystem_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;  // nullptr = failed once, not retried
  std::map<std::string, Mix_Music*> music_;
  unsigned nextId_ = 1;
};

}  // namespace engine
