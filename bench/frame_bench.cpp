// One headless frame of the screens a player sits on (title, category list, the play screen of
// the longest answer) with the shipped assets: input dispatch, scheduler, actions, particles, the
// play screen's per-frame store write and flush, the scene walk and the renderer's batching
// (counted, not drawn). The game has 16.7 ms a frame; frames_per_s shows the headroom. Also the
// cost of entering a level: building a play screen and its first frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/director/director.h"
#include "engine/render/renderer.h"
#include "engine/store/settings_store.h"
#include "game/app/game_state.h"
#include "game/play/play_scenes.h"
#include "game_session.h"

namespace {

using bench::GameSession;

void BM_Frame(benchmark::State& state, GameSession::Screen screen) {
  engine::CountingRenderer renderer;
  GameSession session(engine::Size(768, 1024), &renderer);
  if (!session.show(screen)) {
    state.SkipWithError(session.error().c_str());
    return;
  }
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  const unsigned long writesBefore = store->writeCount();
  const unsigned long logsBefore = session.logLines();
  unsigned long flushes = 0;
  store->setObserver([&flushes](engine::SettingsStore::Op op, const std::string&, int) {
    if (op == engine::SettingsStore::Op::Flush) ++flushes;
  });
  engine::Director* director = engine::Director::getInstance();
  const unsigned long framesBefore = director->getTotalFrames();
  for (auto _ : state) session.frame();
  store->setObserver(nullptr);
  if (director->getTotalFrames() - framesBefore != static_cast<unsigned long>(state.iterations())) {
    state.SkipWithError("frames were skipped (the animation is stopped)");
    return;
  }

  const engine::FrameStats& stats = renderer.lastFrameStats();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["quads"] = stats.quads;
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["store_flushes"] =
      benchmark::Counter(static_cast<double>(flushes), benchmark::Counter::kAvgIterations);
  state.counters["store_writes"] = benchmark::Counter(
      static_cast<double>(store->writeCount() - writesBefore), benchmark::Counter::kAvgIterations);
  state.counters["log_lines"] = benchmark::Counter(
      static_cast<double>(session.logLines() - logsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_Frame, title, GameSession::Screen::Title)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, category, GameSession::Screen::Category)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, play_14_letters, GameSession::Screen::PlayLongAnswer)
    ->Unit(benchmark::kMicrosecond);

// Starting a level: a new play screen of the longest answer (list lookup, pool, layout, labels)
// swapped in without a fade, its first frame drawn, and the previous one released. The argument
// is the Animal list's entry count (0: the shipped list): the list is read once per process, so
// the time stays flat from 30 entries to 10 000.
void BM_EnterPlayScreen(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  engine::CountingRenderer renderer;
  GameSession session(engine::Size(768, 1024), &renderer, entries);
  if (!session.show(GameSession::Screen::PlayLongAnswer)) {
    state.SkipWithError(session.error().c_str());
    return;
  }
  if (entries > 0 && MAX_1 != static_cast<int>(entries)) {
    state.SkipWithError("the Animal list was not counted at launch");
    return;
  }
  engine::Director* director = engine::Director::getInstance();
  const unsigned long logsBefore = session.logLines();
  for (auto _ : state) {
    director->replaceScene(Play_Scene_1::createScene(), 0);
    session.frame();
  }
  if (session.screenClass() != "Play_Scene_1") {
    state.SkipWithError("the play screen did not come back");
    return;
  }
  state.counters["quads"] = renderer.lastFrameStats().quads;
  state.counters["list_entries"] = MAX_1;
  state.counters["log_lines"] = benchmark::Counter(
      static_cast<double>(session.logLines() - logsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EnterPlayScreen)
    ->ArgName("entries")
    ->Arg(0)
    ->Arg(30)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
