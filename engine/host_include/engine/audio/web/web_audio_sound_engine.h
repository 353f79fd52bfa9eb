// WebAudioSoundEngine: the browser's SoundEngine on Web Audio. The browser decodes the MP3 bytes
// (read from the preloaded asset files) itself; music is one looping buffer source, effects are
// buffer sources with their own pitch (playback rate), pan (stereo panner) and gain. Browsers keep
// an audio context silent until the page gets a user gesture, so the context is resumed on the
// first tap, click or key press; whatever was started before plays from then on. While the page
// is still bringing the asset files the title screen does not need (setFilesComing), a sound whose
// file is not there yet waits for it: music asked for then begins once its file has arrived.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/sound_engine.h"

namespace engine {

class WebAudioSoundEngine : public SoundEngine {
 public:
  WebAudioSoundEngine() = default;
  ~WebAudioSoundEngine() override;
  WebAudioSoundEngine(const WebAudioSoundEngine&) = delete;
  WebAudioSoundEngine& operator=(const WebAudioSoundEngine&) = delete;

  // Sets up the page side and the first-gesture hook (the audio context itself is made when the
  // first sound is loaded). Returns false, after one log line, when the browser has no Web Audio;
  // every call then does nothing.
  bool open();
  // Stops everything and closes the context.
  void close();
  bool isOpen() const { return open_; }

  // Starts decoding file now, so its first play is not delayed by the decoder.
  void preload(const std::string& file);
  // Preloads every .mp3, .ogg and .wav file directly in the asset folder dir.
  void preloadFolder(const std::string& dir);
  // While true, a sound file that is not (yet) in the asset folder is taken as on its way: its
  // sound waits instead of staying silent.
  void setFilesComing(bool coming) { filesComing_ = coming; }
  // Every file has arrived: the waiting sounds decode (one that is still missing is logged and
  // stays silent), then every sound in dir is preloaded.
  void filesArrived(const std::string& dir);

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
  // Handle of the decoded (or decoding, or awaited) sound for file; 0 when the file cannot be read.
  int handleFor(const std::string& file);
  // Reads file and hands its bytes to the page under handle; false (logged) when it cannot.
  bool load(const std::string& file, int handle);

  bool open_ = false;
  bool filesComing_ = false;
  std::vector<std::string> awaited_;    // files whose sounds wait for them to arrive
  std::map<std::string, int> handles_;  // 0 = unreadable, not retried
  int nextHandle_ = 1;
  unsigned nextId_ = 1;
};

}  // namespace engine
