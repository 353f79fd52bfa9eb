// EventDispatcher: delivers touches and keys to listeners in scene-graph priority (the node drawn
// on top is asked first). Input from the platform is queued and dispatched at the start of the
// next frame.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/input/key_code.h"

namespace engine {

class EventListener;
class Node;
class Touch;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
 public:
  // Enabled, no listeners, nothing queued.
  EventDispatcher();
  // Releases every listener and touch it holds.
  ~EventDispatcher();

  // The scenes shown (the running one and the incoming one during a fade; either may be
  // nullptr). The director sets them whenever they change; not retained.
  void setSceneRoots(Node* running, Node* next) {
    runningRoot_ = running;
    nextRoot_ = next;
  }

  // Retains the listener and ties it to node: it is asked only while node is in the running scene
  // (or the incoming one), and removed when node dies.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // Unregisters listener and releases it (once no dispatch runs); nothing when not registered.
  void removeEventListener(EventListener* listener);
  // The same for every listener tied to node.
  void removeEventListenersForTarget(Node* node);
  // Pauses the listeners of node itself (not of its children).
  void pauseEventListenersForTarget(Node* node);
  // Lets them be asked again.
  void resumeEventListenersForTarget(Node* node);
  // Listeners registered for node (paused or not).
  size_t listenerCountForTarget(const Node* node) const;

  // While disabled (e.g. during a scene transition) nothing is delivered.
  void setEnabled(bool e) { enabled_ = e; }
  // True unless setEnabled(false).
  bool isEnabled() const { return enabled_; }

  // Queue platform input (view pixels, origin top left).
  void queueTouch(TouchPhase phase, int id, const Vec2& viewPoint);
  // A key going down (pressed) or up.
  void queueKey(KeyCode key, bool pressed);
  // A scroll wheel or touchpad over a point (view pixels), in notches (see onScroll).
  void queueScroll(const Vec2& viewPoint, float notches);
  // A scroll to the touch listeners with onScroll, the top node's first, until one uses it.
  void dispatchScroll(const Vec2& viewPoint, float notches);
  // Whether a tap at the point (view pixels) would act now, as the active touch listeners with
  // takesTapAt answer (the top node's first; the first that answers yes wins).
  bool takesTapAt(const Vec2& viewPoint);
  // Delivers everything queued, in order (called by the director each frame).
  void dispatchQueued();
  // Immediate delivery, for tests.
  void dispatchTouch(TouchPhase phase, int id, const Vec2& viewPoint);
  // A key to every active keyboard listener, the top node's first, until one stops it.
  void dispatchKey(KeyCode key, bool pressed);
  // Cancels every claimed touch (listeners get cancelled).
  void cancelAllTouches();

  // Unregisters every listener, forgets every touch and queued input, and enables delivery.
  void removeAll();

 private:
  struct Queued {
    bool isKey;
    bool isScroll;
    TouchPhase phase;
    int id;
    Vec2 point;
    KeyCode key;
    bool pressed;
    float notches;
  };
  // Active listeners of one type, the node drawn on top first; retained (releaseAll after use).
  std::vector<EventListener*> sortedListeners(int type);
  static void releaseAll(const std::vector<EventListener*>& listeners);
  // Registered, enabled, not paused, and its node in the running (or incoming) scene.
  bool isActive(const EventListener* listener) const;
  bool inShownScene(const Node* node) const;
  // Drops claims of listeners that left and releases them once no dispatch is running.
  void compact();
  void dropTouch(int id);
  // Retained by hand, not RefPtr: callbacks may remove listeners and end touches mid-dispatch,
  // so what leaves these lists is released only once they are consistent again.
  std::vector<EventListener*> listeners_;              // retained
  std::map<int, Touch*> touches_;                      // active touches by id (retained)
  std::map<int, std::vector<EventListener*>> claims_;  // listeners that claimed each touch
  std::vector<Queued> queue_;
  bool enabled_ = true;
  int dispatching_ = 0;
  Node* runningRoot_ = nullptr;
  Node* nextRoot_ = nullptr;
};

}  // namespace engine
