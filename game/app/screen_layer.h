// Screen_Layer: the small base of the title, category and play screens: the visible size and the
// scale under the fixed-height design resolution (or the tall layout a host may choose), design
// points, the last touch point, and the wiring of the layer's own touch and key hooks to the
// engine's listeners.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/director/view.h"
#include "engine/input/key_code.h"
#include "engine/scene/layer.h"

namespace engine {
class EventListener;
class Touch;
}  // namespace engine

// The design resolution every screen is laid out for (portrait).
constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1024;

// How much larger the tall layout draws the top bar's controls, so that a finger fits them on a
// narrow phone (44 CSS px are 94 design units at 360 CSS px across): the back button (90 units)
// and the coin counter (64 units tall), which moves in from the right edge to make room.
constexpr float kBackFinger = 1.1f;
constexpr float kCoinFinger = 1.5f;
constexpr float kTallCoinX =
    625;  // the counter's x there (660 elsewhere); its label 45 to the right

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

  // The view changed (a resized window, a turned phone): in the tall layout a host chose, the
  // screen lays itself out again for the new view, keeping its state; elsewhere nothing happens.
  void onViewChanged() override;

  // Design y at or below which a node stands on the bottom edge in the tall layout, and at or
  // above which it hangs from the top edge; nodes between share the rest of the height.
  static constexpr float kBottomBand = 300;
  static constexpr float kTopBand = 844;
  // The top bar's upper part above its controls (design units): a margin at the top edge
  // (the host's row) covers that first, before it pushes the top band down.
  static constexpr float kTopHeadroom = 72;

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
  // Whether a tap at the point (the layer's coordinates) would act now: hosts with a pointer show
  // a hand there. None by default (buttons of the engine answer for themselves).
  virtual bool tapActsAt(const engine::Vec2& /*point*/) const { return false; }
  // Whether the screen's touch listener is asked now (not paused).
  bool takesTaps() const;
  // Announces what the screen shows (engine/core/announce.h) once it is shown and takes input:
  // at once, or when the fade that brings it in has ended, so that a key pressed on hearing it
  // is not lost. Nothing without an announcement sink.
  void announceOnceShown(const std::string& text);
  // Whether letter keys are letters on this screen now (a play screen in play input).
  virtual bool takesLetters() const { return false; }
  // The point a key-standing-for-a-tap touches: the centre of the part of the node's box that
  // is on screen (in the layer's coordinates), shown or not, as taps go by the box alone. False,
  // with nothing set, when no part is on screen or the node has no extent.
  bool keyTouchPoint(const engine::Node* node, engine::Vec2* point) const;

  // Takes the director's visible size and the two scale factors from it. In the tall layout
  // (the view is tall: a host's portrait frame narrower than 3:4) the visible width is 768 and
  // both factors are 1, so nothing is stretched.
  void readVisibleSize();
  // A design position (X, Y) in the layer: (visible width / 768 * X, visible height / 1024 * Y),
  // the visible origin not added. In the tall layout X stays and Y goes by its band: the bottom
  // band stands on the bottom margin, the top band hangs from the top margin, and the middle is
  // centred between them, its distances stretched by middleStretch().
  engine::Vec2 designPoint(float x, float y) const;
  // How much the tall layout spreads the middle band's distances (1 elsewhere).
  float middleStretch() const;
  // How far the tall layout pushes the top band down from the top edge, for the top margin.
  float topDrop() const;
  // factor in the tall layout, 1 elsewhere: how much larger a node is drawn there, so that a
  // finger fits it on a narrow phone.
  float tallFactor(float factor) const { return Tall_Layout ? factor : 1.0f; }
  // The node's scale: (Scale_X, Scale_Y), times tallFactor(factor).
  void scaleNode(engine::Node* node, float factor = 1.0f) const;
  // A background: at framed (the phone's place), scaled by (Scale_X, Scale_Y); in the tall
  // layout at the visible centre, scaled alike on both axes to cover the whole screen.
  void placeBackground(engine::Node* node, const engine::Vec2& framed) const;
  // A bar anchored at its top (or bottom) centre, hung from the top edge (or stood on the bottom
  // edge); in the tall layout scaled alike on both axes to reach over the margin there too.
  void hangFromTop(engine::Node* node) const;
  void standOnBottom(engine::Node* node) const;
  // A point of a group laid out about the screen's centre (384, 512), such as a pop-up: its
  // design point elsewhere; in the tall layout the group's offsets from the centre grow by
  // factor, as the group's nodes do.
  engine::Vec2 groupPoint(float x, float y, float factor) const;
  // Lays the screen out again after a change of view; called only in a tall-layout host.
  virtual void layOutAgain() {}

  // Whether the screen is laid out tall, and the margins it keeps its controls clear of there.
  bool Tall_Layout = false;
  engine::EdgeInsets Layout_Insets;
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
  bool shownAlone() const;
  void announceWhenShown();
  std::string shownText_;  // waiting for the fade to end
  void retryHeldKey();

  engine::EventListener* touches_ = nullptr;  // owned by the dispatcher
  engine::Node* keyNode_ = nullptr;           // child of the layer
  engine::KeyCode heldKey_ = engine::KeyCode::KEY_NONE;
};
