// The settings store under the play screen's per-frame routine, which writes the coin balance and
// flushes every frame: an unchanged value must cost no file write at all, and a changed one costs
// one atomic file write (temporary file, fsync, rename), which a frame can afford only rarely.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "engine/store/settings_text.h"

namespace {

// A store holding what the game keeps after its first launch, backed by a file in a temporary
// folder.
class StoreFixture {
 public:
  StoreFixture() {
    engine::setLogSink(&log_);
    store()->open(std::make_unique<engine::FileStoreBackend>(dir_.path() + "/settings.txt"));
    const char* keys[] = {"ONE_TIME_LOAD_KEY",  "COIN_STORE_KEY",     "CURRENT_STEP_1_KEY",
                          "CURRENT_STEP_2_KEY", "CURRENT_STEP_3_KEY", "CURRENT_STEP_4_KEY",
                          "CURRENT_STEP_5_KEY"};
    for (const char* key : keys) store()->setIntegerForKey(key, 1);
    store()->setIntegerForKey("COIN_STORE_KEY", 1000);
    flushedOnce_ = dir_.ok() && store()->flush();
  }
  ~StoreFixture() {
    store()->close();
    engine::setLogSink(nullptr);
  }
  bool ok() const { return flushedOnce_; }
  static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
  size_t fileBytes() const { return engine::SettingsText::serialize(store()->values()).size(); }

 private:
  bench::TempDir dir_{"picname-bench"};
  bench::CountingLogSink log_;
  bool flushedOnce_ = false;
};

// The per-frame case: the balance did not change.
void BM_StoreSetFlushUnchanged(benchmark::State& state) {
  StoreFixture fixture;
  if (!fixture.ok()) {
    state.SkipWithError("the store could not write its file");
    return;
  }
  engine::SettingsStore* store = StoreFixture::store();
  const unsigned long before = store->writeCount();
  for (auto _ : state) {
    store->setIntegerForKey("COIN_STORE_KEY", 1000);
    benchmark::DoNotOptimize(store->flush());
  }
  const unsigned long writes = store->writeCount() - before;
  if (writes != 0) {
    state.SkipWithError("an unchanged value was written to the file");
    return;
  }
  state.counters["writes"] =
      benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
  state.counters["bytes_written"] = 0;
}
BENCHMARK(BM_StoreSetFlushUnchanged);

// A coin purchase, a reward or a completed level: the value changed and the file is rewritten.
void BM_StoreSetFlushChanged(benchmark::State& state) {
  StoreFixture fixture;
  if (!fixture.ok()) {
    state.SkipWithError("the store could not write its file");
    return;
  }
  engine::SettingsStore* store = StoreFixture::store();
  const unsigned long before = store->writeCount();
  int coins = 100000;  // six digits throughout: every write has the same size
  for (auto _ : state) {
    store->setIntegerForKey("COIN_STORE_KEY", ++coins);
    if (!store->flush()) {
      state.SkipWithError("a flush failed");
      return;
    }
  }
  const unsigned long writes = store->writeCount() - before;
  if (writes != static_cast<unsigned long>(state.iterations())) {
    state.SkipWithError("a changed value was not written");
    return;
  }
  const double bytes = static_cast<double>(writes) * static_cast<double>(fixture.fileBytes());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["writes"] =
      benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
  state.counters["bytes_written"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StoreSetFlushChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
