// The back and bounce easing curves and the actions that feed them to an inner action.
#include "engine/actions/easing.h"

namespace engine {
namespace easing {

// Bends the progress of a wrapped action: an ease holds an inner action, takes over its duration
// and passes the curve's value to the inner update in place of t. The inner action is started and
// stopped with the wrapper but not stepped, so the wrapper alone keeps time. The back curve leaves
// the range 0 to 1, which makes the inner action pull back first and overshoot before it settles.
float backInOut(float t) {
  const float s = 1.70158f * 1.525f;
  t *= 2.0f;
  if (t < 1.0f) return (t * t * ((s + 1.0f) * t - s)) / 2.0f;
  t -= 2.0f;
  return (t * t * ((s + 1.0f) * t + s)) / 2.0f + 1.0f;
}

// Four parabolas of equal steepness, 7.5625 being 2.75 squared. The first climbs from 0 to 1 at t
// = 1 / 2.75; the others meet at 1 and dip to 0.75, 0.9375 and 0.984375.
float bounceOut(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float bounceIn(float t) { return 1.0f - bounceOut(1.0f - t); }

}  // namespace easing

bool ActionEase::initWithAction(ActionInterval* inner) {
  // Refused here because the other methods use inner_ without a check.
  if (inner == nullptr) return false;
  inner_.reset(inner);
  return initWithDuration(inner->getDuration());
}

ActionEase::~ActionEase() = default;

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}

// The curve's end point is passed as exactly 1 so the inner action lands on its end state.
EaseBackInOut* EaseBackInOut::create(ActionInterval* action) {
  return createWrapping<EaseBackInOut>(action);
}

void EaseBackInOut::update(float t) { inner_->update(t >= 1.0f ? 1.0f : easing::backInOut(t)); }

EaseBackInOut* EaseBackInOut::clone() const { return EaseBackInOut::create(inner_->clone()); }

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) {
  return createWrapping<EaseBounceIn>(action);
}

void EaseBounceIn::update(float t) { inner_->update(t >= 1.0f ? 1.0f : easing::bounceIn(t)); }

EaseBounceIn* EaseBounceIn::clone() const { return EaseBounceIn::create(inner_->clone()); }

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
  return createWrapping<EaseBounceOut>(action);
}

void EaseBounceOut::update(float t) { inner_->update(t >= 1.0f ? 1.0f : easing::bounceOut(t)); }

EaseBounceOut* EaseBounceOut::clone() const { return EaseBounceOut::create(inner_->clone()); }

}  // namespace engine
