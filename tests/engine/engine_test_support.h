// Shared fixture for the engine tests that drive the director: a fresh engine per test with a
// view of a chosen frame size, frame stepping, and probe nodes that report their death, their
// per-frame calls and their drawing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace enginetest {

// Names of the probe nodes drawn, in drawing order.
inline std::vector<std::string>& drawLog() {
  static std::vector<std::string> log;
  return log;
}

// A node that counts its destruction and its per-frame calls and logs its drawing.
class ProbeNode : public engine::Node {
 public:
  explicit ProbeNode(int* deaths = nullptr) : deaths_(deaths) {}
  ~ProbeNode() override {
    if (deaths_ != nullptr) ++*deaths_;
  }
  static ProbeNode* create(int* deaths = nullptr) {
    return engine::createWithInit<ProbeNode>(deaths);
  }
  void update(float dt) override {
    ++updates;
    lastDt = dt;
  }
  void draw(engine::Renderer*, const engine::AffineTransform&) override {
    drawLog().push_back(getName());
  }
  int updates = 0;
  float lastDt = 0;

 private:
  int* deaths_;
};

class ProbeScene : public engine::Scene {
 public:
  explicit ProbeScene(int* deaths = nullptr) : deaths_(deaths) {}
  ~ProbeScene() override {
    if (deaths_ != nullptr) ++*deaths_;
  }
  static ProbeScene* create(int* deaths = nullptr) {
    return engine::createWithInit<ProbeScene>(deaths);
  }
  void onEnter() override {
    ++enters;
    engine::Scene::onEnter();
  }
  void onExit() override {
    ++exits;
    engine::Scene::onExit();
  }
  int enters = 0;
  int exits = 0;

 private:
  int* deaths_;
};

// Fresh director with a 768 x 1024 fixed-height design on a view of the given frame size.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::reset();
    drawLog().clear();
    useFrame(engine::Size(768, 1024));
  }
  void TearDown() override { engine::Director::reset(); }

  void useFrame(const engine::Size& frame) {
    engine::View* view = engine::View::createWithFrameSize("test", frame);
    view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::FIXED_HEIGHT);
    director()->setView(view);
  }
  static engine::Director* director() { return engine::Director::getInstance(); }
  // Drops the pool's references, so that nodes live only through their owners.
  static void drain() { engine::Director::getInstance()->getAutoreleasePool()->clear(); }
  // Steps n frames of 1/60 s.
  static void frames(int n = 1) {
    for (int i = 0; i < n; ++i) director()->mainLoop(1.0f / 60.0f);
  }
  // Death counters for probes. They belong to the fixture because probes that are still alive
  // at the end of a test die in TearDown, after the test's own locals are gone.
  int deaths = 0;
  int deathsA = 0;
  int deathsB = 0;
};

}  // namespace enginetest
