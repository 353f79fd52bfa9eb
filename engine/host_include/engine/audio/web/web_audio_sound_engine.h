// WebAudioSoundEngine: the browser's SoundEngine on Web Audio. The browser decodes the MP3 bytes
// (read from the preloaded asset files) itself; music is one looping buffer source, effects are
// buffer sources with their own pitch (playback rate), pan (stereo panner) and gain. Browsers keep
// an audio context silent until the page gets a user gesture, so the context is resumed on the
// first tap, click or key press; whatever was started before plays from then on.
#pragma once

#include <map>
#include <string>

#include "engine/audio/sound_engine.h"

namespace engine {

class WebAudioSoundEngine : public SoundEngine {
 public:
  WebAudioSoundEngine() = default;
  ~WebAudioSoundEngine() override;
  WebAudioSoundEngine(const WebAudioSoundEngine&) = delete;
  WebAudioSoundEngine& operator=(const WebAudioSoundEngine&) = delete;

  // Creates the audio context and the first-gesture hook. Returns false, after one log line, when
  // the browser has no Web Audio; every call then does nothing.
  bool open();
  // Stops everything and closes the context.
  void close();
  bool isOpen() const { return open_; }

  // Starts decoding file now, so its first play is not delayed by the decoder.
  void preload(const std::string& file);
  // Preloads every .mp3, .ogg and .wav file directly in the asset folder dir.
  void preloadFolder(const std::string& dir);

  void playBackgroundMusic(const std::string& file, bool loop) override;
  void stopBackgroundMusic() override;
  void pauseBackgroundMusic() override;
  void resumeBackgroundMusic() override;
  unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                      float gain) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;

  // The file a sound handle was made for ("" for an unknown handle); the page reports decoder
  // failures by handle.
  std::string fileForHandle(int handle) const;

 private:
  // Handle of the decoded (or decoding) sound for file; 0 when the file cannot be read.
  int handleFor(const std::string& file);

  bool open_ = false;
  std::map<std::string, int> handles_;  // 0 = unreadable, not retried
  int nextHandle_ = 1;
  unsigned nextId_ = 1;
};

}  // namespace engine
