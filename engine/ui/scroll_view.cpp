// ScrollView: vertical dragging with rubber-banding, gliding after release, spring-back past
// the ends, scissor clipping and an optional scroll bar.
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>

#include "engine/director/scheduler.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/input/touch.h"
#include "engine/render/renderer.h"
#include "engine/scene/node_hooks.h"

namespace engine {

namespace {

// Live scroll views, so a button can recognise one among its ancestors without RTTI.
std::unordered_set<const Node*>& liveViews() {
  static std::unordered_set<const Node*> views;
  return views;
}

// Glide: velocity decays as exp(-kFriction * t); below kStopSpeed it stops.
constexpr float kFriction = 3.0f;
constexpr float kStopSpeed = 5.0f;
constexpr float kMaxSpeed = 6000.0f;
// Spring-back past an end: critically damped with this angular frequency (settles in ~0.3 s).
constexpr float kSpringOmega = 18.0f;
// Release velocity is measured over the moves of this last stretch of time.
constexpr double kVelocityWindow = 0.1;
// A touch that lands while the list moves at least this fast stops it instead of tapping.
constexpr float kCatchSpeed = 50.0f;
// Rubber band: past an end the content follows the finger less and less (never more than this
// fraction of the view height).
constexpr float kRubberBand = 0.55f;

double now() {
  NodeHooks* hooks = NodeHooks::current();
  Scheduler* scheduler = hooks != nullptr ? hooks->scheduler() : nullptr;
  return scheduler != nullptr ? scheduler->getTime() : 0.0;
}

}  // namespace

ScrollView::ScrollView() { liveViews().insert(this); }

ScrollView::~ScrollView() { liveViews().erase(this); }

ScrollView* ScrollView::fromNode(Node* node) {
  if (node == nullptr || liveViews().count(node) == 0) return nullptr;
  return static_cast<ScrollView*>(node);
}

ScrollView* ScrollView::create() { return createWithInit<ScrollView>(); }

bool ScrollView::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0, 0));
  inner_ = Node::create();
  if (inner_ == nullptr) return false;
  inner_->setAnchorPoint(Vec2(0, 0));
  // The three-argument form: the shorter ones dispatch to our own addChild (the inner container).
  Node::addChild(inner_, 0, inner_->getTag());

  // Drags that start on empty parts of the list; buttons inside it swallow their own touches and
  // forward them through interceptTouch. Not swallowing, so the screen below still hears them.
  listener_ = EventListenerTouchOneByOne::create();
  if (listener_ == nullptr) return false;
  listener_->setSwallowTouches(false);
  listener_->onTouchBegan = [this](Touch* t, Event*) {
    const Vec2 p = t->getLocation();
    if (!touchEnabled_ || !ancestorsVisible() || !isInsideView(p)) return false;
    interceptTouch(TouchPhase::Began, t->getId(), p);
    return true;
  };
  listener_->onTouchMoved = [this](Touch* t, Event*) {
    interceptTouch(TouchPhase::Moved, t->getId(), t->getLocation());
  };
  listener_->onTouchEnded = [this](Touch* t, Event*) {
    interceptTouch(TouchPhase::Ended, t->getId(), t->getLocation());
  };
  listener_->onTouchCancelled = [this](Touch* t, Event*) {
    interceptTouch(TouchPhase::Cancelled, t->getId(), t->getLocation());
  };
  listener_->onScroll = [this](Touch* t, float notches) {
    const Vec2 p = t->getLocation();
    if (!touchEnabled_ || !ancestorsVisible() || !isInsideView(p)) return false;
    scrollByNotches(notches);
    return true;
  };
  if (EventDispatcher* dispatcher = getEventDispatcher()) {
    dispatcher->addEventListenerWithSceneGraphPriority(listener_, this);
  }
  scheduleUpdate();
  return true;
}

void ScrollView::onEnter() { Node::onEnter(); }

void ScrollView::onExit() {
  stopTracking();
  Node::onExit();
}

void ScrollView::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
  if (!enabled) stopTracking();
}

void ScrollView::setContentSize(const Size& s) {
  Node::setContentSize(s);
  jumpToTop();
}

void ScrollView::setInnerContainerSize(const Size& s) {
  inner_->setContentSize(s);
  jumpToTop();
}

const Size& ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

void ScrollView::addChild(Node* child) { inner_->addChild(child); }
void ScrollView::addChild(Node* child, int localZOrder) { inner_->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
  inner_->addChild(child, localZOrder, tag);
}

Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

float ScrollView::getTopEndY() const {
  return getContentSize().height - inner_->getContentSize().height;
}

float ScrollView::getBottomEndY() const { return std::max(getTopEndY(), 0.0f); }

void ScrollView::setInnerY(float y) { inner_->setPosition(Vec2(0, y)); }

void ScrollView::jumpToTop() {
  velocity_ = 0;
  setInnerY(getTopEndY());
  rawY_ = getTopEndY();
}

void ScrollView::jumpToBottom() {
  velocity_ = 0;
  setInnerY(getBottomEndY());
  rawY_ = getBottomEndY();
}

bool ScrollView::isScrolling() const {
  const float y = inner_->getPositionY();
  return dragging_ || velocity_ != 0 || y < getTopEndY() || y > getBottomEndY();
}

bool ScrollView::isInsideView(const Vec2& worldPoint) const {
  const Size& size = getContentSize();
  return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool ScrollView::ancestorsVisible() const {
  for (const Node* n = this; n != nullptr; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  return true;
}

float ScrollView::fingerY(const Vec2& worldPoint) const { return convertToNodeSpace(worldPoint).y; }

float ScrollView::shownFromRaw(float raw) const {
  const float lo = getTopEndY(), hi = getBottomEndY();
  if (raw >= lo && raw <= hi) return raw;
  if (!bounceEnabled_) return std::min(std::max(raw, lo), hi);
  const float h = std::max(getContentSize().height, 1.0f);
  const float over = raw < lo ? lo - raw : raw - hi;
  const float band = h * (1.0f - 1.0f / (over * kRubberBand / h + 1.0f));
  return raw < lo ? lo - band : hi + band;
}

float ScrollView::rawFromShown(float shown) const {
  const float lo = getTopEndY(), hi = getBottomEndY();
  if (shown >= lo && shown <= hi) return shown;
  if (!bounceEnabled_) return std::min(std::max(shown, lo), hi);
  const float h = std::max(getContentSize().height, 1.0f);
  const float band = std::min(shown < lo ? lo - shown : shown - hi, h * 0.999f);
  const float over = (h / kRubberBand) * (band / (h - band));
  return shown < lo ? lo - over : hi + over;
}

void ScrollView::addSample(float y) {
  samples_[sampleNext_] = Sample{now(), y};
  sampleNext_ = (sampleNext_ + 1) % kSamples;
  sampleCount_ = std::min(sampleCount_ + 1, kSamples);
}

float ScrollView::releaseVelocity() const {
  if (sampleCount_ < 2) return 0;
  const Sample& newest = samples_[(sampleNext_ + kSamples - 1) % kSamples];
  if (now() - newest.time > kVelocityWindow) return 0;  // the finger rested before lifting
  const Sample* oldest = &newest;
  for (int i = 2; i <= sampleCount_; ++i) {
    const Sample& s = samples_[(sampleNext_ + kSamples - i) % kSamples];
    if (newest.time - s.time > kVelocityWindow) break;
    oldest = &s;
  }
  const double span = newest.time - oldest->time;
  if (span <= 1e-6) return 0;
  const float v = static_cast<float>((newest.y - oldest->y) / span);
  return std::min(std::max(v, -kMaxSpeed), kMaxSpeed);
}

void ScrollView::stopTracking() {
  trackedTouch_ = -1;
  dragging_ = false;
}

bool ScrollView::interceptTouch(TouchPhase phase, int touchId, const Vec2& worldPoint) {
  switch (phase) {
    case TouchPhase::Began: {
      // The newest finger takes the list over; an older one's moves are ignored from now on.
      if (!touchEnabled_) return false;
      const float y = inner_->getPositionY();
      const bool moving = std::fabs(velocity_) >= kCatchSpeed || y < getTopEndY() - 1.0f ||
                          y > getBottomEndY() + 1.0f;
      trackedTouch_ = touchId;
      touchStart_ = worldPoint;
      lastFingerY_ = fingerY(worldPoint);
      rawY_ = rawFromShown(y);
      velocity_ = 0;
      sampleCount_ = 0;
      addSample(lastFingerY_);
      // A finger on a moving list holds it: the drag is the view's from the start.
      dragging_ = moving;
      return moving;
    }
    case TouchPhase::Moved: {
      if (touchId != trackedTouch_ || !touchEnabled_) return false;
      if (!dragging_) {
        if (worldPoint.distance(touchStart_) <= kDragThreshold) return false;
        // From here on the content keeps the offset the finger has from where it came down.
        dragging_ = true;
      }
      const float y = fingerY(worldPoint);
      rawY_ += y - lastFingerY_;
      lastFingerY_ = y;
      if (!bounceEnabled_) rawY_ = std::min(std::max(rawY_, getTopEndY()), getBottomEndY());
      setInnerY(shownFromRaw(rawY_));
      addSample(y);
      return true;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      if (touchId != trackedTouch_) return false;
      const bool wasDragging = dragging_;
      if (wasDragging && phase == TouchPhase::Ended) {
        velocity_ = releaseVelocity();
        const float y = inner_->getPositionY();
        // Past an end a fling further out is not kept: the content only springs back.
        if ((y < getTopEndY() && velocity_ < 0) || (y > getBottomEndY() && velocity_ > 0))
          velocity_ = 0;
      }
      stopTracking();
      return wasDragging;
    }
  }
  return false;
}

void ScrollView::scrollByNotches(float notches) {
  if (trackedTouch_ != -1 || !touchEnabled_) return;
  velocity_ = 0;  // a wheel turned during a glide takes over from it
  // The content moves up (towards its bottom end) as the wheel turns towards the player.
  float raw = rawFromShown(inner_->getPositionY()) + notches * wheelStep_;
  if (!bounceEnabled_) raw = std::min(std::max(raw, getTopEndY()), getBottomEndY());
  setInnerY(shownFromRaw(raw));
}

void ScrollView::update(float dt) {
  if (trackedTouch_ != -1 || dt <= 0) return;  // a finger holds the content
  const float lo = getTopEndY(), hi = getBottomEndY();
  float y = inner_->getPositionY();
  if (y < lo || y > hi) {
    const float end = y < lo ? lo : hi;
    if (!bounceEnabled_) {
      velocity_ = 0;
      setInnerY(end);
      return;
    }
    // Exact step of a critically damped spring towards the end.
    const float x0 = y - end, v0 = velocity_;
    const float e = std::exp(-kSpringOmega * dt);
    const float b = v0 + kSpringOmega * x0;
    float x = (x0 + b * dt) * e;
    float v = (v0 - kSpringOmega * b * dt) * e;
    if (std::fabs(x) < 0.5f && std::fabs(v) < 20.0f) {
      x = 0;
      v = 0;
    }
    velocity_ = v;
    setInnerY(end + x);
    return;
  }
  if (velocity_ == 0) return;
  y += velocity_ * dt;
  velocity_ *= std::exp(-kFriction * dt);
  if (std::fabs(velocity_) < kStopSpeed) velocity_ = 0;
  if (!bounceEnabled_ && (y < lo || y > hi)) {
    y = std::min(std::max(y, lo), hi);
    velocity_ = 0;
  }
  setInnerY(y);
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentToWorld) {
  if (!isVisible()) return;
  const AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
  const Size& size = getContentSize();
  const Rect viewRect = toWorld.applyToRect(Rect(0, 0, size.width, size.height));
  if (clipping_) renderer->pushScissor(viewRect);
  Node::visit(renderer, parentToWorld);
  const float innerH = inner_->getContentSize().height;
  if (scrollBarEnabled_ && innerH > size.height && size.height > 0) {
    const float barW = 4.0f, margin = 2.0f;
    const float barH = std::max(size.height * size.height / innerH, 12.0f);
    const float range = getBottomEndY() - getTopEndY();
    float f = range > 0 ? (inner_->getPositionY() - getTopEndY()) / range : 0;
    f = std::min(std::max(f, 0.0f), 1.0f);
    const float barY = (size.height - barH) * (1.0f - f);
    renderer->drawRect(toWorld.applyToRect(Rect(size.width - barW - margin, barY, barW, barH)),
                       Color4B(0, 0, 0, 110));
  }
  if (clipping_) renderer->popScissor();
}

}  // namespace engine
