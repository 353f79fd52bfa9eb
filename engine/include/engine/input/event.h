// Event: what a listener callback receives besides the touch or key.
#pragma once

namespace engine {

class Node;

class Event {
 public:
  enum class Type { Touch, Keyboard };
  // An event of type, not stopped, with no current target.
  explicit Event(Type type) : type_(type) {}
  // Touch or Keyboard.
  Type getType() const { return type_; }
  // Stops the event from reaching further listeners.
  void stopPropagation() { stopped_ = true; }
  // True once a listener called stopPropagation.
  bool isStopped() const { return stopped_; }
  // Node of the listener being called.
  Node* getCurrentTarget() const { return currentTarget_; }
  // Set by the dispatcher before each listener is called.
  void setCurrentTarget(Node* n) { currentTarget_ = n; }

 private:
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

}  // namespace engine
