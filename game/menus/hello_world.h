// HelloWorld: the title screen. A background, a title dropping in from above, a second title
// swinging to and fro, and a play button rising from below one second after set-up; the play
// button leads to the category screen and the back key goes to the host activity.
#pragma once

#include "engine/core/ref.h"
#include "engine/scene/scene.h"
#include "game/app/screen_layer.h"

namespace engine {
class Sprite;
}

class HelloWorld : public Screen_Layer {
 public:
  // A new scene holding one new title screen.
  static engine::Scene* createScene();
  // Allocates, sets up and autoreleases a title screen; nullptr when set-up fails.
  static HelloWorld* create();
  const char* getClassName() const override { return "HelloWorld"; }
  bool init() override;

  // Claims every touch; a touch on the play button clicks, pulses it and fades to the category
  // screen.
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  // Logs where the touch ended.
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  // The back key goes to the host activity; the screen stays.
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  // The play button's entrance, run once by the scheduler 1.0 s after set-up (dt ignored).
  void load_btn(float dt);

  void inspect(engine::Inspector& inspector) const override;

  // Touch_Location, Visible_Size, Scale_X and Scale_Y come from Screen_Layer.
  // Children of the layer; plain handles.
  engine::Sprite* BG_Sprite = nullptr;
  engine::Sprite* Title_Sprite = nullptr;
  engine::Sprite* Title2_Sprite = nullptr;
  engine::Sprite* Play_Btn = nullptr;

 protected:
  HelloWorld() = default;
  ~HelloWorld() override;
  // Keyboard play: Enter or Space touch the play button once any part of it is on screen;
  // pressed while it is still to come, they wait for it.
  void onPlayKey(engine::KeyCode key) override;
  KeyTiming keyTiming(engine::KeyCode key) const override;
  // Each node where it is going: the title dropped in, the play button risen once load_btn ran.
  void layOutAgain() override;
  bool tapActsAt(const engine::Vec2& point) const override;

 private:
  // The touch-down at Touch_Location: a press on the play button clicks, pulses and leaves.
  void pressAtTouch();
  template <class T, class... Args>
  friend T* engine::createWithInit(Args&&... args);
};
