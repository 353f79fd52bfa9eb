// Scene: the root of one screen's node tree; its content size is the visible size.
#pragma once

#include "engine/core/log.h"
#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
 public:
  // An empty scene the size of the visible area. Autoreleased.
  static Scene* create();
  // A new scene holding one new L (made by L::create()) at z 0. When the layer's set-up fails the
  // scene stays empty and one line is logged.
  template <class L>
  static Scene* createWithLayer() {
    Scene* scene = create();
    if (scene == nullptr) return nullptr;
    L* layer = L::create();
    if (layer != nullptr) {
      scene->addChild(layer, 0);
    } else {
      log("scene: its layer could not be set up; the scene stays empty");
    }
    return scene;
  }
  bool init() override;
  const char* getClassName() const override { return "Scene"; }

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Scene() = default;
};

}  // namespace engine
