// The five category play screens Play_Scene_1 .. Play_Scene_5 (one design, one table row each).
#pragma once

#include <atomic>

#include "engine/core/ref.h"
#include "engine/scene/scene.h"
#include "game/play/play_screen.h"

class Play_Scene_1 : public Play_Screen {
 public:
  // A new scene holding one new play screen of this category.
  static engine::Scene* createScene();
  // Allocates, sets up and autoreleases a play screen; nullptr when set-up fails.
  static Play_Scene_1* create();
  const char* getClassName() const override { return "Play_Scene_1"; }
  // Raised by the host's coin reward callback, consumed by the running play screen's frame.
  static std::atomic<bool> reward;

 protected:
  Play_Scene_1();
  ~Play_Scene_1() override = default;
  template <class T, class... Args>
  friend T* engine::createWithInit(Args&&... args);
};

class Play_Scene_2 : public Play_Screen {
 public:
  static engine::Scene* createScene();
  static Play_Scene_2* create();
  const char* getClassName() const override { return "Play_Scene_2"; }

 protected:
  Play_Scene_2();
  ~Play_Scene_2() override = default;
  template <class T, class... Args>
  friend T* engine::createWithInit(Args&&... args);
};

class Play_Scene_3 : public Play_Screen {
 public:
  static engine::Scene* createScene();
  static Play_Scene_3* create();
  const char* getClassName() const override { return "Play_Scene_3"; }

 protected:
  Play_Scene_3();
  ~Play_Scene_3() override = default;
  template <class T, class... Args>
  friend T* engine::createWithInit(Args&&... args);
};

class Play_Scene_4 : public Play_Screen {
 public:
  static engine::Scene* createScene();
  static Play_Scene_4* create();
  const char* getClassName() const override { return "Play_Scene_4"; }

 protected:
  Play_Scene_4();
  ~Play_Scene_4() override = default;
  template <class T, class... Args>
  friend T* engine::createWithInit(Args&&... args);
};

class Play_Scene_5 : public Play_Screen {
 public:
  static engine::Scene* createScene();
  static Play_Scene_5* create();
  const char* getClassName() const override { return "Play_Scene_5"; }

 protected:
  Play_Scene_5();
  ~Play_Scene_5() override = default;
  template <class T, class... Args>
  friend T* engine::createWithInit(Args&&... args);
};
