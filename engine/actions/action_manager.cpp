// ActionManager: steps every running action once per frame. Removal during a step only marks
// the entry; the list is compacted (and removed actions released) after the step.
#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/actions/action.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target) {
  if (action == nullptr || target == nullptr) return;
  for (const Entry& e : entries_) {
    if (e.action == action && !e.removed) return;  // already running: actions are single-use
  }
  action->retain();
  entries_.push_back({action, target, false});
  action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
  if (action == nullptr) return;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.action != action || e.removed) continue;
    if (updating_) {
      e.removed = true;
      e.target = nullptr;
    } else {
      Action* a = e.action;
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      a->release();
    }
    return;
  }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  if (target == nullptr) return;
  if (updating_) {
    for (Entry& e : entries_) {
      if (e.target == target) {
        e.removed = true;
        e.target = nullptr;
      }
    }
    return;
  }
  std::vector<Action*> dropped;
  auto keep = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    if (e.target != target) return false;
    dropped.push_back(e.action);
    return true;
  });
  entries_.erase(keep, entries_.end());
  for (Action* a : dropped) a->release();
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !e.removed && e.target == target;
  }));
}

void ActionManager::update(float dt) {
  if (updating_) return;
  updating_ = true;
  // Actions added during this step start stepping next frame.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (entries_[i].removed) continue;
    Action* action = entries_[i].action;
    action->step(dt);
    // Index again: the step may have added entries and moved the vector.
    if (!entries_[i].removed && action->isDone()) {
      action->stop();
      entries_[i].removed = true;
      entries_[i].target = nullptr;
    }
  }
  updating_ = false;
  std::vector<Action*> dropped;
  auto keep = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    if (!e.removed) return false;
    dropped.push_back(e.action);
    return true;
  });
  entries_.erase(keep, entries_.end());
  // Released last: a dying action must not see a half-compacted list.
  for (Action* a : dropped) a->release();
}

void ActionManager::removeAll() {
  if (updating_) {
    for (Entry& e : entries_) {
      e.removed = true;
      e.target = nullptr;
    }
    return;
  }
  std::vector<Entry> entries;
  entries.swap(entries_);
  for (Entry& e : entries) e.action->release();
}

}  // namespace engine
