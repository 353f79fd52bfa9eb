// Scene: a root node the size of the visible area.
#include "engine/scene/scene.h"

#include "engine/scene/node_hooks.h"

namespace engine {

Scene* Scene::create() { return createWithInit<Scene>(); }

bool Scene::init() {
  if (!Node::init()) return false;
  NodeHooks* hooks = NodeHooks::current();
  setContentSize(hooks != nullptr ? hooks->visibleSize() : Size());
  return true;
}

}  // namespace engine
