// The five category play screens Play_Scene_1 .. Play_Scene_5 (one design, one table row each).
#pragma once

#include <atomic>

#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

class Play_Scene_1 : public engine::Layer {
 public:
  static engine::Scene* createScene();
  // Raised by the host's coin reward callback, consumed by the running play screen's frame.
  static std::atomic<bool> reward;
};

class Play_Scene_2 : public engine::Layer {
 public:
  static engine::Scene* createScene();
};
class Play_Scene_3 : public engine::Layer {
 public:
  static engine::Scene* createScene();
};
class Play_Scene_4 : public engine::Layer {
 public:
  static engine::Scene* createScene();
};
class Play_Scene_5 : public engine::Layer {
 public:
  static engine::Scene* createScene();
};
