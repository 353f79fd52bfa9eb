// Scheduler: per-frame callbacks and one-shot callbacks of nodes, stepped once per frame.
// Callbacks may schedule, unschedule or kill nodes while it iterates: entries are only marked
// removed during update() and compacted afterwards, and each callback is copied before it runs
// because the entry vector may grow under it.
#include "engine/director/scheduler.h"

#include <algorithm>

#include "engine/actions/action_manager.h"
#include "engine/scene/node.h"

namespace engine {

namespace {
// Frame end times are sums of float frame lengths; this absorbs their drift against due times.
constexpr double kDueEpsilon = 1e-4;
}  // namespace

void Scheduler::scheduleUpdate(Node* target) {
  if (target == nullptr) return;
  for (const UpdateEntry& e : updates_) {
    if (!e.removed && e.target == target) return;
  }
  updates_.push_back({target, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
  for (UpdateEntry& e : updates_) {
    if (e.target == target) e.removed = true;
  }
  if (!updating_) compact();
}

void Scheduler::scheduleOnce(const std::function<void(float)>& callback, Node* target, float delay,
                             const std::string& key) {
  if (target == nullptr || !callback) return;
  if (isScheduled(key, target)) return;  // keep the first due time
  if (delay < 0) delay = 0;
  onces_.push_back({callback, target, key, time_, time_ + static_cast<double>(delay), false});
}

void Scheduler::unschedule(const std::string& key, Node* target) {
  for (OnceEntry& e : onces_) {
    if (e.target == target && e.key == key) e.removed = true;
  }
  if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  for (UpdateEntry& e : updates_) {
    if (e.target == target) e.removed = true;
  }
  for (OnceEntry& e : onces_) {
    if (e.target == target) e.removed = true;
  }
  if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
  for (const OnceEntry& e : onces_) {
    if (!e.removed && e.target == target && e.key == key) return true;
  }
  return false;
}

size_t Scheduler::pendingCount() const {
  size_t n = 0;
  for (const OnceEntry& e : onces_) {
    if (!e.removed) ++n;
  }
  return n;
}

void Scheduler::update(float dt) {
  if (updating_) return;  // a callback stepping the scheduler again would run everything twice
  updating_ = true;
  time_ += dt;

  // Per-frame callbacks that existed when the frame began, in scheduling order.
  const size_t updateCount = updates_.size();
  for (size_t i = 0; i < updateCount; ++i) {
    if (updates_[i].removed) continue;
    updates_[i].target->update(dt);
  }

  // One-shots due by the end of this frame, earliest first (ties in scheduling order). Ones
  // scheduled by these callbacks wait for a later frame even with a zero delay.
  std::vector<size_t> due;
  for (size_t i = 0; i < onces_.size(); ++i) {
    const OnceEntry& e = onces_[i];
    if (!e.removed && e.dueAt <= time_ + kDueEpsilon) due.push_back(i);
  }
  std::stable_sort(due.begin(), due.end(),
                   [this](size_t a, size_t b) { return onces_[a].dueAt < onces_[b].dueAt; });
  for (size_t index : due) {
    if (onces_[index].removed) continue;  // unscheduled or its node died meanwhile
    onces_[index].removed = true;         // no longer pending: the callback may schedule it anew
    std::function<void(float)> callback = onces_[index].callback;
    float elapsed = static_cast<float>(time_ - onces_[index].scheduledAt);
    callback(elapsed);
  }

  updating_ = false;
  compact();

  if (actionManager_ != nullptr) actionManager_->update(dt);
}

void Scheduler::removeAll() {
  for (UpdateEntry& e : updates_) e.removed = true;
  for (OnceEntry& e : onces_) e.removed = true;
  if (!updating_) compact();
}

void Scheduler::compact() {
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                [](const UpdateEntry& e) { return e.removed; }),
                 updates_.end());
  onces_.erase(
      std::remove_if(onces_.begin(), onces_.end(), [](const OnceEntry& e) { return e.removed; }),
      onces_.end());
}

}  // namespace engine
