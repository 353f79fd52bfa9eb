// Event listeners: one-by-one touch listeners and keyboard listeners, registered with a node's
// scene-graph priority on the event dispatcher.
#pragma once

#include <functional>

#include "engine/core/ref.h"
#include "engine/input/event.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace engine {

class Node;

class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, Keyboard };
  // TouchOneByOne or Keyboard.
  Type getType() const { return type_; }
  // A disabled listener is skipped (enabled by default).
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  // True while the dispatcher has its node's listeners paused.
  bool isPaused() const { return paused_; }
  // The node it is tied to; nullptr before it is added and after it is removed.
  Node* getNode() const { return node_; }

 protected:
  explicit EventListener(Type t) : type_(t) {}

 private:
  friend class EventDispatcher;
  Type type_;
  bool enabled_ = true;
  bool paused_ = false;
  bool registered_ = false;
  Node* node_ = nullptr;  // not retained; the listener goes when the node dies
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  // A listener with no callbacks, not swallowing. Autoreleased.
  static EventListenerTouchOneByOne* create();
  // A listener returning true from began claims the touch and gets its moved and ended (or
  // cancelled). With swallowing on, a claimed touch reaches no listener below.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;
  // Optional: whether a tap at the touch's point would act now (a button, a tile there). Hosts
  // with a pointer ask it to show a hand over what can be clicked; no answer counts as no.
  std::function<bool(Touch*)> takesTapAt;
  // Optional: a scroll wheel or a touchpad over the point, in notches (a mouse notch is 1, a
  // touchpad's fine steps are fractions; positive scrolls towards the end of a list). True when
  // it was used, so that listeners below do not get it.
  std::function<bool(Touch*, float notches)> onScroll;
  // Off by default.
  void setSwallowTouches(bool s) { swallow_ = s; }
  bool isSwallowTouches() const { return swallow_; }

 private:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
  bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
 public:
  // A listener with no callbacks. Autoreleased.
  static EventListenerKeyboard* create();
  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
