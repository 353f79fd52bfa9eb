// The five thin category classes: each picks its row of the category table and has the two
// factories; the reward flag shared by all of them lives here.
#include "game/play/play_scenes.h"

#include "engine/core/log.h"

std::atomic<bool> Play_Scene_1::reward{false};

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

engine::Scene* Play_Scene_1::createScene() {
  return engine::Scene::createWithLayer<Play_Scene_1>();
}
engine::Scene* Play_Scene_2::createScene() {
  return engine::Scene::createWithLayer<Play_Scene_2>();
}
engine::Scene* Play_Scene_3::createScene() {
  return engine::Scene::createWithLayer<Play_Scene_3>();
}
engine::Scene* Play_Scene_4::createScene() {
  return engine::Scene::createWithLayer<Play_Scene_4>();
}
engine::Scene* Play_Scene_5::createScene() {
  return engine::Scene::createWithLayer<Play_Scene_5>();
}
