// ScrollView: a clipped, vertically scrolling viewport over an inner container. A drag moves the
// content with the finger; a release keeps the velocity and decelerates; past an end it bounces
// back. It opens at the top end of its content. Children are added to the inner container.
#pragma once

#include "engine/scene/node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Button;

class ScrollView : public Node {
 public:
  enum class Direction { Vertical };
  static ScrollView* create();
  const char* getClassName() const override { return "ScrollView"; }

  void setDirection(Direction d) { direction_ = d; }
  void setBounceEnabled(bool b) { bounceEnabled_ = b; }
  void setTouchEnabled(bool enabled);
  void setScrollBarEnabled(bool b) { scrollBarEnabled_ = b; }
  bool isScrollBarEnabled() const { return scrollBarEnabled_; }
  void setClippingEnabled(bool b) { clipping_ = b; }
  // The view's own size (its clipping rectangle is (0,0,size) in its own space).
  void setContentSize(const Size& s) override;
  // Size of the scrolled content; the view then shows the top end of it.
  void setInnerContainerSize(const Size& s);
  const Size& getInnerContainerSize() const;
  Node* getInnerContainer() const { return inner_; }
  // Adds to the inner container.
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;

  // Inner container position (its lower-left corner in the view's space; 0 at the bottom end,
  // view height - content height at the top end).
  Vec2 getInnerContainerPosition() const;
  void jumpToTop();
  void jumpToBottom();
  bool isScrolling() const;
  // True when the world point lies inside the view's clipping rectangle.
  bool isInsideView(const Vec2& worldPoint) const;

  void update(float dt) override;
  void visit(Renderer* renderer, const AffineTransform& parentToWorld) override;
  void onEnter() override;
  void onExit() override;

 protected:
  ScrollView() = default;
  bool init() override;

 private:
  friend class Button;
  // A button inside the view forwards its touch here; returns true once the drag is the view's.
  bool interceptTouch(int phase, const Vec2& worldPoint);

  Node* inner_ = nullptr;  // child
  EventListenerTouchOneByOne* listener_ = nullptr;
  Direction direction_ = Direction::Vertical;
  bool bounceEnabled_ = false;
  bool touchEnabled_ = false;
  bool scrollBarEnabled_ = true;
  bool clipping_ = false;
  bool dragging_ = false;
  Vec2 lastTouch_;
  float velocity_ = 0;
  double lastMoveTime_ = 0;
};

}  // namespace engine
