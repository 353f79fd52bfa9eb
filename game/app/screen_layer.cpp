// Screen_Layer: visible size, design points, touch point and listener wiring shared by screens.
#include "game/app/screen_layer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/director/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/scene/scene.h"
#include "game/app/keyboard_play.h"

namespace {
// Every live screen, so that hosts can ask the running one whether it takes letters.
std::vector<Screen_Layer*> g_screens;
}  // namespace

Screen_Layer::Screen_Layer() { g_screens.push_back(this); }

Screen_Layer::~Screen_Layer() {
  g_screens.erase(std::remove(g_screens.begin(), g_screens.end(), this), g_screens.end());
}

bool Screen_Layer::runningScreenTakesLetters() {
  engine::Director* director = engine::Director::getInstance();
  if (director->isTransitionRunning()) return false;
  engine::Scene* running = director->getRunningScene();
  for (Screen_Layer* screen : g_screens) {
    if (running != nullptr && screen->getParent() == running && screen->takesLetters()) return true;
  }
  return false;
}

bool Screen_Layer::keyTouchPoint(const engine::Node* node, engine::Vec2* point) const {
  if (node == nullptr) return false;
  engine::Rect box = node->getBoundingBox();
  if (node->getParent() != nullptr && node->getParent() != this) {
    engine::Vec2 a = convertToNodeSpace(node->getParent()->convertToWorldSpace(box.origin));
    engine::Vec2 b = convertToNodeSpace(
        node->getParent()->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY())));
    box = engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                       std::abs(b.y - a.y));
  }
  const float x0 = std::max(box.getMinX(), 0.0f), y0 = std::max(box.getMinY(), 0.0f);
  const float x1 = std::min(box.getMaxX(), Visible_Size.width);
  const float y1 = std::min(box.getMaxY(), Visible_Size.height);
  if (!(box.size.width > 0 && box.size.height > 0) || x1 <= x0 || y1 <= y0) return false;
  *point = engine::Vec2((x0 + x1) / 2, (y0 + y1) / 2);
  return true;
}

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
  if (!game::isKeyboardPlay() || keyNode_ != nullptr) return;
  keyNode_ = engine::Node::create();
  addChild(keyNode_);
  auto* playKeys = engine::EventListenerKeyboard::create();
  playKeys->onKeyPressed = [this](engine::KeyCode key, engine::Event*) { playKey(key); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(playKeys, keyNode_);
}

bool Screen_Layer::takesTaps() const { return touches_ != nullptr && !touches_->isPaused(); }

void Screen_Layer::playKey(engine::KeyCode key) {
  if (!game::isKeyboardPlay()) return;
  switch (keyTiming(key)) {
    case KeyTiming::Now:
      onPlayKey(key);
      break;
    case KeyTiming::Later:
      // One key waits at a time: pressing it again meanwhile must not make it act twice.
      if (heldKey_ != engine::KeyCode::KEY_NONE) break;
      heldKey_ = key;
      keyNode_->scheduleOnce([this](float) { retryHeldKey(); }, 0.0f, "held_key");
      break;
    case KeyTiming::Never:
      break;
  }
}

void Screen_Layer::retryHeldKey() {
  const engine::KeyCode key = heldKey_;
  const KeyTiming timing = keyTiming(key);
  if (timing == KeyTiming::Later) {
    keyNode_->scheduleOnce([this](float) { retryHeldKey(); }, 0.0f, "held_key");
    return;
  }
  heldKey_ = engine::KeyCode::KEY_NONE;
  if (timing == KeyTiming::Now) onPlayKey(key);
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
  touches_ = touches;
}
