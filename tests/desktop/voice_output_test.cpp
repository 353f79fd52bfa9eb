// The words as the desktop window says them: a voice file played as an effect by the SDL2_mixer
// engine, the output written by SDL's disk audio driver and compared with the same file decoded
// by sox: the sound is the file's (aligned, highly correlated), it is over before the completion
// sound a second after the green answer, and muting leaves the output silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "disk_audio.h"
#include "engine/audio/muting_sound_engine.h"
#include "engine/audio/sdl_mixer/sdl_mixer_sound_engine.h"
#include "engine/core/file_utils.h"

namespace {

using disk_audio::kRate;
using disk_audio::monoOf;

// What the disk driver heard while `engine` played `file` as an effect (stereo, 44.1 kHz).
std::vector<float> played(const std::string& file, bool muted) {
  const std::string out = disk_audio::outputPath("voice_output");
  std::remove(out.c_str());
  disk_audio::writeTo(out, true);
  engine::FileUtils::getInstance()->setAssetRoot(PICNAME_ASSETS_DIR);
  engine::SdlMixerSoundEngine device;
  if (!device.open()) return {};
  engine::MutingSoundEngine sound(&device, muted);
  sound.playEffect(file, false, 1.0f, 0.0f, 1.0f);
  disk_audio::waitForBytes(out, 2L * kRate * disk_audio::kBytesPerFrame, 3000);  // two seconds
  device.close();
  std::vector<float> heard = disk_audio::readMono(out);
  std::remove(out.c_str());
  return heard;
}

// The file as sox decodes it, mono at the device's rate.
std::vector<float> decoded(const std::string& file) {
  const std::string cmd = std::string("sox -D '") + PICNAME_ASSETS_DIR + "/" + file +
                          "' -t raw -r 44100 -c 1 -b 16 -e signed-integer - 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::vector<float> s = monoOf(p, 1);
  pclose(p);
  return s;
}

size_t firstLoud(const std::vector<float>& s, float level) {
  size_t i = 0;
  while (i < s.size() && std::fabs(s[i]) < level) ++i;
  return i;
}

size_t lastLoud(const std::vector<float>& s, float level) {
  size_t i = s.size();
  while (i > 0 && std::fabs(s[i - 1]) < level) --i;
  return i;
}

// The best normalised correlation of `ref` against `out` with ref's start within `reach`
// samples of `around` in out.
double bestCorrelation(const std::vector<float>& out, const std::vector<float>& ref, long around,
                       long reach) {
  double refEnergy = 0;
  for (float v : ref) refEnergy += static_cast<double>(v) * v;
  double best = 0;
  for (long lag = around - reach; lag <= around + reach; ++lag) {
    double dot = 0, outEnergy = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      const long j = lag + static_cast<long>(i);
      if (j < 0 || j >= static_cast<long>(out.size())) continue;
      dot += static_cast<double>(ref[i]) * out[j];
      outEnergy += static_cast<double>(out[j]) * out[j];
    }
    if (outEnergy > 0) best = std::max(best, dot / std::sqrt(refEnergy * outEnergy));
  }
  return best;
}

TEST(VoiceOutputTest, EachVoiceSoundsAsItsFileAndIsOverBeforeTheCompletionSound) {
  // A short word, the longest one and one said from our own pronunciation list.
  for (const char* word : {"CAT", "CROCODILE", "TOUCAN"}) {
    SCOPED_TRACE(word);
    const std::string file = std::string("voice/") + word + ".mp3";
    const std::vector<float> ref = decoded(file);
    ASSERT_GT(ref.size(), static_cast<size_t>(kRate / 10)) << "sox could not decode " << file;
    const std::vector<float> out = played(file, false);
    ASSERT_GT(out.size(), static_cast<size_t>(kRate)) << "the disk driver wrote too little";
    const float level = 0.003f;  // -50 dBFS
    const size_t outStart = firstLoud(out, level), refStart = firstLoud(ref, level);
    ASSERT_LT(outStart, out.size()) << "the output is silent";
    const double r =
        bestCorrelation(out, ref, static_cast<long>(outStart) - static_cast<long>(refStart), 1200);
    EXPECT_GT(r, 0.95) << "the output is not the file's sound";
    const double heard = static_cast<double>(lastLoud(out, level) - outStart) / kRate;
    std::printf("%s: correlation with the file %.3f, heard for %.2f s\n", word, r, heard);
    EXPECT_LT(heard, 0.95) << "heard for " << heard << " s";
    EXPECT_GT(heard, 0.15) << "heard for " << heard << " s";
  }
}

TEST(VoiceOutputTest, MutedTheVoiceNeverReachesTheDevice) {
  const std::vector<float> out = played("voice/CAT.mp3", true);
  ASSERT_GT(out.size(), static_cast<size_t>(kRate)) << "the disk driver wrote too little";
  EXPECT_EQ(firstLoud(out, 1e-4f), out.size()) << "sound while muted";
}

}  // namespace
