// Action basics: interval timing and the forever-repeating wrapper.
#include "engine/actions/action.h"

#include <algorithm>

namespace engine {

// Elapsed time is a float sum of frame steps; this slack keeps a 1 s action from needing a 61st
// frame because sixty 1/60 s steps add up to a hair under 1 (the scheduler allows the same).
static constexpr float kTimeEpsilon = 1e-4f;

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float d) {
  duration_ = d > 0 ? d : 0;
  elapsed_ = 0;
  firstTick_ = true;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

void ActionInterval::step(float dt) {
  firstTick_ = false;
  elapsed_ += std::max(0.0f, dt);
  float t = 1.0f;
  if (duration_ > 0 && elapsed_ + kTimeEpsilon < duration_)
    t = std::max(0.0f, elapsed_ / duration_);
  update(t);
}

bool ActionInterval::isDone() const {
  // A zero-length action is done only once it has applied its end state.
  return !firstTick_ && elapsed_ + kTimeEpsilon >= duration_;
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
  if (action == nullptr) return nullptr;
  return createWithInit<RepeatForever>(initWith([&](RepeatForever* repeat) {
    repeat->inner_.reset(action);
    return true;
  }));
}

RepeatForever::~RepeatForever() = default;

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
  inner_->step(dt);
  // Restart as often as the step covers whole rounds, carrying the extra time into the next.
  while (inner_->isDone()) {
    const float extra = inner_->getElapsed() - inner_->getDuration();
    inner_->startWithTarget(target_);
    if (inner_->getDuration() <= 0 || extra <= kTimeEpsilon) break;
    inner_->step(extra);
  }
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }

}  // namespace engine
