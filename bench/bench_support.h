// Small pieces every benchmark program shares: the harness's temporary folder, a log sink that
// only counts, reading a whole file.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "host/harness/temp_dir.h"

namespace bench {

namespace fs = std::filesystem;

using harness::TempDir;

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
