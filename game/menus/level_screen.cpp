// Level_Screen, minimal stand-in: the base layer and a back key leading to the title screen, so
// the title's play button has somewhere to go until the category screen itself lands.
#include "game/menus/level_screen.h"

#include "engine/director/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "game/menus/hello_world.h"

engine::Scene* Level_Screen::createScene() {
  engine::Scene* scene = engine::Scene::create();
  if (scene == nullptr) return nullptr;
  Level_Screen* layer = Level_Screen::create();
  if (layer != nullptr) scene->addChild(layer);
  return scene;
}

Level_Screen* Level_Screen::create() { return engine::createWithInit<Level_Screen>(); }

bool Level_Screen::init() {
  if (!engine::Layer::init()) return false;
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [](engine::KeyCode key, engine::Event*) {
    if (key == engine::KeyCode::KEY_BACK) {
      engine::Director::getInstance()->replaceScene(HelloWorld::createScene(), 0.5f);
    }
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
  return true;
}
