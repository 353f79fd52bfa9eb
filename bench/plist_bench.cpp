// Property-list parsing with the shipped files: the largest category list (read once per process,
// at launch, and kept) and the largest particle definition (read whenever a screen makes its
// effect). From the file (read + parse) and from text already in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "bench_support.h"
#include "engine/core/log.h"
#include "engine/store/dictionary.h"

namespace {

namespace fs = std::filesystem;

const std::string kAssets = PICNAME_ASSETS_DIR;

// The largest of the given asset files by size ("" when none exists).
std::string largestOf(std::initializer_list<const char*> names) {
  std::string best;
  uintmax_t bestSize = 0;
  for (const char* name : names) {
    std::error_code ec;
    uintmax_t size = fs::file_size(kAssets + "/" + name, ec);
    if (!ec && (best.empty() || size > bestSize)) {
      best = name;
      bestSize = size;
    }
  }
  return best;
}

std::string largestCategoryList() {
  return largestOf(
      {"Animal.plist", "Fruit.plist", "Vegetable.plist", "Vehicle.plist", "Bird.plist"});
}
std::string largestParticlePlist() {
  return largestOf({"Bubble_BG_Part.plist", "Complete_Part.plist"});
}

// Logs go to a counter: a failed parse must not print on every iteration.
class QuietLog {
 public:
  QuietLog() { engine::setLogSink(&sink_); }
  ~QuietLog() { engine::setLogSink(nullptr); }
  unsigned long lines() const { return sink_.lines; }

 private:
  bench::CountingLogSink sink_;
};

void report(benchmark::State& state, const std::string& name, size_t bytes, size_t entries) {
  state.SetLabel(name);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["entries"] = static_cast<double>(entries);
}

// Parses one asset repeatedly: from the file each time, or from its text already in memory.
void parsePlist(benchmark::State& state, const std::string& name, bool fromFile) {
  const std::string path = kAssets + "/" + name;
  const std::string text = bench::readFile(path);
  if (name.empty() || text.empty()) {
    state.SkipWithError(("cannot read " + path).c_str());
    return;
  }
  QuietLog log;
  size_t entries = 0;
  for (auto _ : state) {
    engine::Dictionary dict = fromFile ? engine::Dictionary::createWithContentsOfFile(path)
                                       : engine::Dictionary::createWithString(text, name);
    benchmark::DoNotOptimize(dict);
    entries = dict.count();
  }
  if (entries == 0 || log.lines() != 0) {
    state.SkipWithError(("no entries parsed from " + path).c_str());
    return;
  }
  report(state, name, text.size(), entries);
}

void BM_PlistFromFile(benchmark::State& state, std::string name) { parsePlist(state, name, true); }
void BM_PlistFromText(benchmark::State& state, std::string name) { parsePlist(state, name, false); }

BENCHMARK_CAPTURE(BM_PlistFromFile, category_list, largestCategoryList())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlistFromText, category_list, largestCategoryList())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlistFromFile, particles, largestParticlePlist())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlistFromText, particles, largestParticlePlist())
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
