// Scene: a root node the size of the visible area.
#include "engine/scene/scene.h"

#include "engine/scene/node_hooks.h"

namespace engine {

Scene* Scene::create() {
  Scene* scene = new (std::nothrow) Scene();
  if (scene == nullptr) return nullptr;
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool Scene::init() {
  if (!Node::init()) return false;
  NodeHooks* hooks = NodeHooks::current();
  setContentSize(hooks != nullptr ? hooks->visibleSize() : Size());
  return true;
}

}  // namespace engine
