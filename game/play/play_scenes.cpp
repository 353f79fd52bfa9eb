// The five thin category classes: each picks its row of the category table and has the two
// factories; the reward flag shared by all of them lives here.
#include "game/play/play_scenes.h"

#include "engine/core/log.h"

std::atomic<bool> Play_Scene_1::reward{false};

namespace {

// A new scene with one new play screen of class T as its only child (z 0).
template <class T>
engine::Scene* sceneWith() {
  engine::Scene* scene = engine::Scene::create();
  if (scene == nullptr) return nullptr;
  T* screen = T::create();
  if (screen != nullptr) {
    scene->addChild(screen, 0);
  } else {
    engine::log("play_scenes.cpp: the play screen could not be set up; its scene stays empty");
  }
  return scene;
}

}  // namespace

Play_Scene_1::Play_Scene_1() : Play_Screen(categoryRow(1)) {}
Play_Scene_2::Play_Scene_2() : Play_Screen(categoryRow(2)) {}
Play_Scene_3::Play_Scene_3() : Play_Screen(categoryRow(3)) {}
Play_Scene_4::Play_Scene_4() : Play_Screen(categoryRow(4)) {}
Play_Scene_5::Play_Scene_5() : Play_Screen(categoryRow(5)) {}

Play_Scene_1* Play_Scene_1::create() { return engine::createWithInit<Play_Scene_1>(); }
Play_Scene_2* Play_Scene_2::create() { return engine::createWithInit<Play_Scene_2>(); }
Play_Scene_3* Play_Scene_3::create() { return engine::createWithInit<Play_Scene_3>(); }
Play_Scene_4* Play_Scene_4::create() { return engine::createWithInit<Play_Scene_4>(); }
Play_Scene_5* Play_Scene_5::create() { return engine::createWithInit<Play_Scene_5>(); }

engine::Scene* Play_Scene_1::createScene() { return sceneWith<Play_Scene_1>(); }
engine::Scene* Play_Scene_2::createScene() { return sceneWith<Play_Scene_2>(); }
engine::Scene* Play_Scene_3::createScene() { return sceneWith<Play_Scene_3>(); }
engine::Scene* Play_Scene_4::createScene() { return sceneWith<Play_Scene_4>(); }
engine::Scene* Play_Scene_5::createScene() { return sceneWith<Play_Scene_5>(); }
