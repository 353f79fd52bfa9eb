// EventDispatcher: one-by-one touches and keys to listeners in scene-graph priority.
// Priority is the reverse of drawing order: the scene trees are walked like Node::visit does
// (children with z < 0, the node, children with z >= 0; visibility plays no part) and the
// listener whose node comes last is asked first. Listeners are retained while a dispatch runs,
// so callbacks may remove listeners or kill nodes; removed listeners are skipped and released
// once no dispatch is running.
#include "engine/input/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/input/event_listener.h"
#include "engine/input/touch.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

// Turns queued input into callbacks. The queue methods only store; dispatchQueued hands each entry
// to the touch, key or scroll path, which takes a sorted snapshot from sortedListeners, rechecks
// each listener with isActive just before calling it, then releases the snapshot. Touches carry
// state between events: touches_ owns one reference per live finger, and claims_ lists, as plain
// pointers, the listeners that accepted its start. A counter, dispatching_, covers nested
// dispatches, and compact changes listeners_ only when it is back at zero. The function here
// supplies the priorities by numbering nodes as it walks a tree.
void assignVisitOrder(Node* node, std::unordered_map<const Node*, int>& order, int& next) {
  const std::vector<Node*>& children = node->getChildren();
  size_t i = 0;
  // The scan stops at the first child with z >= 0, so the children must already be ordered with
  // the negative ones in front. For a root with children A (z -1) and B (z 0) the numbers are A 0,
  // root 1, B 2, and B is asked first.
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
    assignVisitOrder(children[i], order, next);
  }
  order[node] = next++;
  for (; i < children.size(); ++i) assignVisitOrder(children[i], order, next);
}

}  // namespace

// Climbs to the topmost ancestor and compares it with both roots. The climb ends on a non-null
// node, so a root that is null matches nothing.
bool EventDispatcher::inShownScene(const Node* node) const {
  if (node == nullptr) return false;
  while (node->getParent() != nullptr) node = node->getParent();
  return node == runningRoot_ || node == nextRoot_;
}

EventDispatcher::EventDispatcher() = default;

// Drops the references held on listeners and touches; no cancel callbacks run.
EventDispatcher::~EventDispatcher() { removeAll(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  if (listener == nullptr || node == nullptr) {
    logWarning("EventDispatcher: listener or node missing; listener not added");
    return;
  }
  if (listener->registered_) {
    logWarning("EventDispatcher: listener is already registered; not added again");
    return;
  }
  listener->registered_ = true;
  // A listener that was paused before its removal starts unpaused when added again; enabled_ keeps
  // its value.
  listener->paused_ = false;
  listener->node_ = node;
  // A listener removed during this dispatch may still be in the list awaiting release.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    // The list owns this one reference, and compact gives it back. A listener still waiting in the
    // list keeps the reference it has, so adding it again must not retain twice.
    listener->retain();
    listeners_.push_back(listener);
  }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (listener == nullptr) return;
  // Compares pointers only, so a listener that is not in the list is never dereferenced.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) return;
  listener->registered_ = false;
  listener->node_ = nullptr;
  compact();
}

// Matches this exact node, not its descendants. Listeners are only marked inside the loop, because
// compact reorders and shortens the list being iterated.
void EventDispatcher::removeEventListenersForTarget(Node* node) {
  if (node == nullptr) return;
  bool any = false;
  for (EventListener* listener : listeners_) {
    if (listener->registered_ && listener->node_ == node) {
      listener->registered_ = false;
      listener->node_ = nullptr;
      any = true;
    }
  }
  if (any) compact();
}

// Affects only listeners registered on this node at the time of the call; one added later starts
// unpaused, and child nodes are left alone.
void EventDispatcher::pauseEventListenersForTarget(Node* node) {
  for (EventListener* listener : listeners_) {
    if (listener->registered_ && listener->node_ == node) listener->paused_ = true;
  }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node) {
  for (EventListener* listener : listeners_) {
    if (listener->registered_ && listener->node_ == node) listener->paused_ = false;
  }
}

// Paused and disabled listeners count too; removed ones awaiting release do not.
size_t EventDispatcher::listenerCountForTarget(const Node* node) const {
  size_t n = 0;
  for (const EventListener* listener : listeners_) {
    if (listener->registered_ && listener->node_ == node) ++n;
  }
  return n;
}

void EventDispatcher::queueTouch(TouchPhase phase, int id, const Vec2& viewPoint) {
  // The values are positional and must follow the field order of Queued. The two leading flags
  // select the branch in dispatchQueued: both false is a touch, the first a key, the second a
  // scroll.
  queue_.push_back({false, false, phase, id, viewPoint, KeyCode::KEY_NONE, false, 0});
}

void EventDispatcher::queueKey(KeyCode key, bool pressed) {
  queue_.push_back({true, false, TouchPhase::Began, 0, Vec2(), key, pressed, 0});
}

void EventDispatcher::queueScroll(const Vec2& viewPoint, float notches) {
  queue_.push_back(
      {false, true, TouchPhase::Began, 0, viewPoint, KeyCode::KEY_NONE, false, notches});
}

// Offers the scroll to touch listeners from the top down until one onScroll returns true. The
// probe with id -1 only carries the position: it is not entered in touches_, so no claim or later
// move can arise from it.
void EventDispatcher::dispatchScroll(const Vec2& viewPoint, float notches) {
  if (!enabled_ || !(notches == notches) || notches == 0) return;  // NaN or nothing: no scroll
  Touch* probe = Touch::create(-1, viewPoint);
  if (probe == nullptr) return;
  probe->retain();
  ++dispatching_;
  std::vector<EventListener*> listeners =
      sortedListeners(static_cast<int>(EventListener::Type::TouchOneByOne));
  for (EventListener* listener : listeners) {
    if (!isActive(listener)) continue;
    auto* l = static_cast<EventListenerTouchOneByOne*>(listener);
    if (l->onScroll && l->onScroll(probe, notches)) break;
  }
  releaseAll(listeners);
  --dispatching_;
  compact();
  probe->release();
}

// A query in the same order as a real touch, but it calls only the takesTapAt callbacks, so
// nothing is claimed. The first listener to answer true settles it. The callbacks are still
// outside code, hence the same dispatching_ and retain protection as a delivery.
bool EventDispatcher::takesTapAt(const Vec2& viewPoint) {
  if (!enabled_) return false;
  Touch* probe = Touch::create(-1, viewPoint);
  if (probe == nullptr) return false;
  probe->retain();
  ++dispatching_;
  bool takes = false;
  std::vector<EventListener*> listeners =
      sortedListeners(static_cast<int>(EventListener::Type::TouchOneByOne));
  for (EventListener* listener : listeners) {
    if (!isActive(listener)) continue;
    auto* l = static_cast<EventListenerTouchOneByOne*>(listener);
    if (l->takesTapAt && l->takesTapAt(probe)) {
      takes = true;
      break;
    }
  }
  releaseAll(listeners);
  --dispatching_;
  compact();
  probe->release();
  return takes;
}

void EventDispatcher::dispatchQueued() {
  // Input queued by the callbacks themselves waits for the next frame.
  std::vector<Queued> queued;
  // Swapping leaves queue_ empty and the loop on a local vector, so a callback that queues input
  // cannot invalidate the iteration.
  queued.swap(queue_);
  for (const Queued& q : queued) {
    if (q.isKey) {
      dispatchKey(q.key, q.pressed);
    } else if (q.isScroll) {
      dispatchScroll(q.point, q.notches);
    } else {
      dispatchTouch(q.phase, q.id, q.point);
    }
  }
}

// Checked again before each call, since an earlier callback may have removed, paused or disabled
// the listener or taken its node out of the shown scenes after the snapshot was sorted.
bool EventDispatcher::isActive(const EventListener* listener) const {
  return listener->registered_ && listener->enabled_ && !listener->paused_ &&
         inShownScene(listener->node_);
}

// Each listener in the result carries an extra reference; the caller must pass the vector to
// releaseAll. Filtering by type is also what makes the callers' static_cast to the concrete
// listener class valid.
std::vector<EventListener*> EventDispatcher::sortedListeners(int type) {
  std::unordered_map<const Node*, int> order;
  int next = 0;
  if (runningRoot_ != nullptr) assignVisitOrder(runningRoot_, order, next);
  // Numbering continues from the running scene, so every node of the next scene ranks above it and
  // its listeners are asked first.
  if (nextRoot_ != nullptr) assignVisitOrder(nextRoot_, order, next);

  std::vector<std::pair<int, EventListener*>> candidates;
  for (EventListener* listener : listeners_) {
    if (static_cast<int>(listener->type_) != type) continue;
    if (!listener->registered_ || !listener->enabled_ || listener->paused_) continue;
    auto it = order.find(listener->node_);
    // A node in neither tree has no number, so its listener is left out.
    if (it == order.end()) continue;
    candidates.emplace_back(it->second, listener);
  }
  // Same node: listeners in the order they were added.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<EventListener*> result;
  result.reserve(candidates.size());
  for (auto& c : candidates) {
    c.second->retain();
    result.push_back(c.second);
  }
  return result;
}

void EventDispatcher::releaseAll(const std::vector<EventListener*>& listeners) {
  for (EventListener* listener : listeners) listener->release();
}

// Forgets the finger and its claimers without any callback. An unknown id does nothing.
void EventDispatcher::dropTouch(int id) {
  claims_.erase(id);
  auto it = touches_.find(id);
  if (it != touches_.end()) {
    Touch* touch = it->second;
    touches_.erase(it);
    touch->release();
  }
}

// A start builds the finger's claim list; later phases go only to that list. With A claiming
// without swallowing, B claiming and swallowing, and C below them, the list becomes A, B: C is
// never asked, and moves reach A, then B.
void EventDispatcher::dispatchTouch(TouchPhase phase, int id, const Vec2& viewPoint) {
  if (!enabled_) {
    // Nothing is delivered; a finger lifted meanwhile is simply forgotten.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) dropTouch(id);
    // Moves are dropped without updating the Touch, so the first move after enabling runs from the
    // last position delivered. A finger put down meanwhile has no entry, and its later events are
    // ignored.
    return;
  }
  ++dispatching_;
  if (phase == TouchPhase::Began) {
    dropTouch(id);  // a second "down" for the same finger starts it afresh
    Touch* touch = Touch::create(id, viewPoint);
    if (touch != nullptr) {
      touch->retain();
      touches_[id] = touch;
      std::vector<EventListener*> listeners =
          sortedListeners(static_cast<int>(EventListener::Type::TouchOneByOne));
      std::vector<EventListener*> claimers;
      for (EventListener* listener : listeners) {
        if (!isActive(listener)) continue;  // removed or paused by an earlier callback
        auto* l = static_cast<EventListenerTouchOneByOne*>(listener);
        Event event(Event::Type::Touch);
        event.setCurrentTarget(l->getNode());
        bool claimed = l->onTouchBegan ? l->onTouchBegan(touch, &event) : false;
        auto it = touches_.find(id);
        if (it == touches_.end() || it->second != touch) {
          claimers.clear();  // cancelled meanwhile (e.g. a scene fade began): nobody owns it
          break;
        }
        if (claimed) claimers.push_back(l);
        // A stopped event ends the search even when nobody claimed, whereas the swallow flag
        // counts only for a listener that claimed.
        if ((claimed && l->isSwallowTouches()) || event.isStopped()) break;
      }
      if (touches_.count(id) != 0 && touches_[id] == touch) {
        if (claimers.empty()) {
          dropTouch(id);  // nobody wants its moves and its end
        } else {
          // No reference is taken here. compact removes listeners from claims_ before releasing
          // them, which keeps these pointers valid.
          claims_[id] = claimers;
        }
      }
      releaseAll(listeners);
    }
  } else {
    auto it = touches_.find(id);
    // A finger whose start nobody claimed has no entry, so its moves and end stop here.
    if (it != touches_.end()) {
      Touch* touch = it->second;
      // dropTouch below gives up the map's reference, while the callbacks still need the object.
      touch->retain();
      touch->moveTo(viewPoint);
      // A copy, because dropTouch erases the entry and callbacks may change claims_ during the
      // loop.
      std::vector<EventListener*> claimers = claims_[id];
      for (EventListener* listener : claimers) listener->retain();
      // Forgotten before the callbacks, so a cancelAllTouches made from one of them does not also
      // cancel a finger that has just ended.
      if (phase != TouchPhase::Moved) dropTouch(id);
      for (EventListener* listener : claimers) {
        // A paused or disabled claimer misses this event, even if it is the end of the touch.
        if (!isActive(listener)) continue;
        auto* l = static_cast<EventListenerTouchOneByOne*>(listener);
        Event event(Event::Type::Touch);
        event.setCurrentTarget(l->getNode());
        if (phase == TouchPhase::Moved) {
          if (l->onTouchMoved) l->onTouchMoved(touch, &event);
        } else if (phase == TouchPhase::Ended) {
          if (l->onTouchEnded) l->onTouchEnded(touch, &event);
        } else {
          if (l->onTouchCancelled) l->onTouchCancelled(touch, &event);
        }
        if (event.isStopped()) break;
      }
      releaseAll(claimers);
      touch->release();
    }
  }
  --dispatching_;
  compact();
}

// Keys have no claims: every active keyboard listener is called in turn until one stops the event,
// and a release is sorted anew, independently of who saw the press.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
  if (!enabled_) return;
  ++dispatching_;
  std::vector<EventListener*> listeners =
      sortedListeners(static_cast<int>(EventListener::Type::Keyboard));
  for (EventListener* listener : listeners) {
    if (!isActive(listener)) continue;
    auto* l = static_cast<EventListenerKeyboard*>(listener);
    Event event(Event::Type::Keyboard);
    event.setCurrentTarget(l->getNode());
    if (pressed) {
      if (l->onKeyPressed) l->onKeyPressed(key, &event);
    } else {
      if (l->onKeyReleased) l->onKeyReleased(key, &event);
    }
    if (event.isStopped()) break;
  }
  releaseAll(listeners);
  --dispatching_;
  compact();
}

void EventDispatcher::cancelAllTouches() {
  std::map<int, Touch*> touches;
  std::map<int, std::vector<EventListener*>> claims;
  // Both maps are emptied before any callback runs. A start still being dispatched then no longer
  // finds its touch in touches_ and gives up its claimers.
  touches.swap(touches_);
  claims.swap(claims_);
  ++dispatching_;
  for (auto& entry : claims) {
    auto it = touches.find(entry.first);
    if (it == touches.end()) continue;
    for (EventListener* listener : entry.second) listener->retain();
    for (EventListener* listener : entry.second) {
      // Delivered even while the dispatcher is disabled: it ends what the listener started.
      if (!listener->registered_ || !listener->enabled_ || listener->paused_) continue;
      auto* l = static_cast<EventListenerTouchOneByOne*>(listener);
      Event event(Event::Type::Touch);
      event.setCurrentTarget(l->getNode());
      if (l->onTouchCancelled) l->onTouchCancelled(it->second, &event);
    }
    releaseAll(entry.second);
  }
  for (auto& entry : touches) entry.second->release();
  --dispatching_;
  compact();
}

// Drops the listeners marked as removed, keeping the others in the order they were added, which
// decides ties on one node. Within a nested dispatch it returns at once; the outermost one calls
// it again after lowering the counter to zero.
void EventDispatcher::compact() {
  if (dispatching_ > 0) return;
  std::vector<EventListener*> gone;
  auto keep = std::stable_partition(listeners_.begin(), listeners_.end(),
                                    [](const EventListener* l) { return l->registered_; });
  // Copied out before the erase, which would otherwise lose the only list of what to release.
  gone.assign(keep, listeners_.end());
  listeners_.erase(keep, listeners_.end());
  if (gone.empty()) return;
  // Must come before releaseAll: claims_ holds plain pointers, and the release may destroy the
  // listener.
  for (auto& entry : claims_) {
    auto& claimers = entry.second;
    claimers.erase(std::remove_if(claimers.begin(), claimers.end(),
                                  [&gone](EventListener* l) {
                                    return std::find(gone.begin(), gone.end(), l) != gone.end();
                                  }),
                   claimers.end());
  }
  releaseAll(gone);
}

// Resets to the initial state, including enabled_, and delivers no cancels. Called from a
// callback, it only marks the listeners; they leave the list when the running dispatch ends.
void EventDispatcher::removeAll() {
  for (EventListener* listener : listeners_) {
    listener->registered_ = false;
    listener->node_ = nullptr;
  }
  std::map<int, Touch*> touches;
  touches.swap(touches_);
  for (auto& entry : touches) entry.second->release();
  claims_.clear();
  queue_.clear();
  enabled_ = true;
  compact();
}

}  // namespace engine
