// Screen_Layer: visible size, design points, touch point and listener wiring shared by screens.
#include "game/app/screen_layer.h"

#include "engine/director/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"

void Screen_Layer::readVisibleSize() {
  Visible_Size = engine::Director::getInstance()->getVisibleSize();
  Scale_X = Visible_Size.width / kDesignWidth;
  Scale_Y = Visible_Size.height / kDesignHeight;
}

engine::Vec2 Screen_Layer::designPoint(float x, float y) const {
  return engine::Vec2(Visible_Size.width / kDesignWidth * x,
                      Visible_Size.height / kDesignHeight * y);
}

void Screen_Layer::trackTouch(engine::Touch* touch) {
  Touch_Location = convertTouchToNodeSpace(touch);
}

void Screen_Layer::listenToKeys() {
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
    onKeyReleased(key, event);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void Screen_Layer::listenToTouches() {
  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    return onTouchBegan(touch, event);
  };
  touches->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) {
    onTouchMoved(touch, event);
  };
  touches->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) {
    onTouchEnded(touch, event);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
}
