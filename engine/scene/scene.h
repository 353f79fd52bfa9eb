// Scene: the root of one screen's node tree; its content size is the visible size.
#pragma once

#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  const char* getClassName() const override { return "Scene"; }

 protected:
  Scene() = default;
};

}  // namespace engine
