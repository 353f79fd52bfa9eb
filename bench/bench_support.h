// Small pieces every benchmark program shares: a temporary folder that cleans up after itself,
// a log sink that only counts, reading a whole file.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/log.h"

namespace bench {

namespace fs = std::filesystem;

// A folder under /tmp removed with everything in it when this goes away.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/picname-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "";
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Counts log lines instead of printing or keeping them (a frame that logs shows in the counters,
// and a long run does not grow a recording).
class CountingLogSink : public engine::LogSink {
 public:
  void write(engine::LogPriority, const std::string&, const std::string&) override { ++lines; }
  unsigned long lines = 0;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace bench
