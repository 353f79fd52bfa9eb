// Level_Screen: the category selection screen.
#pragma once

#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

class Level_Screen : public engine::Layer {
 public:
  static engine::Scene* createScene();
  static Level_Screen* create();
  const char* getClassName() const override { return "Level_Screen"; }
  bool init() override;
};
