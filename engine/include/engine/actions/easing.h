// Easing curves (the standard back and bounce curves) and the actions that apply them.
#pragma once

#include <new>

#include "engine/actions/action.h"

namespace engine {
namespace easing {
// The eased progress for t in [0, 1]; each maps 0 to 0 and 1 to 1.
// Overshoots a little below 0 and above 1 at both ends ("back").
float backInOut(float t);
// Falls to 1 and bounces, each bounce smaller ("bounce" at the end).
float bounceOut(float t);
// bounceOut mirrored: the bounces come first, growing.
float bounceIn(float t);
}  // namespace easing

// Wraps an interval action and feeds it an eased progress.
class ActionEase : public ActionInterval {
 public:
  void startWithTarget(Node* target) override;
  void stop() override;
  ~ActionEase() override;

 protected:
  // Wraps inner (retained) with its duration; false for a null inner.
  bool initWithAction(ActionInterval* inner);
  // An E wrapping action, made by createWithInit; nullptr on failure.
  template <class E>
  static E* createWrapping(ActionInterval* action) {
    return createWithInit<E>(initWith([action](E* ease) { return ease->initWithAction(action); }));
  }
  RefPtr<ActionInterval> inner_;
};

class EaseBackInOut : public ActionEase {
 public:
  // action run through backInOut; nullptr for a null action. Autoreleased.
  static EaseBackInOut* create(ActionInterval* action);
  void update(float t) override;
  EaseBackInOut* clone() const override;
};

class EaseBounceIn : public ActionEase {
 public:
  // action run through bounceIn; nullptr for a null action. Autoreleased.
  static EaseBounceIn* create(ActionInterval* action);
  void update(float t) override;
  EaseBounceIn* clone() const override;
};

class EaseBounceOut : public ActionEase {
 public:
  // action run through bounceOut; nullptr for a null action. Autoreleased.
  static EaseBounceOut* create(ActionInterval* action);
  void update(float t) override;
  EaseBounceOut* clone() const override;
};

}  // namespace engine
