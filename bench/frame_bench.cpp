// One headless frame of the screens a player sits on (title, category list, the play screen of
// the longest answer) with the shipped assets: input dispatch, scheduler, actions, particles, the
// play screen's per-frame store write and flush, the scene walk and the renderer's batching
// (counted, not drawn). The game has 16.7 ms a frame; frames_per_s shows the headroom. Also the
// cost of entering a level: building a play screen and its first frame.
#include <benchmark/benchmark.h>

#include "game_session.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"
#include "engine/store/settings_store.h"
#include "game/play/play_scenes.h"

namespace {

using bench::GameSession;

const char* screenName(GameSession::Screen s) {
  switch (s) {
    case GameSession::Screen::Title:
      return "title";
    case GameSession::Screen::Category:
      return "category";
    case GameSession::Screen::PlayLongAnswer:
      return "play, 14-letter answer";
  }
  return "";
}

void BM_Frame(benchmark::State& state) {
  const auto screen = static_cast<GameSession::Screen>(state.range(0));
  engine::CountingRenderer renderer;
  GameSession session(engine::Size(768, 1024), &renderer);
  if (!session.show(screen)) {
    state.SkipWithError(session.error().c_str());
    return;
  }
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  const unsigned long writesBefore = store->writeCount();
  const unsigned long logsBefore = session.logLines();
  engine::Director* director = engine::Director::getInstance();
  const unsigned long framesBefore = director->getTotalFrames();
  for (auto _ : state) session.frame();
  if (director->getTotalFrames() - framesBefore != static_cast<unsigned long>(state.iterations())) {
    state.SkipWithError("frames were skipped (the animation is stopped)");
    return;
  }

  const engine::FrameStats& stats = renderer.lastFrameStats();
  state.SetLabel(screenName(screen));
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["quads"] = stats.quads;
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["store_writes"] = benchmark::Counter(
      static_cast<double>(store->writeCount() - writesBefore), benchmark::Counter::kAvgIterations);
  state.counters["log_lines"] = benchmark::Counter(
      static_cast<double>(session.logLines() - logsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Frame)
    ->ArgName("screen")
    ->Arg(static_cast<int>(GameSession::Screen::Title))
    ->Arg(static_cast<int>(GameSession::Screen::Category))
    ->Arg(static_cast<int>(GameSession::Screen::PlayLongAnswer))
    ->Unit(benchmark::kMicrosecond);

// Starting a level: a new play screen of the longest answer (list lookup, pool, layout, labels)
// swapped in without a fade, its first frame drawn, and the previous one released.
void BM_EnterPlayScreen(benchmark::State& state) {
  engine::CountingRenderer renderer;
  GameSession session(engine::Size(768, 1024), &renderer);
  if (!session.show(GameSession::Screen::PlayLongAnswer)) {
    state.SkipWithError(session.error().c_str());
    return;
  }
  engine::Director* director = engine::Director::getInstance();
  for (auto _ : state) {
    director->replaceScene(Play_Scene_1::createScene(), 0);
    session.frame();
  }
  if (session.screenClass() != "Play_Scene_1") {
    state.SkipWithError("the play screen did not come back");
    return;
  }
  state.counters["quads"] = renderer.lastFrameStats().quads;
}
BENCHMARK(BM_EnterPlayScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
