// The interval actions: move, scale, rotate, jump, delay, sequence and spawn.
#pragma once

#include <vector>

#include "engine/actions/action.h"
#include "engine/core/geometry.h"

namespace engine {

class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  MoveTo* clone() const override;

 private:
  Vec2 start_, end_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float s);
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
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  void startWithTarget(Node* target) override;
  // Lands exactly on the position at t = 1.
  void update(float t) override;
  JumpTo* clone() const override;

 private:
  Vec2 end_;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  void update(float) override {}
  DelayTime* clone() const override;
};

// Runs actions one after another.
class Sequence : public ActionInterval {
 public:
  static Sequence* create(const std::vector<ActionInterval*>& actions);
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
  std::vector<ActionInterval*> actions_;  // retained
  std::vector<float> ends_;               // cumulative end times
  int current_ = -1;
};

// Runs actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  static Spawn* create(const std::vector<ActionInterval*>& actions);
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
  std::vector<ActionInterval*> actions_;  // retained
};

}  // namespace engine
