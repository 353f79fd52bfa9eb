// The interval actions: move, scale, rotate, jump, delay, sequence and spawn. Every create()
// returns an autoreleased action (nullptr when out of memory) that a node's runAction adopts;
// durations are in seconds, positions in the parent's design units. startWithTarget, update and
// clone are as Action and ActionInterval describe them.
#pragma once

#include <vector>

#include "engine/actions/action.h"
#include "engine/core/geometry.h"

namespace engine {

// Moves in a straight line from where the node is when it starts to a position.
class MoveTo : public ActionInterval {
 public:
  // Ends at position (in the parent's coordinates) after duration seconds.
  static MoveTo* create(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  MoveTo* clone() const override;

 private:
  Vec2 start_, end_;
};

// Scales from the node's scale when it starts to a target scale.
class ScaleTo : public ActionInterval {
 public:
  // Ends at scale s on both axes (1 = natural size).
  static ScaleTo* create(float duration, float s);
  // Ends at scale sx horizontally and sy vertically.
  static ScaleTo* create(float duration, float sx, float sy);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ScaleTo* clone() const override;

 private:
  float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

// Rotates to an angle in degrees (clockwise), along the shorter way as rotations are usually
// animated: the start angle is taken modulo 360 first.
class RotateTo : public ActionInterval {
 public:
  // Turns to degrees (clockwise) in duration seconds, the shorter way round.
  static RotateTo* create(float duration, float degrees);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  RotateTo* clone() const override;

 private:
  float start_ = 0, end_ = 0, diff_ = 0;
};

// Jumps by an offset: `jumps` parabolic hops of the given height while moving by delta.
class JumpBy : public ActionInterval {
 public:
  // Moves by delta (design units) in jumps hops (negative: 0, a plain move) of height units.
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  JumpBy* clone() const override;

 protected:
  Vec2 start_, delta_;
  float height_ = 0;
  int jumps_ = 1;
};

// Jumps to a position: like JumpBy with delta = position - start at the time it starts.
class JumpTo : public JumpBy {
 public:
  // Ends at position (parent's coordinates) after jumps hops of height units.
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  void startWithTarget(Node* target) override;
  // Lands exactly on the position at t = 1.
  void update(float t) override;
  JumpTo* clone() const override;

 private:
  Vec2 end_;
};

// Does nothing for a while: the pause between the steps of a sequence.
class DelayTime : public ActionInterval {
 public:
  // Lasts duration seconds (negative: 0).
  static DelayTime* create(float duration);
  void update(float) override {}
  DelayTime* clone() const override;
};

// Runs actions one after another.
class Sequence : public ActionInterval {
 public:
  // Runs actions (retained; null entries skipped) in order; lasts the sum of their durations.
  static Sequence* create(const std::vector<ActionInterval*>& actions);
  // The same with the actions as arguments: Sequence::create(a, b, c).
  template <class... A>
  static Sequence* create(A*... actions) {
    return create(std::vector<ActionInterval*>{actions...});
  }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Sequence* clone() const override;
  ~Sequence() override;

 private:
  std::vector<RefPtr<ActionInterval>> actions_;
  std::vector<float> ends_;  // cumulative end times
  int current_ = -1;
};

// Runs actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  // Runs actions (retained; null entries skipped) at once.
  static Spawn* create(const std::vector<ActionInterval*>& actions);
  // The same with the actions as arguments: Spawn::create(a, b).
  template <class... A>
  static Spawn* create(A*... actions) {
    return create(std::vector<ActionInterval*>{actions...});
  }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Spawn* clone() const override;
  ~Spawn() override;

 private:
  std::vector<RefPtr<ActionInterval>> actions_;
};

}  // namespace engine
