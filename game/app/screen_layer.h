// Screen_Layer: the small base of the title, category and play screens: the visible size and the
// scale under the fixed-height design resolution, design points, the last touch point, and the
// wiring of the layer's own touch and key hooks to the engine's listeners.
#pragma once

#include "engine/core/geometry.h"
#include "engine/scene/layer.h"

namespace engine {
class Touch;
}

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

 protected:
  Screen_Layer() = default;
  ~Screen_Layer() override = default;

  // Takes the director's visible size and the two scale factors from it.
  void readVisibleSize();
  // A design position (X, Y) in the layer: (visible width / 768 * X, visible height / 1024 * Y),
  // the visible origin not added.
  engine::Vec2 designPoint(float x, float y) const;
  // Stores the touch, in the layer's coordinates, in Touch_Location.
  void trackTouch(engine::Touch* touch);
  // A keyboard listener with the layer's scene-graph priority that calls onKeyReleased.
  void listenToKeys();
  // A one-by-one touch listener with the layer's scene-graph priority that calls onTouchBegan,
  // onTouchMoved and onTouchEnded.
  void listenToTouches();
};
