// One frame of the play screen (longest answer, shipped assets) drawn for real through the GLES2
// renderer into the offscreen framebuffer on the software rasteriser, at the design size and at
// a common phone size. Each frame ends with a one-pixel read so the rasteriser has finished it
// before the clock stops. Skipped when no EGL context can be made on this machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/offscreen/offscreen_gl.h"
#include "engine/render/gl/gles2_renderer.h"
#include "game_session.h"

namespace {

using bench::GameSession;

// One context for the process, remade when the frame size changes.
engine::OffscreenGL* offscreen(int width, int height) {
  static engine::OffscreenGL gl;
  if (gl.isCreated() && gl.width() == width && gl.height() == height) return &gl;
  bench::CountingLogSink quiet;  // creation failures are reported through the skip message
  engine::setLogSink(&quiet);
  bool ok = gl.create(width, height);
  engine::setLogSink(nullptr);
  return ok ? &gl : nullptr;
}

void BM_GLPlayFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  engine::OffscreenGL* gl = offscreen(width, height);
  if (gl == nullptr) {
    state.SkipWithError("no offscreen EGL/GLES2 context on this machine");
    return;
  }
  engine::GLES2Renderer* renderer = gl->renderer();
  std::vector<uint8_t> pixel;
  {
    GameSession session(engine::Size(static_cast<float>(width), static_cast<float>(height)),
                        renderer);
    if (!session.show(GameSession::Screen::PlayLongAnswer)) {
      state.SkipWithError(session.error().c_str());
      renderer->releaseTextures();
      return;
    }
    // The settling frames are still queued in the rasteriser: finish them off the clock.
    engine::GLES2Renderer::readPixels(1, 1, pixel);
    const unsigned long uploadsBefore = renderer->uploadCount();
    for (auto _ : state) {
      session.frame();
      engine::GLES2Renderer::readPixels(1, 1, pixel);
    }
    const engine::FrameStats& stats = renderer->lastFrameStats();
    state.SetLabel(renderer->glDescription());
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["quads"] = stats.quads;
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["uploads"] =
        benchmark::Counter(static_cast<double>(renderer->uploadCount() - uploadsBefore),
                           benchmark::Counter::kAvgIterations);
  }
  // The session's textures died with it; their GL copies go too.
  renderer->releaseTextures();
}
BENCHMARK(BM_GLPlayFrame)
    ->ArgNames({"w", "h"})
    ->Args({768, 1024})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
