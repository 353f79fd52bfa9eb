// SDL's disk audio driver for the sound output tests: the mixed stream (44.1 kHz, stereo, signed
// 16-bit) goes to a file, which a test waits on and then reads back as samples of -1..1.
#pragma once

#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace disk_audio {

constexpr int kRate = 44100;
constexpr long kBytesPerFrame = 4;  // stereo, 16-bit

// A file for the driver's output in the temporary folder, named for this process: two test runs
// on one machine never write into each other's. The test removes it once read.
inline std::string outputPath(const std::string& name) {
  return std::string(P_tmpdir) + "/picname_" + name + "." + std::to_string(getpid()) + ".raw";
}

// Sends SDL's audio output to `path`. With `asFastAsMixed` the driver writes as fast as the mixer
// makes the sound rather than in real time.
inline void writeTo(const std::string& path, bool asFastAsMixed) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  if (asFastAsMixed) setenv("SDL_DISKAUDIODELAY", "0", 1);
}

inline long fileBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// Waits until the file holds `bytes`, at most `tries` steps of 10 ms. The driver writes at its own
// pace, which falls behind the wall clock on a loaded machine, so tests wait on the file.
inline void waitForBytes(const std::string& path, long bytes, int tries) {
  for (int i = 0; i < tries && fileBytes(path) < bytes; ++i) SDL_Delay(10);
}

// The 16-bit samples of `channels` interleaved channels from a stream, mixed to mono.
inline std::vector<float> monoOf(std::FILE* f, int channels) {
  std::vector<float> out;
  int16_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, sizeof(int16_t), 4096, f)) > 0) {
    for (size_t i = 0; i + channels <= n; i += channels) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += buf[i + c];
      out.push_back(sum / channels / 32768.0f);
    }
  }
  return out;
}

// The driver's file mixed to mono, (left + right) / 2; empty when it cannot be read.
inline std::vector<float> readMono(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::vector<float> s = monoOf(f, 2);
  std::fclose(f);
  return s;
}

struct Stereo {
  std::vector<float> left, right;  // -1..1
  size_t frames() const { return left.size(); }
};

// The driver's file, channel by channel; empty when it cannot be read.
inline Stereo readStereo(const std::string& path) {
  Stereo s;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  int16_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, sizeof(int16_t), 4096, f)) > 0) {
    for (size_t i = 0; i + 1 < n; i += 2) {
      s.left.push_back(buf[i] / 32768.0f);
      s.right.push_back(buf[i + 1] / 32768.0f);
    }
  }
  std::fclose(f);
  return s;
}

}  // namespace disk_audio
