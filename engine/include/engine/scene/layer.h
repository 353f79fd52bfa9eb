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
  // A layer the size of the visible area. Autoreleased.
  static Layer* create();
  // Set-up hook; the base sets the content size to the visible size and anchor (0,0).
  bool init() override;
  const char* getClassName() const override { return "Layer"; }

  // A touch began; true claims it (its moves and end come here). Claims nothing by default.
  virtual bool onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
  // A claimed touch moved, ended or was cancelled. Nothing by default.
  virtual void onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
  virtual void onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
  virtual void onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}
  // A key went down or up. Nothing by default.
  virtual void onKeyPressed(KeyCode /*key*/, Event* /*event*/) {}
  virtual void onKeyReleased(KeyCode /*key*/, Event* /*event*/) {}

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Layer() = default;
};

}  // namespace engine
