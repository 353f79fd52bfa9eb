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
class EventListenerTouchOneByOne;

class Button : public Node {
 public:
  static Button* create(const std::string& normalImage, const std::string& pressedImage = "",
                        const std::string& disabledImage = "");
  const char* getClassName() const override { return "Button"; }

  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  bool isHighlighted() const { return highlighted_; }
  // Called with the button after a touch that began and ended on it.
  void addClickEventListener(const std::function<void(Node*)>& listener) { clickListener_ = listener; }

  void onEnter() override;
  void onExit() override;

 protected:
  Button() = default;
  bool initWithImages(const std::string& normalImage, const std::string& pressedImage);

 private:
  friend class ScrollView;
  bool hitTest(const Vec2& worldPoint) const;
  void setHighlighted(bool h);
  void cancelTouch();

  Sprite* normal_ = nullptr;   // child
  Sprite* pressed_ = nullptr;  // child, may be null
  EventListenerTouchOneByOne* listener_ = nullptr;
  std::function<void(Node*)> clickListener_;
  bool touchEnabled_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  Vec2 touchStart_;
};

}  // namespace engine
