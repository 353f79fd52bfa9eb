// Move, scale, rotate, jump, delay, sequence and spawn. Each lands exactly on its end state at
// t = 1.
#include "engine/actions/action_intervals.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"

namespace engine {
namespace {

// Turns a progress value t from 0 to 1 into positions, scales and angles on a node, and runs
// groups of child actions in turn or side by side. The base step works out t from elapsed time and
// calls update(t); startWithTarget must run first, because it records the values that update
// blends from. Leaf actions compute a frame from those stored values rather than adding
// increments, so uneven frames build up no drift. Groups drive their children through update, not
// step, so the group alone keeps time. The blend returns b itself at t = 1, since a + (b - a) can
// round to a neighbouring float.
float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

}  // namespace

// MoveTo -------------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return createWithInit<MoveTo>(initWith([&](MoveTo* a) {
    a->initWithDuration(duration);
    a->end_ = position;
    return true;
  }));
}

void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read at start rather than in create, so that inside a sequence the move begins where the
  // previous child left the node.
  if (target != nullptr) start_ = target->getPosition();
}

void MoveTo::update(float t) {
  if (target_ == nullptr) return;
  target_->setPosition(Vec2(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t)));
}

// start_ is not copied: the clone reads it from its own target when it is started.
MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

// ScaleTo ------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  return createWithInit<ScaleTo>(initWith([&](ScaleTo* a) {
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return true;
  }));
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target != nullptr) {
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
  }
}

void ScaleTo::update(float t) {
  if (target_ == nullptr) return;
  target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

// RotateTo -----------------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
  return createWithInit<RotateTo>(initWith([&](RotateTo* a) {
    a->initWithDuration(duration);
    a->end_ = degrees;
    return true;
  }));
}

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target == nullptr) return;
  // fmod keeps the sign, so start_ lies between -360 and 360: 725 becomes 5, and -370 becomes -10.
  start_ = std::fmod(target->getRotation(), 360.0f);
  diff_ = end_ - start_;
  // Takes the shorter way round. From 350 to 10 the difference is -340; adding 360 turns it into
  // +20, so the node ends at 370, the same heading as 10.
  if (diff_ > 180.0f) diff_ -= 360.0f;
  if (diff_ < -180.0f) diff_ += 360.0f;
}

void RotateTo::update(float t) {
  if (target_ == nullptr) return;
  target_->setRotation(t == 1.0f ? start_ + diff_ : start_ + diff_ * t);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, end_); }

// JumpBy / JumpTo ----------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  return createWithInit<JumpBy>(initWith([&](JumpBy* a) {
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    // With 0 jumps the hop in update is always 0, which leaves a straight move.
    a->jumps_ = std::max(0, jumps);
    return true;
  }));
}

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target != nullptr) start_ = target->getPosition();
}

void JumpBy::update(float t) {
  if (target_ == nullptr) return;
  if (t == 1.0f) {
    target_->setPosition(start_ + delta_);
    return;
  }
  // Each jump is a parabola over its own share of t, and 4 * frac * (1 - frac) peaks at 1 halfway.
  // With 2 jumps, height 50 and t = 0.25, frac is 0.5 and the hop is 50; at t = 0.5 frac wraps to
  // 0 and the node is back on the straight line.
  const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
  const float hop = height_ * 4.0f * frac * (1.0f - frac);
  target_->setPosition(Vec2(start_.x + delta_.x * t, start_.y + delta_.y * t + hop));
}

JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  return createWithInit<JumpTo>(initWith([&](JumpTo* a) {
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = std::max(0, jumps);
    return true;
  }));
}

void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  // Must follow the base call, which records start_. A restart from another place therefore gets a
  // new offset to the same goal.
  delta_ = end_ - start_;
}

void JumpTo::update(float t) {
  JumpBy::update(t);
  // start_ + (end_ - start_) can miss end_ by a rounding error, so the goal itself is written
  // last.
  if (t == 1.0f && target_ != nullptr) target_->setPosition(end_);
}

JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }

// DelayTime ----------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
  return createWithInit<DelayTime>(initWith([&](DelayTime* a) {
    a->initWithDuration(duration);
    return true;
  }));
}

DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

// Sequence -----------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<ActionInterval*>& actions) {
  return createWithInit<Sequence>(initWith([&](Sequence* s) {
    float total = 0;
    for (ActionInterval* a : actions) {
      if (a == nullptr) continue;
      s->actions_.emplace_back(a);
      total += a->getDuration();
      // Running totals, index for index with actions_: children of 1, 2 and 0.5 s give 1, 3 and
      // 3.5. Child i covers the time from the previous total to its own.
      s->ends_.push_back(total);
    }
    s->initWithDuration(total);
    return true;
  }));
}

Sequence::~Sequence() = default;

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // -1 means no child has started yet; the first update starts child 0.
  current_ = -1;
}

void Sequence::stop() {
  // Only the current child can be running: update has stopped the earlier ones and not yet started
  // the later ones. After the last child current_ equals the size, and nothing is left to stop.
  if (current_ >= 0 && current_ < static_cast<int>(actions_.size())) actions_[current_]->stop();
  ActionInterval::stop();
}

void Sequence::update(float t) {
  const int count = static_cast<int>(actions_.size());
  if (count == 0 || current_ >= count) return;
  const float now = t >= 1.0f ? duration_ : t * duration_;
  if (current_ < 0) {
    current_ = 0;
    actions_[0]->startWithTarget(target_);
  }
  // Every child whose end has passed gets update(1) once before the next one starts, so a large
  // step still leaves each child's exact end state behind it.
  while (current_ < count) {
    ActionInterval* a = actions_[current_].get();
    const float start = current_ == 0 ? 0.0f : ends_[current_ - 1];
    const float end = ends_[current_];
    const bool last = current_ == count - 1;
    // With ends 1 and 3 and now = 1.5, child 0 is finished and stopped, child 1 starts from the
    // state it left, and the next pass gives child 1 (1.5 - 1) / 2 = 0.25. A zero-length child
    // passes this test at once. The t test ends the last child whatever the rounding.
    if (now >= end || (last && t >= 1.0f)) {
      a->update(1.0f);
      a->stop();
      ++current_;
      if (current_ < count) actions_[current_]->startWithTarget(target_);
      continue;
    }
    const float length = end - start;
    a->update(length > 0 ? (now - start) / length : 1.0f);
    break;
  }
}

Sequence* Sequence::clone() const {
  std::vector<ActionInterval*> copies;
  copies.reserve(actions_.size());
  // Children hold their own start values and target, so the copy needs its own set.
  for (const RefPtr<ActionInterval>& a : actions_) copies.push_back(a->clone());
  return Sequence::create(copies);
}

// Spawn --------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<ActionInterval*>& actions) {
  return createWithInit<Spawn>(initWith([&](Spawn* s) {
    float longest = 0;
    for (ActionInterval* a : actions) {
      if (a == nullptr) continue;
      s->actions_.emplace_back(a);
      longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    return true;
  }));
}

Spawn::~Spawn() = default;

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Every child starts before any is updated, so all of them read the same initial state of the
  // node.
  for (const RefPtr<ActionInterval>& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
  for (const RefPtr<ActionInterval>& a : actions_) a->stop();
  ActionInterval::stop();
}

void Spawn::update(float t) {
  const float now = t >= 1.0f ? duration_ : t * duration_;
  for (const RefPtr<ActionInterval>& a : actions_) {
    const float d = a->getDuration();
    float local = 1.0f;
    // A child shorter than the group is held at 1 once its time is over. With children of 1 and 2
    // s and t = 0.75, now is 1.5: the first gets 1 and the second 0.75.
    if (t < 1.0f && d > 0 && now < d) local = now / d;
    a->update(local);
  }
}

Spawn* Spawn::clone() const {
  std::vector<ActionInterval*> copies;
  copies.reserve(actions_.size());
  for (const RefPtr<ActionInterval>& a : actions_) copies.push_back(a->clone());
  return Spawn::create(copies);
}

}  // namespace engine
