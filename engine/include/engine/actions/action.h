// Action: a change applied to a node over time. Interval actions map elapsed time to a progress
// t in [0, 1]; a finished action is removed by the action manager.
#pragma once

#include "engine/core/ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  // Begins on target (not retained: the node owns its actions); the action manager calls it.
  virtual void startWithTarget(Node* target);
  // Ends early, leaving the target as it is, and forgets the target.
  virtual void stop();
  // Advances by dt seconds.
  virtual void step(float dt) = 0;
  // True once the action has applied its end state; the action manager then removes it.
  virtual bool isDone() const = 0;
  // The node it runs on; nullptr before it starts and after stop().
  Node* getTarget() const { return target_; }
  // A fresh copy that can run on another node (actions are single-use).
  virtual Action* clone() const = 0;

 protected:
  Action() = default;
  Node* target_ = nullptr;  // not retained
};

class FiniteTimeAction : public Action {
 public:
  // Length in seconds (0 for an instant action).
  float getDuration() const { return duration_; }

 protected:
  float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  // Applies progress t in [0, 1] (easing may pass values slightly outside it).
  virtual void update(float t) = 0;
  // Seconds stepped since it started (may pass the duration by the last step's remainder).
  float getElapsed() const { return elapsed_; }
  ActionInterval* clone() const override = 0;

 protected:
  // Sets the duration in seconds (negative: 0) and rewinds; always true.
  bool initWithDuration(float d);
  float elapsed_ = 0;
  bool firstTick_ = true;
};

// Repeats an interval action without end; never done.
class RepeatForever : public Action {
 public:
  // Repeats action (retained), carrying a step's overshoot into the next round; nullptr for a
  // null action. Autoreleased.
  static RepeatForever* create(ActionInterval* action);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  RepeatForever* clone() const override;
  ~RepeatForever() override;

 private:
  RefPtr<ActionInterval> inner_;
};

}  // namespace engine
