// Shared set-up of the fuzz targets: one engine on a 768 x 1024 headless view, log lines kept
// (and dropped) in memory, a renderer that counts quads and reads every pixel it is handed as
// an upload would, and a scratch file for loaders that take a file name.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"

namespace fuzz {

// Counts quads and reads each drawn texture's pixels at both ends, as an upload of width x
// height texels would (the buffer must hold exactly that many).
class CountingRenderer : public engine::Renderer {
 public:
  size_t quads = 0;
  unsigned long texels = 0;

 protected:
  void submit(engine::Texture* texture, const engine::BlendFunc&,
              const std::vector<engine::Quad>& batch, const engine::Rect*) override {
    quads += batch.size();
    if (texture == nullptr) return;
    engine::Texture* page = texture->getPage();
    const std::vector<uint8_t>& pixels = page->getPixels();
    const size_t want = static_cast<size_t>(page->getWidth()) * page->getHeight() * 4u;
    if (pixels.empty()) return;  // pixels already handed over, or an empty image
    if (pixels.size() != want) __builtin_trap();
    texels += pixels.front() + pixels.back();
  }
};

class LogDrop : public engine::LogSink {
 public:
  void write(engine::LogPriority, const std::string&, const std::string&) override {}
};

// The director with a view (made once per process) drawing through renderer, for one input.
inline void freshEngine(CountingRenderer& renderer) {
  static LogDrop drop;
  static bool ready = false;
  engine::setLogSink(&drop);
  if (!ready) {
    engine::Director::reset();
    engine::View* view = engine::View::createWithFrameSize("fuzz", engine::Size(768, 1024));
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FIXED_HEIGHT);
    engine::Director::getInstance()->setView(view);
    ready = true;
  }
  engine::Director::getInstance()->setRenderer(&renderer);
}

// Shows scene (replacing the previous input's at once) and runs frames of 1/60 s.
inline void show(engine::Scene* scene, int frames) {
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr)
    director->runWithScene(scene);
  else
    director->replaceScene(scene);
  for (int i = 0; i < frames; ++i) director->mainLoop(1.0f / 60.0f);
}

// Drops what the input left: its scene's nodes, decoded images.
inline void endEngine() {
  engine::Director* director = engine::Director::getInstance();
  director->replaceScene(engine::Scene::create());
  director->mainLoop(1.0f / 60.0f);
  director->setRenderer(nullptr);
  director->getTextureCache()->removeAll();
}

// Writes the input to a file of this process (same name every time) and returns its path.
inline std::string scratchFile(const uint8_t* data, size_t size, const char* name) {
  // In memory where the system has such a folder: a file per run on disk is slow.
  static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  const std::string path = dir + "/picname-fuzz-" + std::to_string(getpid()) + "-" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace fuzz
