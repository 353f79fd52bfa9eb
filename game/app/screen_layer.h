// Screen_Layer: the small base of the title, category and play screens: the visible size and the
// scale under the fixed-height design resolution, design points, the last touch point, and the
// wiring of the layer's own touch and key hooks to the engine's listeners.
#pragma once

#include "engine/core/geometry.h"
#include "engine/input/key_code.h"
#include "engine/scene/layer.h"

namespace engine {
class EventListener;
class Touch;
}  // namespace engine

// The design resolution every screen is laid out for (portrait).
constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1024;

class Screen_Layer : public engine::Layer {
 public:
  // Last touch position, in the layer's coordinates.
  engine::Vec2 Touch_Location;
  // The visible size (design units) when the screen was set up.
  engine::Size Visible_Size;
  float Scale_X = 1.0f;  // Visible_Size width / 768
  float Scale_Y = 1.0f;  // Visible_Size height / 1024

  // Whether the screen of the running scene takes letter keys as letters now.
  static bool runningScreenTakesLetters();

 protected:
  Screen_Layer();
  ~Screen_Layer() override;

  // Keyboard play (switched on by the host): a key pressed, without auto-repeat. Each screen
  // turns the keys it knows into the tap they stand for; others do nothing.
  virtual void onPlayKey(engine::KeyCode /*key*/) {}
  // When a play key can act: now (onPlayKey), later (it stands for a tap on a button that is
  // still appearing: it is held and asked again each frame), or never (dropped).
  enum class KeyTiming { Now, Later, Never };
  // By default a key acts while the screen takes taps and is dropped while it does not (a
  // pop-up opening or closing), as a tap then would be.
  virtual KeyTiming keyTiming(engine::KeyCode /*key*/) const {
    return takesTaps() ? KeyTiming::Now : KeyTiming::Never;
  }
  // Whether the screen's touch listener is asked now (not paused).
  bool takesTaps() const;
  // Whether letter keys are letters on this screen now (a play screen in play input).
  virtual bool takesLetters() const { return false; }
  // The point a key-standing-for-a-tap touches: the centre of the part of the node's box that
  // is on screen (in the layer's coordinates), shown or not, as taps go by the box alone. False,
  // with nothing set, when no part is on screen or the node has no extent.
  bool keyTouchPoint(const engine::Node* node, engine::Vec2* point) const;

  // Takes the director's visible size and the two scale factors from it.
  void readVisibleSize();
  // A design position (X, Y) in the layer: (visible width / 768 * X, visible height / 1024 * Y),
  // the visible origin not added.
  engine::Vec2 designPoint(float x, float y) const;
  // Stores the touch, in the layer's coordinates, in Touch_Location.
  void trackTouch(engine::Touch* touch);
  // A keyboard listener with the layer's scene-graph priority that calls onKeyReleased. With
  // keyboard play on, key-downs go to a listener of a child node, which a pop-up's pause of the
  // layer's listeners leaves alone, so that a key pressed a moment early can wait (keyTiming).
  void listenToKeys();
  // A one-by-one touch listener with the layer's scene-graph priority that calls onTouchBegan,
  // onTouchMoved and onTouchEnded.
  void listenToTouches();

 private:
  void playKey(engine::KeyCode key);
  void retryHeldKey();

  engine::EventListener* touches_ = nullptr;  // owned by the dispatcher
  engine::Node* keyNode_ = nullptr;           // child of the layer
  engine::KeyCode heldKey_ = engine::KeyCode::KEY_NONE;
};
