// The background music's loop point as a player hears it: BG.mp3 looped by the SDL2_mixer
// engine, the output written by SDL's disk audio driver, measured in 20 ms RMS windows across
// the point where the loop starts again, against the loop's median window and against the same
// windows of the lossless source (tests/desktop/fixtures/bg_seam.txt, written by tools/assets).
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disk_audio.h"
#include "engine/audio/sdl_mixer/sdl_mixer_sound_engine.h"
#include "engine/core/file_utils.h"

namespace {

using disk_audio::kRate;
constexpr size_t kWindow = kRate / 50;  // 20 ms

float windowRms(const std::vector<float>& v, size_t at) {
  double sum = 0;
  for (size_t i = at; i < at + kWindow && i < v.size(); ++i)
    sum += static_cast<double>(v[i]) * v[i];
  return static_cast<float>(std::sqrt(sum / kWindow));
}

TEST(MusicLoopTest, TheLoopPointIsAsLoudAsTheLosslessSourceThere) {
  std::ifstream fixture(PICNAME_DESKTOP_FIXTURES "/bg_seam.txt");
  ASSERT_TRUE(fixture.good());
  float losslessMedian = 0, losslessQuietest = 1;
  for (std::string line; std::getline(fixture, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "median") words >> losslessMedian;
    for (float v; key == "seam" && words >> v;) losslessQuietest = std::min(losslessQuietest, v);
  }
  ASSERT_GT(losslessMedian, 0);

  const std::string out = disk_audio::outputPath("music_loop");
  std::remove(out.c_str());
  disk_audio::writeTo(out, true);
  engine::FileUtils::getInstance()->setAssetRoot(PICNAME_ASSETS_DIR);
  engine::SdlMixerSoundEngine sound;
  ASSERT_TRUE(sound.open());
  sound.playBackgroundMusic("BG.mp3", true);
  disk_audio::waitForBytes(out, 70L * kRate * disk_audio::kBytesPerFrame, 12000);  // two loops
  sound.close();
  std::vector<float> s = disk_audio::readMono(out);
  std::remove(out.c_str());
  ASSERT_GE(s.size(), static_cast<size_t>(65 * kRate)) << "the disk driver wrote too little";

  // The music starts at the first sound; the loop is 30 s long (12 bars of 2.5 s).
  size_t start = 0;
  while (start < s.size() && std::fabs(s[start]) < 1e-4f) ++start;
  std::vector<float> loop;
  for (size_t at = start; at + kWindow <= start + 30 * kRate; at += kWindow) {
    loop.push_back(windowRms(s, at));
  }
  std::vector<float> sorted = loop;
  std::sort(sorted.begin(), sorted.end());
  const float median = sorted[sorted.size() / 2];
  ASSERT_GT(median, 0.01f);

  // Both loop points heard, 0.3 s on each side (wider than any decoder's delay or padding).
  for (int seam = 1; seam <= 2; ++seam) {
    const size_t at = start + static_cast<size_t>(seam) * 30 * kRate;
    float quietest = 1;
    for (size_t w = at - kRate * 3 / 10; w + kWindow <= at + kRate * 3 / 10; w += kWindow / 2) {
      quietest = std::min(quietest, windowRms(s, w));
    }
    SCOPED_TRACE(testing::Message() << "loop point " << seam);
    EXPECT_GT(quietest / median, 0.5f * losslessQuietest / losslessMedian)
        << "quietest 20 ms " << quietest << ", median " << median << " (lossless "
        << losslessQuietest << " of " << losslessMedian << ")";
    EXPECT_GT(quietest / median, 0.2f);
  }
}

}  // namespace
