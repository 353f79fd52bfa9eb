// NodeHooks: what nodes, their touches and their screens need of the engine's frame owner (the
// director): its scheduler, action manager, event dispatcher and texture cache, the view-to-GL
// conversion and the visible size. The director installs its hooks while it lives, so the scene,
// input and ui code reach it through this interface without including the director.
#pragma once

#include "engine/core/geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Scheduler;
class TextureCache;

class NodeHooks {
 public:
  // The installed hooks, or nullptr before the director exists.
  static NodeHooks* current();
  // Installs hooks (nullptr removes them); not owned.
  static void install(NodeHooks* hooks);

  virtual Scheduler* scheduler() = 0;
  virtual ActionManager* actionManager() = 0;
  virtual EventDispatcher* eventDispatcher() = 0;
  virtual TextureCache* textureCache() = 0;
  // A view point (pixels, origin top left) to GL coordinates (design units, origin bottom left).
  virtual Vec2 convertToGL(const Vec2& viewPoint) const = 0;
  // The visible area in design units.
  virtual Size visibleSize() const = 0;

 protected:
  ~NodeHooks() = default;
};

}  // namespace engine
