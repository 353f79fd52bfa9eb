// picname_bunnymark: N sprites of one image bouncing under gravity on the engine's public API
// (Sprite, Scene, a per-frame update), in the desktop window app's platform and renderer: our
// side of the bunnymark pairs in bench/compare. Same motion and seeded sequence as the peers'.
//   picname_bunnymark IMAGE.png [--count N] [--frames F] [--size WxH]
// No audio device is needed; the frame loop runs unpaced (animation interval 0), as the peers do.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "host/harness/temp_dir.h"

namespace {

struct Bunny {
  engine::Sprite* sprite;
  float x, y, vx, vy;
};

// The bunnymarks' shared random sequence (a 32-bit LCG), 0..1.
unsigned seed = 1;
float nextRandom() {
  seed = seed * 1664525u + 1013904223u;
  return static_cast<float>(seed >> 8) / 16777216.0f;
}

std::string imageName;
int bunnyCount = 1000;

// Moves every bunny once a frame; positions are top-left based as in the peers.
class Field : public engine::Node {
 public:
  static Field* create() {
    Field* f = new (std::nothrow) Field();
    if (f == nullptr) return nullptr;
    f->autorelease();
    return f;
  }
  void start(const engine::Size& area) {
    area_ = area;
    for (int i = 0; i < bunnyCount; ++i) {
      engine::Sprite* s = engine::Sprite::create(imageName);
      if (s == nullptr) return;
      s->setAnchorPoint(engine::Vec2(0, 1));  // top left, y flipped below
      const engine::Size& size = s->getContentSize();
      w_ = size.width;
      h_ = size.height;
      Bunny b{s, nextRandom() * (area.width - w_), nextRandom() * (area.height - h_), 0, 0};
      b.vx = nextRandom() * 10.0f - 5.0f;
      b.vy = nextRandom() * 10.0f - 5.0f;
      addChild(s);
      bunnies_.push_back(b);
    }
    scheduleUpdate();
  }
  void update(float) override {
    const float gravity = 0.5f;
    for (Bunny& b : bunnies_) {
      b.x += b.vx;
      b.y += b.vy;
      b.vy += gravity;
      if (b.x < 0 || b.x > area_.width - w_) b.vx = -b.vx;
      if (b.y > area_.height - h_) {
        b.vy *= -0.85f;
        b.y = area_.height - h_;
      } else if (b.y < 0) {
        b.vy = 0;
        b.y = 0;
      }
      // The peers draw at whole pixels.
      b.sprite->setPosition(static_cast<float>(static_cast<int>(b.x)),
                            area_.height - static_cast<float>(static_cast<int>(b.y)));
    }
  }

 private:
  std::vector<Bunny> bunnies_;
  engine::Size area_;
  float w_ = 0, h_ = 0;
};

class BunnyApp : public engine::Application {
 public:
  engine::AppConfig getConfig() const override {
    engine::AppConfig config;
    config.name = "picname-bunnymark";
    config.settingsFile = "settings.txt";
    config.designSize = engine::Size(768, 1024);
    return config;
  }
  bool applicationDidFinishLaunching() override {
    engine::Director* director = engine::Director::getInstance();
    if (director->getView() == nullptr) director->setView(engine::View::create("bunnymark"));
    engine::View* view = director->getView();
    const engine::Size frame = view->getFrameSize();
    // One design unit per pixel, like the peers' window coordinates.
    view->setDesignResolutionSize(frame.width, frame.height,
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setAnimationInterval(0);
    engine::Scene* scene = engine::Scene::create();
    Field* field = Field::create();
    scene->addChild(field);
    field->start(frame);
    director->runWithScene(scene);
    return true;
  }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

}  // namespace

extern "C" void engine_start_hook() { static BunnyApp app; }

int main(int argc, char** argv) {
  engine::DesktopOptions options;
  options.width = 768;
  options.height = 1024;
  options.frames = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--count" && i + 1 < argc) {
      bunnyCount = std::atoi(argv[++i]);
    } else if (arg == "--frames" && i + 1 < argc) {
      options.frames = std::atol(argv[++i]);
    } else if (arg == "--size" && i + 1 < argc) {
      if (!engine::parsePixelSize(argv[++i], options.width, options.height)) return 2;
    } else {
      imageName = arg;
    }
  }
  if (imageName.empty() || bunnyCount <= 0) {
    std::fprintf(stderr, "usage: picname_bunnymark IMAGE.png [--count N] [--frames F]\n");
    return 2;
  }
  // The image is named by its path; the asset root is its folder.
  const size_t slash = imageName.find_last_of('/');
  if (slash != std::string::npos) {
    options.assetsDir = imageName.substr(0, slash);
    imageName = imageName.substr(slash + 1);
  }
  harness::TempDir data("picname-bunnymark");
  if (data.ok()) options.dataDir = data.path();
  engine_start_hook();
  engine::DesktopPlatform platform(options);
  return platform.run();
}
