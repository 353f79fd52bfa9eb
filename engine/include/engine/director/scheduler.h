// Scheduler: per-frame callbacks of nodes and one-shot callbacks after a delay. A one-shot
// scheduled at time T with delay D runs in the first frame whose end time is at least T + D,
// with the elapsed time since scheduling. At most one pending run per (node, key). Everything of
// a node is dropped when the node dies.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ActionManager;
class Node;

class Scheduler {
 public:
  // Calls target->update(dt) every frame from the next one (once per node, however often asked).
  void scheduleUpdate(Node* target);
  // Stops those calls.
  void unscheduleUpdate(Node* target);
  // Keeps the first due time when (target, key) is already pending.
  void scheduleOnce(const std::function<void(float)>& callback, Node* target, float delay,
                    const std::string& key);
  // Drops the pending one-shot (target, key); nothing when there is none.
  void unschedule(const std::string& key, Node* target);
  // Drops the node's per-frame calls and every pending one-shot of it.
  void unscheduleAllForTarget(Node* target);
  // True while the one-shot (target, key) waits to run.
  bool isScheduled(const std::string& key, const Node* target) const;
  // One-shots waiting to run, of every node.
  size_t pendingCount() const;

  // One frame: per-frame callbacks (in the order they were scheduled), then due one-shots (in due
  // order), then the director's action manager. dt in seconds.
  void update(float dt);
  // Drops every per-frame call and every pending one-shot.
  void removeAll();
  // Seconds of frames advanced so far (double, no drift over long runs).
  double getTime() const { return time_; }
  // The action manager stepped at the end of update() (the director sets its own; none by
  // default, so a stand-alone scheduler steps no actions).
  void setActionManager(ActionManager* manager) { actionManager_ = manager; }

 private:
  struct UpdateEntry {
    Node* target;
    bool removed;
  };
  struct OnceEntry {
    std::function<void(float)> callback;
    Node* target;
    std::string key;
    double scheduledAt;
    double dueAt;
    bool removed;
  };
  std::vector<UpdateEntry> updates_;
  std::vector<OnceEntry> onces_;
  void compact();
  double time_ = 0;
  bool updating_ = false;
  ActionManager* actionManager_ = nullptr;
};

}  // namespace engine
