// Node: child ordering, transforms, enter/exit, and the node's actions, schedules and listeners,
// which all go when the node dies.
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action_manager.h"
#include "engine/core/log.h"
#include "engine/director/scheduler.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/scene/node_hooks.h"

namespace engine {
namespace {

// One counter for every node: arrival stamps stay comparable whichever parent a node joins.
uint64_t g_arrivalCounter = 0;

// Orders by z first and arrival stamp second: z 0 stamp 5 comes before z 0 stamp 9, and both
// before z 1 stamp 2. insertChild gives out a fresh stamp each time, so siblings don't tie.
bool drawsBefore(const Node* a, const Node* b) {
  if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
  return a->getArrivalOrder() < b->getArrivalOrder();
}

}  // namespace

Node* Node::create() { return createWithInit<Node>(); }

Node::Node() = default;

// The managers are looked up through the installed hooks, so a node that outlives them skips these
// removals. Children are detached here too, and each release gives back the reference addChild
// took.
Node::~Node() {
  if (ActionManager* am = getActionManager()) am->removeAllActionsFromTarget(this);
  if (Scheduler* s = getScheduler()) s->unscheduleAllForTarget(this);
  if (EventDispatcher* d = getEventDispatcher()) d->removeEventListenersForTarget(this);
  std::vector<Node*> children;
  children.swap(children_);
  for (Node* child : children) {
    if (child->running_) child->onExit();
    child->parent_ = nullptr;
    child->release();
  }
}

// Children -----------------------------------------------------------------------------------

void Node::insertChild(Node* child, int z) {
  // The newcomer has the largest stamp, so it goes after every child of equal or lower z.
  child->localZOrder_ = z;
  // A fresh stamp on reorder as well as on add: the child moves in front of siblings with the same
  // z.
  child->arrival_ = ++g_arrivalCounter;
  // The binary search needs children_ already in drawsBefore order. With z values 0, 0, 1, a
  // newcomer at z 0 goes in at index 2.
  auto pos = std::upper_bound(children_.begin(), children_.end(), child, drawsBefore);
  children_.insert(pos, child);
}

void Node::sortChildren() {
  if (!childrenDirty_) return;
  std::stable_sort(children_.begin(), children_.end(), drawsBefore);
  childrenDirty_ = false;
}

void Node::addChild(Node* child) {
  if (child != nullptr) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
  if (child != nullptr) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  if (child == nullptr) {
    logWarning("Node: addChild with a null child ignored");
    return;
  }
  // A child sits in one parent's list at a time, because each list holds one reference and
  // releases it once. To move a node, remove it from its old parent first.
  if (child->parent_ != nullptr || child == this) {
    logWarning("Node: addChild of a node that already has a parent ignored");
    return;
  }
  child->retain();
  child->parent_ = this;
  child->tag_ = tag;
  insertChild(child, localZOrder);
  // Under a parent that isn't running yet, the child enters later, from the parent's own onEnter.
  if (running_) child->onEnter();
}

void Node::removeChild(Node* child) {
  if (child == nullptr || child->parent_ != this) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // Erased before onExit runs, so a callback that removes the same child again finds nothing and
  // can't release it twice. The parent link is still set during onExit; the release comes last
  // because it may destroy the child.
  children_.erase(it);
  if (child->running_) child->onExit();
  child->parent_ = nullptr;
  child->release();
}

// The parent's release may destroy this node, so a caller that still needs it afterwards must
// retain it first, as ParticleEffect::update does.
void Node::removeFromParent() {
  if (parent_ != nullptr) parent_->removeChild(this);
}

void Node::removeAllChildren() {
  std::vector<Node*> children;
  // With the list emptied first, onExit callbacks can't disturb the loop, and a child they add
  // here lands in the new list and stays.
  children.swap(children_);
  for (Node* child : children) {
    if (child->running_) child->onExit();
    child->parent_ = nullptr;
    child->release();
  }
}

// The child keeps its reference and its running state: no onExit or onEnter is called for a change
// of order.
void Node::reorderChild(Node* child, int localZOrder) {
  if (child == nullptr || child->parent_ != this) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  insertChild(child, localZOrder);
}

// The reference is to the live list. Callers whose loop may add or remove children copy it, as
// onEnter and onExit do.
const std::vector<Node*>& Node::getChildren() {
  sortChildren();
  return children_;
}

// Looks at direct children only and gives the first match in list order when several share the
// tag.
Node* Node::getChildByTag(int tag) const {
  for (Node* child : children_) {
    if (child->tag_ == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : children_) {
    if (child->name_ == name) return child;
  }
  return nullptr;
}

void Node::setLocalZOrder(int z) {
  if (parent_ != nullptr) {
    // The parent has to reposition the child; writing localZOrder_ alone would leave its list out
    // of order.
    parent_->reorderChild(this, z);
  } else {
    localZOrder_ = z;
  }
}

// Geometry -----------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
  // translate(position) * rotate(clockwise) * scale * translate(-anchor in points)
  const float radians = rotation_ * 3.14159265358979323846f / 180.0f;
  // With y up, 90 degrees at scale 1 gives a = 0, b = -1, c = 1, d = 0, so (1, 0) turns to (0,
  // -1): clockwise.
  const float cs = std::cos(radians), sn = std::sin(radians);
  AffineTransform t;
  t.a = cs * scaleX_;
  t.b = -sn * scaleX_;
  t.c = sn * scaleY_;
  t.d = cs * scaleY_;
  const float ax = anchorPoint_.x * contentSize_.width;
  const float ay = anchorPoint_.y * contentSize_.height;
  // Puts the anchor point exactly at position_. Size 100 x 50, anchor (0.5, 0.5), scale 2 and
  // position (200, 100) give an origin of (200 - 100, 100 - 50) = (100, 50).
  t.tx = position_.x - (t.a * ax + t.c * ay);
  t.ty = position_.y - (t.b * ax + t.d * ay);
  return t;
}

// Computed afresh up the parent chain, each ancestor applied outside what is gathered so far.
// drawOffset_ is left out: visit adds it for drawing only, so touch conversion ignores it.
AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  for (const Node* p = parent_; p != nullptr; p = p->parent_) {
    t = p->getNodeToParentTransform().concat(t);
  }
  return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
  return getNodeToWorldTransform().inverse();
}

// In the parent's coordinates, from this node's content size alone; children reaching outside it
// don't count.
Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect(
      Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  NodeHooks* hooks = NodeHooks::current();
  Vec2 view = touch->getLocationInView();
  // Without hooks the view point is used unconverted.
  return convertToNodeSpace(hooks != nullptr ? hooks->convertToGL(view) : view);
}

// Enter / exit -------------------------------------------------------------------------------

void Node::onEnter() {
  // Set before the children enter: a child added by a callback meanwhile is entered by addChild,
  // and the running_ check below keeps it from entering twice.
  running_ = true;
  std::vector<Node*> children = getChildren();
  for (Node* child : children) {
    if (!child->running_) child->onEnter();
  }
}

void Node::onViewChanged() {
  // Copied: a screen laying itself out may add or remove children.
  std::vector<Node*> children = getChildren();
  for (Node* child : children) child->onViewChanged();
}

void Node::onExit() {
  // Cleared first, so a child added during the exit isn't entered. Actions and schedules are not
  // removed here; the destructor does that.
  running_ = false;
  std::vector<Node*> children = getChildren();
  for (Node* child : children) {
    if (child->running_) child->onExit();
  }
}

// Actions ------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (action == nullptr) return nullptr;
  if (ActionManager* am = getActionManager()) am->addAction(action, this);
  // Returned even when no action manager was there to take it.
  return action;
}

void Node::stopAllActions() {
  if (ActionManager* am = getActionManager()) am->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  if (action == nullptr) return;
  if (ActionManager* am = getActionManager()) am->removeAction(action);
}

size_t Node::getNumberOfRunningActions() const {
  ActionManager* am = getActionManager();
  return am != nullptr ? am->getNumberOfRunningActionsInTarget(this) : 0;
}

// Scheduling ---------------------------------------------------------------------------------

void Node::scheduleUpdate() {
  if (Scheduler* s = getScheduler()) s->scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
  if (Scheduler* s = getScheduler()) s->unscheduleUpdate(this);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay,
                        const std::string& key) {
  if (Scheduler* s = getScheduler()) s->scheduleOnce(callback, this, delay, key);
}

void Node::unschedule(const std::string& key) {
  if (Scheduler* s = getScheduler()) s->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
  Scheduler* s = getScheduler();
  return s != nullptr && s->isScheduled(key, this);
}

// Asked of the hooks on each call rather than stored, since they can be replaced or removed during
// a node's life. The callers here check for nullptr.
EventDispatcher* Node::getEventDispatcher() const {
  NodeHooks* hooks = NodeHooks::current();
  return hooks != nullptr ? hooks->eventDispatcher() : nullptr;
}

Scheduler* Node::getScheduler() const {
  NodeHooks* hooks = NodeHooks::current();
  return hooks != nullptr ? hooks->scheduler() : nullptr;
}

ActionManager* Node::getActionManager() const {
  NodeHooks* hooks = NodeHooks::current();
  return hooks != nullptr ? hooks->actionManager() : nullptr;
}

// Drawing ------------------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentToWorld) {
  // At scale 0 the node and everything under it cover no pixel.
  if (!visible_ || scaleX_ == 0.0f || scaleY_ == 0.0f) return;
  AffineTransform local = getNodeToParentTransform();
  // Added after rotation and scale, so it counts in the parent's units: an offset of 5 moves a
  // node of scale 2 by 5, not 10. The children move along.
  local.tx += drawOffset_.x;
  local.ty += drawOffset_.y;
  const AffineTransform toWorld = parentToWorld.concat(local);
  const std::vector<Node*>& children = getChildren();
  size_t i = 0;
  // Relies on the sorted list: with z values -2, -1, 0, 3 the first two are drawn beneath this
  // node, then the node itself, then 0 and 3 on top.
  for (; i < children.size() && children[i]->localZOrder_ < 0; ++i) {
    children[i]->visit(renderer, toWorld);
  }
  draw(renderer, toWorld);
  for (; i < children.size(); ++i) children[i]->visit(renderer, toWorld);
}

}  // namespace engine
