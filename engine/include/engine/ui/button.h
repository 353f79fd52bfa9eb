// Button: a widget with a normal and a pressed image (an empty name means none), sized to its
// image. A touch that begins and ends on it fires the click listener; the pressed image shows
// while the finger is on it. It claims (swallows) its touch. Inside a ScrollView a drag past a
// small threshold hands the touch to the scroll view and cancels the click.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/node.h"

namespace engine {

class Sprite;
class Touch;
class EventListenerTouchOneByOne;
class ScrollView;

class Button : public Node {
 public:
  // Touch enabled from the start; anchor (0.5, 0.5); content size from the normal image (the
  // pressed one when there is no normal image). The disabled image is accepted and not shown.
  static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                        const std::string& disabledImage = "");
  const char* getClassName() const override { return "Button"; }

  // A disabled button ignores new touches and drops the one it is tracking (no click).
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  // True while a touch that began on it is held on it (the pressed image shows).
  bool isHighlighted() const { return highlighted_; }
  // Called with the button after a touch that began and ended on it.
  void addClickEventListener(const std::function<void(Node*)>& listener) {
    clickListener_ = listener;
  }
  // Clicks the button as a finished tap on it would (a key standing for the tap): the click
  // listener runs when touch is enabled and the button is in a running screen.
  void click();

  // Tint and opacity apply to the button's images.
  void setColor(const Color3B& c) override;
  void setOpacity(uint8_t o) override;

  void onEnter() override;
  void onExit() override;

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Button() = default;
  bool initWithImages(const std::string& normalImage, const std::string& pressedImage);

 private:
  friend class ScrollView;
  // True when the button would accept a touch at this world point: touch enabled, it and all its
  // ancestors visible, the point on it and, inside a clipping scroll view, inside the view.
  bool hitTest(const Vec2& worldPoint) const;
  bool containsWorldPoint(const Vec2& worldPoint) const;
  ScrollView* enclosingScrollView() const;
  void setHighlighted(bool h);
  void cancelTouch();

  bool onBegan(Touch* touch);
  void onMoved(Touch* touch);
  void onEnded(Touch* touch);
  void onCancelled(Touch* touch);

  Sprite* normal_ = nullptr;   // child
  Sprite* pressed_ = nullptr;  // child, may be null
  EventListenerTouchOneByOne* listener_ = nullptr;
  std::function<void(Node*)> clickListener_;
  bool touchEnabled_ = true;
  bool highlighted_ = false;
  bool tracking_ = false;    // a touch began on the button and may still become a click
  bool handedOver_ = false;  // the enclosing scroll view has taken the touch
  int touchId_ = -1;
  Vec2 touchStart_;
};

}  // namespace engine
