// ActionManager: steps the running actions of every node once per frame; a node's actions go
// when the node dies or stops them.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  // Retains the action and starts it on target.
  void addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  // Steps every action by dt; finished actions are removed. Safe against actions and nodes that
  // are added or removed while it runs.
  void update(float dt);
  void removeAll();

 private:
  // Actions are retained by hand, not RefPtr: removal during a step only marks an entry, and a
  // removed action is released only once the list is compacted.
  struct Entry {
    Action* action;
    Node* target;
    bool removed;
  };
  std::vector<Entry> entries_;
  bool updating_ = false;
};

}  // namespace engine
