// The SDL2_mixer sound engine against the audio it actually produces: SDL's disk audio driver
// writes the mixed stream (44.1 kHz, stereo, signed 16-bit) to a file that the tests measure.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/sdl_mixer/sdl_mixer_sound_engine.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "host/harness/temp_dir.h"
#include "tests/desktop/disk_audio.h"

namespace {

using disk_audio::kRate;
using disk_audio::Stereo;
using engine::SdlMixerSoundEngine;

const char* kTone = "tone_quarter_second.mp3";  // 440 Hz, 0.25 s (0.31 s with MP3 padding)

float rms(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, v.size());
  if (to <= from) return 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
  return static_cast<float>(std::sqrt(sum / (to - from)));
}

// Runs of sound (10 ms windows above a floor), as [first, last) frame ranges.
std::vector<std::pair<size_t, size_t>> soundRuns(const Stereo& s) {
  std::vector<std::pair<size_t, size_t>> runs;
  const size_t window = kRate / 100;
  bool in = false;
  for (size_t at = 0; at + window <= s.frames(); at += window) {
    bool loud = std::max(rms(s.left, at, at + window), rms(s.right, at, at + window)) > 0.01f;
    if (loud && !in) runs.push_back({at, at + window});
    if (loud) runs.back().second = at + window;
    in = loud;
  }
  return runs;
}

size_t soundFrames(const Stereo& s) {
  size_t total = 0;
  for (auto& r : soundRuns(s)) total += r.second - r.first;
  return total;
}

class SoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FileUtils::getInstance()->setAssetRoot(PICNAME_RENDER_FIXTURES);
    // A folder of this run's own: parallel runs of the suite must not share the output file.
    ASSERT_TRUE(dir_.ok());
    out_ = dir_.path() + "/sound.raw";
    disk_audio::writeTo(out_, false);
    engine::setLogSink(&log_);
  }
  void TearDown() override {
    sound_.close();
    engine::setLogSink(nullptr);
  }
  // Lets the device produce s seconds of audio: waits for the file to grow by that much.
  void play(double s) {
    const long start = disk_audio::fileBytes(out_);
    disk_audio::waitForBytes(
        out_, start + static_cast<long>(s * kRate) * disk_audio::kBytesPerFrame, 3000);
  }
  // Waits until no effect plays (bounded), then a little more for the device to drain.
  void waitForEffects() {
    for (int i = 0; i < 300 && Mix_Playing(-1) > 0; ++i) SDL_Delay(10);
    play(0.1);
  }
  Stereo finish() {
    sound_.close();
    return disk_audio::readStereo(out_);
  }
  harness::TempDir dir_{"picname-sound"};
  std::string out_;
  SdlMixerSoundEngine sound_;
  engine::RecordingLogSink log_;
};

TEST_F(SoundOutputTest, EffectsKeepTheirPanAndGain) {
  ASSERT_TRUE(sound_.open());
  EXPECT_NE(sound_.playEffect(kTone, false, 1.0f, -1.0f, 1.0f), 0u);  // hard left
  waitForEffects();
  sound_.playEffect(kTone, false, 1.0f, 0.0f, 0.5f);  // centre, half gain
  waitForEffects();
  sound_.playEffect(kTone, false, 1.0f, 0.0f, 1.0f);  // centre, full gain
  waitForEffects();
  EXPECT_EQ(sound_.cachedEffects(), 1u) << "one file, decoded once";
  Stereo s = finish();
  auto runs = soundRuns(s);
  ASSERT_EQ(runs.size(), 3u) << "three separate effects";
  auto level = [&](const std::vector<float>& ch, int i) {
    // The middle of each burst, away from the MP3's fade-in and padding.
    size_t mid = (runs[i].first + runs[i].second) / 2;
    return rms(ch, mid - kRate / 20, mid + kRate / 20);
  };
  EXPECT_GT(level(s.left, 0), 0.1f);
  EXPECT_LT(level(s.right, 0), level(s.left, 0) * 0.05f) << "panned left leaves the right silent";
  EXPECT_NEAR(level(s.left, 1) / level(s.left, 2), 0.5f, 0.06f) << "half gain";
  EXPECT_NEAR(level(s.right, 2) / level(s.left, 2), 1.0f, 0.05f) << "centre pan is balanced";
}

TEST_F(SoundOutputTest, MusicLoopsUntilPausedAndResumes) {
  ASSERT_TRUE(sound_.open());
  sound_.playBackgroundMusic(kTone, true);
  play(1.2);
  sound_.pauseBackgroundMusic();
  play(0.5);
  sound_.resumeBackgroundMusic();
  play(0.5);
  sound_.stopBackgroundMusic();
  play(0.4);
  Stereo s = finish();
  ASSERT_GT(s.frames(), static_cast<size_t>(kRate * 2)) << "the device ran for the whole test";
  auto runs = soundRuns(s);
  ASSERT_GE(runs.size(), 2u) << "a silent pause separates two stretches of music";
  // Looping: well over two lengths of the 0.31 s file before the pause (the loop seam of an MP3
  // may leave a few quiet milliseconds, so runs are summed).
  size_t beforePause = 0;
  size_t pauseStart = 0, longestGap = 0;
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    size_t gap = runs[i + 1].first - runs[i].second;
    if (gap > longestGap) {
      longestGap = gap;
      pauseStart = i + 1;
    }
  }
  for (size_t i = 0; i < pauseStart; ++i) beforePause += runs[i].second - runs[i].first;
  EXPECT_GT(beforePause, static_cast<size_t>(kRate * 0.8)) << "the music looped";
  EXPECT_GT(longestGap, static_cast<size_t>(kRate * 0.35)) << "paused music is silent";
  size_t afterResume = soundFrames(s) - beforePause;
  EXPECT_GT(afterResume, static_cast<size_t>(kRate * 0.3)) << "resumed music plays again";
  // After the stop only silence.
  EXPECT_LT(rms(s.left, s.frames() - kRate / 4, s.frames()), 0.005f);
}

TEST_F(SoundOutputTest, PausedEffectsFallSilentAndResume) {
  ASSERT_TRUE(sound_.open());
  sound_.playEffect(kTone, true, 1.0f, 0.0f, 1.0f);  // looping effect
  play(0.4);
  sound_.pauseAllEffects();
  play(0.5);
  sound_.resumeAllEffects();
  play(0.4);
  sound_.stopAllEffects();
  play(0.3);
  Stereo s = finish();
  auto runs = soundRuns(s);
  ASSERT_GE(runs.size(), 2u);
  size_t longestGap = 0;
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    longestGap = std::max(longestGap, runs[i + 1].first - runs[i].second);
  EXPECT_GT(longestGap, static_cast<size_t>(kRate * 0.35));
  EXPECT_LT(rms(s.left, s.frames() - kRate / 5, s.frames()), 0.005f) << "stopped";
}

TEST_F(SoundOutputTest, MissingFilesLogOnceAndPlayNothing) {
  ASSERT_TRUE(sound_.open());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sound_.playEffect("nope.mp3", false, 1, 0, 1), 0u);
    sound_.playBackgroundMusic("nomusic.mp3", true);
  }
  size_t effectLines = 0, musicLines = 0;
  for (const auto& line : log_.lines()) {
    effectLines += line.find("nope.mp3") != std::string::npos;
    musicLines += line.find("nomusic.mp3") != std::string::npos;
  }
  EXPECT_EQ(effectLines, 1u);
  EXPECT_EQ(musicLines, 1u);
  // The engine still plays what exists.
  EXPECT_NE(sound_.playEffect(kTone, false, 1, 0, 1), 0u);
}

// Waits (bounded) for a background open to finish, as the frame loop's update() calls would.
void finishOpening(SdlMixerSoundEngine& sound) {
  for (int i = 0; i < 500 && sound.isOpening(); ++i) {
    SDL_Delay(10);
    sound.update();
  }
}

TEST_F(SoundOutputTest, MusicAskedForWhileOpeningInBackgroundStartsOnceOpen) {
  sound_.deferOpen();
  sound_.playBackgroundMusic("nomusic.mp3", true);  // before the open starts
  sound_.openInBackground();
  // Asked for before the device can be open: remembered, the last request wins.
  sound_.playBackgroundMusic(kTone, true);
  finishOpening(sound_);
  ASSERT_TRUE(sound_.isOpen());
  play(0.8);
  sound_.stopBackgroundMusic();
  play(0.3);
  Stereo s = finish();
  EXPECT_GT(soundFrames(s), static_cast<size_t>(kRate * 0.5)) << "the remembered music played";
  for (const auto& line : log_.lines()) EXPECT_EQ(line.find("nomusic.mp3"), std::string::npos);
}

TEST_F(SoundOutputTest, MusicPausedOrStoppedWhileOpeningStaysSilent) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "paused");
    std::remove(out_.c_str());
    sound_.openInBackground();
    sound_.playBackgroundMusic(kTone, true);
    if (stop) {
      sound_.stopBackgroundMusic();
    } else {
      sound_.pauseBackgroundMusic();
    }
    EXPECT_EQ(sound_.playEffect(kTone, false, 1, 0, 1), 0u) << "effects need the device";
    finishOpening(sound_);
    ASSERT_TRUE(sound_.isOpen());
    play(0.6);
    if (!stop) {
      EXPECT_TRUE(Mix_PausedMusic());
    }
    Stereo s = finish();
    EXPECT_EQ(soundFrames(s), 0u);
  }
}

TEST_F(SoundOutputTest, WithoutAnAudioDeviceABackgroundOpenStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  sound_.openInBackground();
  sound_.playBackgroundMusic(kTone, true);
  finishOpening(sound_);
  EXPECT_FALSE(sound_.isOpen());
  EXPECT_FALSE(log_.lines().empty());
  EXPECT_EQ(sound_.playEffect(kTone, false, 1, 0, 1), 0u);
  sound_.silenceForExit();
}

TEST_F(SoundOutputTest, WithoutAnAudioDeviceEverythingIsSilentNoOp) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(sound_.open());
  EXPECT_FALSE(sound_.isOpen());
  EXPECT_FALSE(log_.lines().empty());
  sound_.playBackgroundMusic(kTone, true);
  EXPECT_EQ(sound_.playEffect(kTone, false, 1, 0, 1), 0u);
  sound_.pauseAllEffects();
  sound_.resumeBackgroundMusic();
}

}  // namespace
