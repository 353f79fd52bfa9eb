// Layer: a full-screen node with a set-up hook and overridable touch and key hooks.
// The hooks are not called by themselves: a screen registers listeners (input/) bound to them.
#pragma once

#include "engine/input/event.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/scene/node.h"

namespace engine {

class Layer : public Node {
 public:
  static Layer* create();
  // Set-up hook; the base sets the content size to the visible size and anchor (0,0).
  bool init() override;
  const char* getClassName() const override { return "Layer"; }

  virtual bool onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
  virtual void onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
  virtual void onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
  virtual void onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
  virtual void onKeyPressed(KeyCode /*key*/, Event* /*event*/) {}
  virtual void onKeyReleased(KeyCode /*key*/, Event* /*event*/) {}

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Layer() = default;
};

}  // namespace engine
