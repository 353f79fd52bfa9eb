// Node: the scene-graph element. Children ordered by z, then by arrival (a re-order counts as a
// new arrival); transform from position, anchor, scale and rotation; actions and scheduled
// callbacks tied to the node's life.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

class Action;
class Renderer;
class EventDispatcher;
class Scheduler;
class ActionManager;
class Inspector;
class Touch;

class Node : public Ref {
 public:
  // An empty node at the origin, anchor (0, 0), scale 1, visible, white, opaque. Autoreleased.
  static Node* create();
  // The set-up createWithInit runs after the constructor; false makes creation fail. Subclasses
  // call their base's first.
  virtual bool init() { return true; }

  // Children -------------------------------------------------------------------------------
  // Adds a retained child with a z order (and tag); it arrives after every existing child.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  // Removes and releases a child (its actions and callbacks stop when it dies).
  virtual void removeChild(Node* child);
  // Removes this node from its parent (nothing without one).
  void removeFromParent();
  // Removes and releases every child.
  void removeAllChildren();
  // Gives the child a new z order; it counts as a new arrival among equal z.
  void reorderChild(Node* child, int localZOrder);
  // Children in drawing order (z ascending, then arrival).
  const std::vector<Node*>& getChildren();
  size_t getChildrenCount() const { return children_.size(); }
  // The node this one is a child of (not retained by the child); nullptr when none.
  Node* getParent() const { return parent_; }
  // The first child with that tag or name, in the order children were added; nullptr if none.
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;

  // Properties -----------------------------------------------------------------------------
  // Drawing order among siblings: lower first (default 0).
  int getLocalZOrder() const { return localZOrder_; }
  // Re-orders within the parent like reorderChild.
  void setLocalZOrder(int z);
  // A number the game gives the node to find it again (default -1).
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // A name the game gives the node to find it again (default "").
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }

  // Where the anchor sits in the parent's space (design units).
  virtual void setPosition(const Vec2& p) { position_ = p; }
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  // Anchor in units of the content size: (0,0) lower left, (0.5,0.5) centre.
  virtual void setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }
  const Vec2& getAnchorPoint() const { return anchorPoint_; }
  // Scale around the anchor (1 = natural size; 0 hides the subtree), on both axes or each.
  void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  // One axis's scale.
  void setScaleX(float s) { scaleX_ = s; }
  void setScaleY(float s) { scaleY_ = s; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise.
  void setRotation(float degrees) { rotation_ = degrees; }
  float getRotation() const { return rotation_; }
  // An invisible node and its subtree are not drawn (buttons and scroll views in it ignore
  // touches).
  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  // Tint multiplied into what the node draws (white: none); does not cascade to children.
  virtual void setColor(const Color3B& c) { color_ = c; }
  const Color3B& getColor() const { return color_; }
  // 0 transparent .. 255 opaque; does not cascade to children.
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  // The node's own size in its space, before scale (an image's size for sprites).
  virtual void setContentSize(const Size& s) { contentSize_ = s; }
  const Size& getContentSize() const { return contentSize_; }

  // Moves what the node and its subtree draw by an offset in the parent's space, without moving
  // the node: its position, box and touches ignore it (a shake, a nudge). Default (0, 0).
  void setDrawOffset(const Vec2& offset) { drawOffset_ = offset; }
  const Vec2& getDrawOffset() const { return drawOffset_; }

  // Geometry -------------------------------------------------------------------------------
  // Node space -> parent space.
  AffineTransform getNodeToParentTransform() const;
  // Node space -> world space (the scene's, design units), and back.
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const;
  // The axis-aligned rectangle the node covers in its parent's space, from its content size,
  // anchor, position, scale and rotation.
  Rect getBoundingBox() const;
  // A world point in this node's space, and a point of this node's space in the world.
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // A touch's location (view pixels, top left) through GL coordinates into this node's space.
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;

  // Life in the running scene ----------------------------------------------------------------
  // The node (and then each child) joins the running scene; overrides call the base first.
  virtual void onEnter();
  // The node (and then each child) leaves the running scene.
  virtual void onExit();
  // True between onEnter and onExit.
  bool isRunning() const { return running_; }
  // The view's visible size, layout or margins changed since the last frame (a resized window,
  // a turned phone): the director tells the scenes it holds before it dispatches the frame's
  // input. The default tells each child; a screen lays itself out again.
  virtual void onViewChanged();

  // Actions (stepped by the director's action manager; removed when the node dies) ----------
  // Starts action on this node (the action manager retains it until done); returns it, or
  // nullptr for a null action.
  Action* runAction(Action* action);
  // Stops every action of this node, leaving the node as it is.
  void stopAllActions();
  // Stops that action.
  void stopAction(Action* action);
  // Actions of this node not yet done.
  size_t getNumberOfRunningActions() const;

  // Scheduling (removed when the node dies) ------------------------------------------------
  // Calls update(dt) every frame.
  void scheduleUpdate();
  // Stops those calls.
  void unscheduleUpdate();
  // The per-frame callback: dt seconds since the last frame. Does nothing by default.
  virtual void update(float /*dt*/) {}
  // Runs callback once, delay seconds from now. At most one pending run per key: scheduling a
  // key again while it is pending keeps the first due time.
  void scheduleOnce(const std::function<void(float)>& callback, float delay,
                    const std::string& key);
  // Drops the pending run of key (nothing when none).
  void unschedule(const std::string& key);
  // True while the run of key waits.
  bool isScheduled(const std::string& key) const;

  // The director's dispatcher, scheduler and action manager, through the hooks it installs;
  // nullptr before a director exists.
  EventDispatcher* getEventDispatcher() const;
  Scheduler* getScheduler() const;
  ActionManager* getActionManager() const;

  // Drawing --------------------------------------------------------------------------------
  // Visits children with z < 0, draws itself, then children with z >= 0. Invisible nodes, nodes
  // at scale 0 and their subtrees are skipped.
  virtual void visit(Renderer* renderer, const AffineTransform& parentToWorld);
  // Draws this node only, with its node-to-world transform.
  virtual void draw(Renderer* /*renderer*/, const AffineTransform& /*nodeToWorld*/) {}

  // Monotonic arrival stamp among siblings (used for ordering and event priority).
  uint64_t getArrivalOrder() const { return arrival_; }

  // Screens describe their named members and nodes for inspection by hosts (see inspector.h).
  // The class's name as the dump shows it.
  virtual const char* getClassName() const { return "Node"; }
  // Hands the inspector every named member and node (nothing by default).
  virtual void inspect(Inspector& /*inspector*/) const {}

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Node();
  ~Node() override;

 private:
  void sortChildren();
  void insertChild(Node* child, int z);

  Node* parent_ = nullptr;
  // Retained by hand, not RefPtr: a child leaves the list, then gets onExit and loses its parent,
  // and only then is released.
  std::vector<Node*> children_;
  bool childrenDirty_ = false;
  int localZOrder_ = 0;
  uint64_t arrival_ = 0;
  int tag_ = -1;
  std::string name_;
  Vec2 position_;
  Vec2 drawOffset_;
  Vec2 anchorPoint_;
  float scaleX_ = 1.0f, scaleY_ = 1.0f;
  float rotation_ = 0.0f;
  bool visible_ = true;
  Color3B color_;
  uint8_t opacity_ = 255;
  Size contentSize_;
  bool running_ = false;
};

}  // namespace engine
