// SdlMixerSoundEngine: the desktop SoundEngine on SDL2_mixer: one looping music stream (MP3) and
// effects on mixer channels with pan and gain. Without an audio device it logs once and stays
// silent; a missing sound file logs one line and is skipped. The device can be opened on a thread
// of its own (a missing device costs SDL about 100 ms), holding the music asked for meanwhile.
#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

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

  // From now until the device is open (or has failed to open), the music asked for and whether
  // it is paused are remembered and effects are dropped.
  void deferOpen();
  // Starts opening the device on another thread and returns at once (remembering as deferOpen
  // does); update() then starts the remembered music. A device that cannot be opened leaves the
  // engine silent, as open() does.
  void openInBackground();
  // Call once a frame on the thread that plays the sounds: finishes a background open.
  void update();
  // True while requests are remembered for a device not open yet.
  bool isOpening() const { return remembering_; }
  // Silences everything at process exit without closing the device: closing waits for SDL's
  // audio threads (up to 100 ms); the process's end releases the device anyway. Waits for a
  // background open still running. The engine does nothing afterwards.
  void silenceForExit();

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
  // Initialises SDL audio and the mixer; true when the device is open. Touches no member but
  // ownsAudioSubsystem_, so it can run on the opening thread.
  bool openDevice();
  void finishBackgroundOpen();
  void startRememberedMusic();

  bool open_ = false;
  bool remembering_ = false;
  bool openerStarted_ = false;
  std::thread opener_;
  std::atomic<bool> openerDone_{false};
  bool openerResult_ = false;  // written by the opener before openerDone_, read after it
  // The music asked for while opening: file ("" = none), loop, paused.
  std::string pendingMusic_;
  bool pendingLoop_ = false;
  bool pendingPaused_ = false;
  bool ownsAudioSubsystem_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;  // nullptr = failed once, not retried
  std::map<std::string, Mix_Music*> music_;
  unsigned nextId_ = 1;
};

}  // namespace engine
