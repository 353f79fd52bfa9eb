// HelloWorld: the title screen.
#pragma once

#include "engine/scene/layer.h"
#include "engine/scene/scene.h"

class HelloWorld : public engine::Layer {
 public:
  // A new scene holding one new title screen.
  static engine::Scene* createScene();
  // Allocates, sets up and autoreleases a title screen; nullptr when set-up fails.
  static HelloWorld* create();
  const char* getClassName() const override { return "HelloWorld"; }
  bool init() override;
};
