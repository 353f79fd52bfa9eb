// Easing curves (the standard back and bounce curves) and the actions that apply them.
#pragma once

#include <new>

#include "engine/actions/action.h"

namespace engine {
namespace easing {
float backInOut(float t);
float bounceOut(float t);
float bounceIn(float t);
}  // namespace easing

// Wraps an interval action and feeds it an eased progress.
class ActionEase : public ActionInterval {
 public:
  void startWithTarget(Node* target) override;
  void stop() override;
  ~ActionEase() override;

 protected:
  bool initWithAction(ActionInterval* inner);
  // An E wrapping action, made by createWithInit; nullptr on failure.
  template <class E>
  static E* createWrapping(ActionInterval* action) {
    return createWithInit<E>(initWith([action](E* ease) { return ease->initWithAction(action); }));
  }
  ActionInterval* inner_ = nullptr;  // retained
};

class EaseBackInOut : public ActionEase {
 public:
  static EaseBackInOut* create(ActionInterval* action);
  void update(float t) override;
  EaseBackInOut* clone() const override;
};

class EaseBounceIn : public ActionEase {
 public:
  static EaseBounceIn* create(ActionInterval* action);
  void update(float t) override;
  EaseBounceIn* clone() const override;
};

class EaseBounceOut : public ActionEase {
 public:
  static EaseBounceOut* create(ActionInterval* action);
  void update(float t) override;
  EaseBounceOut* clone() const override;
};

}  // namespace engine
