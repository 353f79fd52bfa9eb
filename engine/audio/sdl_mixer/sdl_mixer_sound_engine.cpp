// SdlMixerSoundEngine: SDL2_mixer calls behind the SoundEngine interface. Files are resolved
// through FileUtils, decoded once and cached until close(). The mixer library (and the codec
// libraries it pulls in) is loaded when the device opens, not at process start: it is not
// needed before the first frame, and without an audio device it is never loaded at all.
#include "engine/audio/sdl_mixer/sdl_mixer_sound_engine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <type_traits>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Plays one music stream and up to 32 simultaneous effects through the function pointers in mix.
// openDevice() does the opening, either directly from open() or on the thread started by
// openInBackground(), whose result is collected by joining in finishBackgroundOpen(). While
// remembering_ is set, the latest music request is kept and startRememberedMusic() plays it once
// the device is open; effects requested in that time are dropped. The pointers in mix are null
// until the library has loaded, so the playing methods check open_ before using them.
constexpr int kChannels = 32;

// The mixer functions this engine calls, found in the library once it is loaded.
struct MixerLibrary {
  // decltype takes just the type from the header, so each pointer matches the declared signature
  // without linking the program to the library.
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_LoadMUS) LoadMUS = nullptr;
  decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
  decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&::Mix_PauseMusic) PauseMusic = nullptr;
  decltype(&::Mix_ResumeMusic) ResumeMusic = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_SetPanning) SetPanning = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
};
MixerLibrary mix;

// Loads the mixer library once per process (from whichever thread opens the device first);
// false, logged, when it or one of its functions is missing. Kept loaded until the process ends.
bool loadMixer() {
  static std::once_flag once;
  static bool loaded = false;
  // A failed load is remembered too: later calls return false without trying again. A second
  // thread arriving during the load waits here for its result.
  std::call_once(once, [] {
    // RTLD_NOW resolves the library's own symbols at once, so a broken install fails here and not
    // in the middle of playback.
    void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      logWarning("sound: cannot load the mixer library (%s); playing silently", dlerror());
      return;
    }
    auto find = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (fn == nullptr) logWarning("sound: the mixer library has no %s; playing silently", name);
      return fn != nullptr;
    };
    // The chain stops at the first missing function, so one name is logged; pointers found before
    // it stay set, but loaded stays false.
    loaded = true && find(mix.Init, "Mix_Init") && find(mix.Quit, "Mix_Quit") &&
             find(mix.OpenAudio, "Mix_OpenAudio") && find(mix.CloseAudio, "Mix_CloseAudio") &&
             find(mix.AllocateChannels, "Mix_AllocateChannels") &&
             find(mix.HaltMusic, "Mix_HaltMusic") && find(mix.HaltChannel, "Mix_HaltChannel") &&
             find(mix.FreeMusic, "Mix_FreeMusic") && find(mix.FreeChunk, "Mix_FreeChunk") &&
             find(mix.LoadMUS, "Mix_LoadMUS") && find(mix.LoadWAV, "Mix_LoadWAV") &&
             find(mix.PlayMusic, "Mix_PlayMusic") && find(mix.PauseMusic, "Mix_PauseMusic") &&
             find(mix.ResumeMusic, "Mix_ResumeMusic") && find(mix.PlayChannel, "Mix_PlayChannel") &&
             find(mix.Volume, "Mix_Volume") && find(mix.SetPanning, "Mix_SetPanning") &&
             find(mix.Pause, "Mix_Pause") && find(mix.Resume, "Mix_Resume");
  });
  return loaded;
}
}  // namespace

// close() also joins a running opener thread; destroying a std::thread that is still joinable
// would end the process.
SdlMixerSoundEngine::~SdlMixerSoundEngine() { close(); }

bool SdlMixerSoundEngine::open() {
  // Waits for a background open already under way, so two threads never open the device together.
  // If that attempt failed, open_ is still false and the device is tried again below.
  if (openerStarted_) finishBackgroundOpen();
  if (open_) return true;
  open_ = openDevice();
  startRememberedMusic();
  return open_;
}

void SdlMixerSoundEngine::deferOpen() {
  // Returning early when already remembering keeps music requested since an earlier deferOpen(),
  // also when openInBackground() calls this.
  if (open_ || remembering_) return;
  remembering_ = true;
  pendingMusic_.clear();
  pendingPaused_ = false;
}

void SdlMixerSoundEngine::openInBackground() {
  if (open_ || openerStarted_) return;
  deferOpen();
  openerStarted_ = true;
  // Both flags are set before the thread starts, so a quick finish cannot be overwritten here.
  openerDone_ = false;
  opener_ = std::thread([this] {
    // The result is written before the done flag that update() polls.
    openerResult_ = openDevice();
    openerDone_ = true;
  });
}

void SdlMixerSoundEngine::update() {
  // Joins only after the worker reports it is done, so a frame is not held up by a slow device.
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
  // Must be cleared before playBackgroundMusic() is called below, or that call would store the
  // request again instead of playing it.
  remembering_ = false;
  std::string music;
  music.swap(pendingMusic_);
  if (!open_ || music.empty()) return;
  playBackgroundMusic(music, pendingLoop_);
  // Music paused before the device opened is started and paused at once, so a later resume has
  // something to continue.
  if (pendingPaused_) mix.PauseMusic();
}

void SdlMixerSoundEngine::silenceForExit() {
  if (openerStarted_) finishBackgroundOpen();
  remembering_ = false;
  pendingMusic_.clear();
  if (!open_) return;
  mix.HaltMusic();
  mix.HaltChannel(-1);
  // The device and the caches are left as they are. With open_ false, later calls, including
  // close() from the destructor, return before touching the mixer.
  open_ = false;
}

bool SdlMixerSoundEngine::openDevice() {
  // The subsystem is shut down later only if it was started here, so audio set up by other code
  // keeps running.
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      logWarning("sound: no audio (%s); playing silently", SDL_GetError());
      return false;
    }
    ownsAudioSubsystem_ = true;
  }
  // Whether a device opens at all is asked of SDL first: without one, the mixer library and its
  // codecs are never loaded.
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = 44100;
  want.format = MIX_DEFAULT_FORMAT;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec have;
  // Any format is accepted, since the probe only asks whether a device exists. It is closed again
  // before the mixer opens its own.
  const SDL_AudioDeviceID probe =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (probe == 0) {
    logWarning("sound: cannot open the audio device (%s); playing silently", SDL_GetError());
  } else {
    SDL_CloseAudioDevice(probe);
  }
  // The order of the test matters: with no device, loadMixer() is not called.
  if (probe == 0 || !loadMixer()) {
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    return false;
  }
  int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
  int got = mix.Init(wanted);
  // Missing MP3 support does not fail the open, as other formats can still play.
  if ((got & MIX_INIT_MP3) == 0) logWarning("sound: MP3 decoding unavailable (%s)", Mix_GetError());
  if (mix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    logWarning("sound: cannot open the audio device (%s); playing silently", Mix_GetError());
    mix.Quit();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    return false;
  }
  mix.AllocateChannels(kChannels);
  return true;
}

void SdlMixerSoundEngine::close() {
  if (openerStarted_) finishBackgroundOpen();
  remembering_ = false;
  pendingMusic_.clear();
  if (!open_) return;
  // Playback is halted before the sounds are freed, and they are freed before the mixer closes, so
  // the mixer never reads released memory.
  mix.HaltMusic();
  mix.HaltChannel(-1);
  for (auto& m : music_) {
    // Files that failed to load are cached as null.
    if (m.second) mix.FreeMusic(m.second);
  }
  for (auto& c : chunks_) {
    if (c.second) mix.FreeChunk(c.second);
  }
  music_.clear();
  chunks_.clear();
  mix.CloseAudio();
  mix.Quit();
  if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsAudioSubsystem_ = false;
  open_ = false;
}

Mix_Music* SdlMixerSoundEngine::musicFor(const std::string& file) {
  auto it = music_.find(file);
  if (it != music_.end()) return it->second;
  std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  Mix_Music* music = mix.LoadMUS(path.c_str());
  if (!music) logWarning("sound: %s: cannot load music (%s)", file.c_str(), Mix_GetError());
  // A failure is stored as well, so a bad file is logged once and not read again. The key is the
  // name as requested, not the resolved path.
  music_[file] = music;
  return music;
}

Mix_Chunk* SdlMixerSoundEngine::chunkFor(const std::string& file) {
  auto it = chunks_.find(file);
  if (it != chunks_.end()) return it->second;
  std::string path = FileUtils::getInstance()->fullPathForFilename(file);
  Mix_Chunk* chunk = mix.LoadWAV(path.c_str());
  if (!chunk) logWarning("sound: %s: cannot load effect (%s)", file.c_str(), Mix_GetError());
  chunks_[file] = chunk;
  return chunk;
}

void SdlMixerSoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
  if (remembering_) {
    // A newer request replaces the older one and cancels its pause.
    pendingMusic_ = file;
    pendingLoop_ = loop;
    pendingPaused_ = false;
    return;
  }
  if (!open_) return;
  Mix_Music* music = musicFor(file);
  if (!music) return;
  // Mix_PlayMusic counts plays, so 1 means once; Mix_PlayChannel in playEffect() counts repeats,
  // so there 0 means once. In both, -1 loops forever.
  if (mix.PlayMusic(music, loop ? -1 : 1) != 0) {
    logWarning("sound: %s: cannot play music (%s)", file.c_str(), Mix_GetError());
  }
}

void SdlMixerSoundEngine::stopBackgroundMusic() {
  // Forgets the request, so nothing starts when the device opens.
  if (remembering_) pendingMusic_.clear();
  if (open_) mix.HaltMusic();
}

void SdlMixerSoundEngine::pauseBackgroundMusic() {
  if (remembering_) pendingPaused_ = true;
  if (open_) mix.PauseMusic();
}

void SdlMixerSoundEngine::resumeBackgroundMusic() {
  if (remembering_) pendingPaused_ = false;
  if (open_) mix.ResumeMusic();
}

unsigned SdlMixerSoundEngine::playEffect(const std::string& file, bool loop, float /*pitch*/,
                                         float pan, float gain) {
  // The mixer cannot resample per channel, so the pitch is always 1.
  if (!open_) return 0;
  Mix_Chunk* chunk = chunkFor(file);
  if (!chunk) return 0;
  int channel = mix.PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return 0;  // every channel busy: this effect is dropped
  float g = std::clamp(gain, 0.0f, 1.0f);
  // A channel keeps its volume between effects, so it is set for every one. Gain 0.5 gives 64 of
  // 128.
  mix.Volume(channel, static_cast<int>(std::lround(g * MIX_MAX_VOLUME)));
  // pan -1 (left) .. 1 (right); 0 leaves both sides at full level, which also clears a pan left
  // behind on this channel by an earlier effect.
  float p = std::clamp(pan, -1.0f, 1.0f);
  // Only the side away from the pan is lowered: pan 0.5 gives left 128 and right 255.
  auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
  auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
  mix.SetPanning(channel, left, right);
  // Ids start at 1 and are not channel numbers; 0 means nothing was played.
  return nextId_++;
}

void SdlMixerSoundEngine::pauseAllEffects() {
  if (open_) mix.Pause(-1);
}

void SdlMixerSoundEngine::resumeAllEffects() {
  if (open_) mix.Resume(-1);
}

void SdlMixerSoundEngine::stopAllEffects() {
  if (open_) mix.HaltChannel(-1);
}

}  // namespace engine
