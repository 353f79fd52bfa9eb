// SdlMixerSoundEngine: SDL2_mixer calls behind the SoundEngine interface. Files are resolved
// through FileUtils, decoded once and cached until close().
#include "engine/audio/sdl_mixer/sdl_mixer_sound_engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int kChannels = 32;
}

SdlMixerSoundEngine::~SdlMixerSoundEngine() { close(); }

bool SdlMixerSoundEngine::open() {
  if (openerStarted_) finishBackgroundOpen();
  if (open_) return true;
  open_ = openDevice();
  startRememberedMusic();
  return open_;
}

void SdlMixerSoundEngine::deferOpen() {
  if (open_ || remembering_) return;
  remembering_ = true;
  pendingMusic_.clear();
  pendingPaused_ = false;
}

void SdlMixerSoundEngine::openInBackground() {
  if (open_ || openerStarted_) return;
  deferOpen();
  openerStarted_ = true;
  openerDone_ = false;
  opener_ = std::thread([this] {
    openerResult_ = openDevice();
    openerDone_ = true;
  });
}

void SdlMixerSoundEngine::update() {
  if (openerStarted_ && openerDone_) finishBackgroundOpen();
}

void SdlMixerSoundEngine::finishBackgroundOpen() {
  if (opener_.joinable()) opener_.join();
  openerStarted_ = false;
  open_ = openerResult_;
  startRememberedMusic();
}

void SdlMixerSoundEngine::startRememberedMusic() {
  if (!remembering_) return;
  remembering_ = false;
  std::string music;
  music.swap(pendingMusic_);
  if (!open_ || music.empty()) return;
  playBackgroundMusic(music, pendingLoop_);
  if (pendingPaused_) Mix_PauseMusic();
}

void SdlMixerSoundEngine::silenceForExit() {
  if (openerStarted_) finishBackgroundOpen();
  remembering_ = false;
  pendingMusic_.clear();
  if (!open_) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  open_ = false;
}

bool SdlMixerSoundEngine::openDevice() {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      logWarning("sound: no audio (%s); playing silently", SDL_GetError());
      return false;
    }
    ownsAudioSubsystem_ = true;
  }
  int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
  int got = Mix_Init(wanted);
  if ((got & MIX_INIT_MP3) == 0) logWarning("sound: MP3 decoding unavailable (%s)", Mix_GetError());
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    logWarning("sound: cannot open the audio device (%s); playing silently", Mix_GetError());
    Mix_Quit();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    return false;
  }
  Mix_AllocateChannels(kChannels);
  return true;
}

void SdlMixerSoundEngine::close() {
  if (openerStarted_) finishBackgroundOpen();
  remembering_ = false;
  pendingMusic_.clear();
  if (!open_) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& m : music_) {
    if (m.second) Mix_FreeMusic(m.second);
  }
  for (auto& c : chunks_) {
    if (c.second) Mix_FreeChunk(c.second);
  }
  music_.clear();
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsAudioSubsystem_ = false;
  open_ = false;
}

Mix_Music* SdlMixerSoundEngine::musicFor(const std::string& file) {
  auto it = music_.find(file);
  if (it != music_.end()) return it->second;
  std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  Mix_Music* music = Mix_LoadMUS(path.c_str());
  if (!music) logWarning("sound: %s: cannot load music (%s)", file.c_str(), Mix_GetError());
  music_[file] = music;
  return music;
}

Mix_Chunk* SdlMixerSoundEngine::chunkFor(const std::string& file) {
  auto it = chunks_.find(file);
  if (it != chunks_.end()) return it->second;
  std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) logWarning("sound: %s: cannot load effect (%s)", file.c_str(), Mix_GetError());
  chunks_[file] = chunk;
  return chunk;
}

void SdlMixerSoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
  if (remembering_) {
    pendingMusic_ = file;
    pendingLoop_ = loop;
    pendingPaused_ = false;
    return;
  }
  if (!open_) return;
  Mix_Music* music = musicFor(file);
  if (!music) return;
  if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
    logWarning("sound: %s: cannot play music (%s)", file.c_str(), Mix_GetError());
  }
}

void SdlMixerSoundEngine::stopBackgroundMusic() {
  if (remembering_) pendingMusic_.clear();
  if (open_) Mix_HaltMusic();
}

void SdlMixerSoundEngine::pauseBackgroundMusic() {
  if (remembering_) pendingPaused_ = true;
  if (open_) Mix_PauseMusic();
}

void SdlMixerSoundEngine::resumeBackgroundMusic() {
  if (remembering_) pendingPaused_ = false;
  if (open_) Mix_ResumeMusic();
}

unsigned SdlMixerSoundEngine::playEffect(const std::string& file, bool loop, float /*pitch*/,
                                         float pan, float gain) {
  // The mixer cannot resample per channel, so the pitch is always 1.
  if (!open_) return 0;
  Mix_Chunk* chunk = chunkFor(file);
  if (!chunk) return 0;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return 0;  // every channel busy: this effect is dropped
  float g = std::clamp(gain, 0.0f, 1.0f);
  Mix_Volume(channel, static_cast<int>(std::lround(g * MIX_MAX_VOLUME)));
  // pan -1 (left) .. 1 (right); 0 leaves both sides at full level, which also clears a pan left
  // behind on this channel by an earlier effect.
  float p = std::clamp(pan, -1.0f, 1.0f);
  auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
  auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
  Mix_SetPanning(channel, left, right);
  return nextId_++;
}

void SdlMixerSoundEngine::pauseAllEffects() {
  if (open_) Mix_Pause(-1);
}

void SdlMixerSoundEngine::resumeAllEffects() {
  if (open_) Mix_Resume(-1);
}

void SdlMixerSoundEngine::stopAllEffects() {
  if (open_) Mix_HaltChannel(-1);
}

}  // namespace engine
