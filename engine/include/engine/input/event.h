// Event: what a listener callback receives besides the touch or key.
#pragma once

namespace engine {

class Node;

class Event {
 public:
  enum class Type { Touch, Keyboard };
  explicit Event(Type type) : type_(type) {}
  Type getType() const { return type_; }
  // Stops the event from reaching further listeners.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  // Node of the listener being called.
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* n) { currentTarget_ = n; }

 private:
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

}  // namespace engine
