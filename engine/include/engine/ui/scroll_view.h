// ScrollView: a clipped, vertically scrolling viewport over an inner container. A drag moves the
// content with the finger; a release keeps the velocity and decelerates; past an end it bounces
// back. It opens at the top end of its content. Children are added to the inner container.
#pragma once

#include "engine/scene/node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Button;
enum class TouchPhase;

class ScrollView : public Node {
 public:
  enum class Direction { Vertical };
  // Anchor (0,0), touch enabled, clipping enabled, bounce off, scroll bar on.
  static ScrollView* create();
  const char* getClassName() const override { return "ScrollView"; }

  // The scrolling direction (only Vertical exists; the default).
  void setDirection(Direction d) { direction_ = d; }
  Direction getDirection() const { return direction_; }
  // With bounce a drag may pull the content past an end (with resistance) and it springs back
  // after the release; without, the content stops at the ends.
  void setBounceEnabled(bool b) { bounceEnabled_ = b; }
  bool isBounceEnabled() const { return bounceEnabled_; }
  // A disabled view neither scrolls nor takes drags from the buttons inside it.
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  // A thin bar along the right edge while the content is taller than the view.
  void setScrollBarEnabled(bool b) { scrollBarEnabled_ = b; }
  bool isScrollBarEnabled() const { return scrollBarEnabled_; }
  // Clips drawing to the view's rectangle; buttons outside it then cannot be tapped.
  void setClippingEnabled(bool b) { clipping_ = b; }
  bool isClippingEnabled() const { return clipping_; }
  // The view's own size (its clipping rectangle is (0,0,size) in its own space); shows the top end.
  void setContentSize(const Size& s) override;
  // Size of the scrolled content; the view then shows the top end of it.
  void setInnerContainerSize(const Size& s);
  const Size& getInnerContainerSize() const;
  // The node that holds the content and moves (owned by the view).
  Node* getInnerContainer() const { return inner_; }
  // Adds to the inner container.
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;

  // Inner container position (its lower-left corner in the view's space; 0 at the bottom end,
  // view height - content height at the top end).
  Vec2 getInnerContainerPosition() const;
  // Lowest and highest inner container y (top end and bottom end); equal when the content is
  // no taller than the view.
  float getTopEndY() const;
  float getBottomEndY() const;
  // Shows the top or bottom end at once, stopping any glide.
  void jumpToTop();
  void jumpToBottom();
  // True while a finger drags the content, it glides, or it is springing back from past an end.
  bool isScrolling() const;
  // True when the world point lies inside the view's clipping rectangle.
  bool isInsideView(const Vec2& worldPoint) const;

  // How far one notch of a scroll wheel moves the content (design units; default 100). A
  // touchpad's fractions of a notch move it by that fraction, without steps; past an end the
  // content gives as under a drag and springs back (with bounce), or stops there.
  void setWheelStep(float units) { wheelStep_ = units; }
  float getWheelStep() const { return wheelStep_; }
  // Scrolls by notches of the wheel, positive towards the bottom end, as a wheel over the view
  // does; nothing while a finger holds the content.
  void scrollByNotches(float notches);

  // Design units a finger must travel before a touch becomes a drag of the view.
  static constexpr float kDragThreshold = 10.0f;

  void update(float dt) override;
  void visit(Renderer* renderer, const AffineTransform& parentToWorld) override;
  void onEnter() override;
  void onExit() override;

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  ScrollView();
  ~ScrollView() override;
  bool init() override;

 private:
  friend class Button;
  // The scroll view a node is, or nullptr (no RTTI needed).
  static ScrollView* fromNode(Node* node);
  // A button inside the view forwards its touch here; returns true once the drag is the view's.
  bool interceptTouch(TouchPhase phase, int touchId, const Vec2& worldPoint);
  bool ancestorsVisible() const;
  float fingerY(const Vec2& worldPoint) const;
  // Drag position (finger-following) <-> shown position, with rubber-band past the ends.
  float shownFromRaw(float raw) const;
  float rawFromShown(float shown) const;
  void setInnerY(float y);
  void addSample(float y);
  float releaseVelocity() const;
  void stopTracking();

  Node* inner_ = nullptr;  // child
  EventListenerTouchOneByOne* listener_ = nullptr;
  Direction direction_ = Direction::Vertical;
  bool bounceEnabled_ = false;
  bool touchEnabled_ = true;
  bool scrollBarEnabled_ = true;
  bool clipping_ = true;
  bool dragging_ = false;  // the tracked touch has moved past the threshold
  int trackedTouch_ = -1;  // id of the finger on the view, -1 when none
  Vec2 touchStart_;        // world point where the tracked touch began
  float lastFingerY_ = 0;  // view space
  float rawY_ = 0;         // inner y the finger asks for, before rubber-banding
  float velocity_ = 0;     // inner y units per second while gliding
  float wheelStep_ = 100;
  struct Sample {
    double time;
    float y;
  };
  static constexpr int kSamples = 8;
  Sample samples_[kSamples] = {};
  int sampleCount_ = 0;
  int sampleNext_ = 0;
};

}  // namespace engine
