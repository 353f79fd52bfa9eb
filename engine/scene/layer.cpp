// Layer: a full-screen node anchored at its lower left corner.
#include "engine/scene/layer.h"

#include "engine/scene/node_hooks.h"

namespace engine {

Layer* Layer::create() { return createWithInit<Layer>(); }

bool Layer::init() {
  if (!Node::init()) return false;
  NodeHooks* hooks = NodeHooks::current();
  setContentSize(hooks != nullptr ? hooks->visibleSize() : Size());
  setAnchorPoint(Vec2(0, 0));
  return true;
}

}  // namespace engine
