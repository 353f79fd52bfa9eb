// Button: image children, its own swallowing touch listener, click on release inside, and the
// hand-over of a drag to an enclosing ScrollView.
#include "engine/ui/button.h"

#include <new>

#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/input/touch.h"
#include "engine/scene/sprite.h"
#include "engine/ui/scroll_view.h"

namespace engine {

Button* Button::create(const std::string& normalImage, const std::string& pressedImage,
                       const std::string& /*disabledImage*/) {
  return createWithInit<Button>(
      initWith([&](Button* button) { return button->initWithImages(normalImage, pressedImage); }));
}

bool Button::initWithImages(const std::string& normalImage, const std::string& pressedImage) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));

  if (!normalImage.empty()) normal_ = Sprite::create(normalImage);
  if (!pressedImage.empty()) pressed_ = Sprite::create(pressedImage);
  Size size;
  if (normal_ != nullptr) size = normal_->getContentSize();
  if (size.width <= 0 && size.height <= 0 && pressed_ != nullptr) size = pressed_->getContentSize();
  setContentSize(size);

  // Images are centred on the button, so a pressed image of another size stays centred too.
  const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
  if (normal_ != nullptr) {
    normal_->setAnchorPoint(Vec2(0.5f, 0.5f));
    normal_->setPosition(centre);
    Node::addChild(normal_, -1);
  }
  if (pressed_ != nullptr) {
    pressed_->setAnchorPoint(Vec2(0.5f, 0.5f));
    pressed_->setPosition(centre);
    pressed_->setVisible(false);
    Node::addChild(pressed_, -1);
  }

  // Registered now, so a button made before its scene runs is live as soon as the scene is; the
  // dispatcher asks it only while it is in a running scene and drops it when the button dies.
  listener_ = EventListenerTouchOneByOne::create();
  if (listener_ == nullptr) return false;
  listener_->setSwallowTouches(true);
  listener_->onTouchBegan = [this](Touch* t, Event*) { return onBegan(t); };
  listener_->onTouchMoved = [this](Touch* t, Event*) { onMoved(t); };
  listener_->onTouchEnded = [this](Touch* t, Event*) { onEnded(t); };
  listener_->onTouchCancelled = [this](Touch* t, Event*) { onCancelled(t); };
  listener_->takesTapAt = [this](Touch* t) { return hitTest(t->getLocation()); };
  if (EventDispatcher* dispatcher = getEventDispatcher()) {
    dispatcher->addEventListenerWithSceneGraphPriority(listener_, this);
  }
  return true;
}

void Button::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
  if (!enabled) cancelTouch();
}

void Button::setColor(const Color3B& c) {
  Node::setColor(c);
  if (normal_ != nullptr) normal_->setColor(c);
  if (pressed_ != nullptr) pressed_->setColor(c);
}

void Button::setOpacity(uint8_t o) {
  Node::setOpacity(o);
  if (normal_ != nullptr) normal_->setOpacity(o);
  if (pressed_ != nullptr) pressed_->setOpacity(o);
}

void Button::onEnter() { Node::onEnter(); }

void Button::onExit() {
  cancelTouch();
  Node::onExit();
}

ScrollView* Button::enclosingScrollView() const {
  for (Node* n = getParent(); n != nullptr; n = n->getParent()) {
    if (ScrollView* view = ScrollView::fromNode(n)) return view;
  }
  return nullptr;
}

bool Button::containsWorldPoint(const Vec2& worldPoint) const {
  const Size& size = getContentSize();
  if (size.width <= 0 || size.height <= 0) return false;  // no image, nothing to tap
  return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool Button::hitTest(const Vec2& worldPoint) const {
  if (!touchEnabled_) return false;
  for (const Node* n = this; n != nullptr; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  if (!containsWorldPoint(worldPoint)) return false;
  // Content scrolled out of a clipping view is not drawn, so it cannot be tapped either.
  for (Node* n = getParent(); n != nullptr; n = n->getParent()) {
    ScrollView* view = ScrollView::fromNode(n);
    if (view != nullptr && view->isClippingEnabled() && !view->isInsideView(worldPoint))
      return false;
  }
  return true;
}

void Button::setHighlighted(bool h) {
  highlighted_ = h;
  if (pressed_ != nullptr) {
    pressed_->setVisible(h);
    if (normal_ != nullptr) normal_->setVisible(!h);
  }
}

void Button::cancelTouch() {
  tracking_ = false;
  setHighlighted(false);
}

bool Button::onBegan(Touch* touch) {
  const Vec2 p = touch->getLocation();
  if (!hitTest(p)) return false;
  // The newest finger wins; an older one (perhaps lost while input was paused) is forgotten.
  touchId_ = touch->getId();
  tracking_ = true;
  handedOver_ = false;
  touchStart_ = p;
  // A finger that lands on a gliding list stops the list; that touch is the list's, not a tap.
  ScrollView* view = enclosingScrollView();
  if (view != nullptr && view->interceptTouch(TouchPhase::Began, touchId_, p)) {
    tracking_ = false;
    handedOver_ = true;
    return true;
  }
  setHighlighted(true);
  return true;
}

void Button::onMoved(Touch* touch) {
  if (touch->getId() != touchId_) return;
  const Vec2 p = touch->getLocation();
  if (ScrollView* view = enclosingScrollView()) {
    if (view->interceptTouch(TouchPhase::Moved, touchId_, p)) {
      // The list is being dragged: this touch is no longer a tap on the button.
      if (!handedOver_) {
        handedOver_ = true;
        cancelTouch();
      }
      return;
    }
  }
  if (tracking_) setHighlighted(touchEnabled_ && containsWorldPoint(p));
}

void Button::onEnded(Touch* touch) {
  if (touch->getId() != touchId_) return;
  touchId_ = -1;
  const Vec2 p = touch->getLocation();
  if (ScrollView* view = enclosingScrollView())
    view->interceptTouch(TouchPhase::Ended, touch->getId(), p);
  const bool click = tracking_ && !handedOver_ && hitTest(p);
  handedOver_ = false;
  cancelTouch();
  if (click && clickListener_) {
    // The listener may replace the scene or remove the button; keep it alive until it returns.
    retain();
    std::function<void(Node*)> listener = clickListener_;
    listener(this);
    release();
  }
}

void Button::click() {
  if (!touchEnabled_ || !isRunning() || !clickListener_) return;
  // The listener may replace the scene or remove the button; keep it alive until it returns.
  retain();
  std::function<void(Node*)> listener = clickListener_;
  listener(this);
  release();
}

void Button::onCancelled(Touch* touch) {
  if (touch->getId() != touchId_) return;
  touchId_ = -1;
  if (ScrollView* view = enclosingScrollView()) {
    view->interceptTouch(TouchPhase::Cancelled, touch->getId(), touch->getLocation());
  }
  handedOver_ = false;
  cancelTouch();
}

}  // namespace engine
