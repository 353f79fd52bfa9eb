// Inspector: how a screen reports its named nodes and members to a host (the scripted host's
// state dump, the browser page's state function). Screens call these from Node::inspect.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class Node;

class Inspector {
 public:
  virtual ~Inspector() = default;
  // A node the screen names, e.g. "Play_Btn", "Letter_Tile[3]". nullptr nodes are reported as null.
  virtual void node(const std::string& name, const Node* node) = 0;
  // Scalar and array members by their names, one overload per kind of value.
  virtual void member(const std::string& name, int value) = 0;
  virtual void member(const std::string& name, float value) = 0;
  virtual void member(const std::string& name, bool value) = 0;
  virtual void member(const std::string& name, const std::string& value) = 0;
  virtual void member(const std::string& name, const Vec2& value) = 0;
  virtual void member(const std::string& name, const Size& value) = 0;
  virtual void member(const std::string& name, const std::vector<int>& values) = 0;
};

}  // namespace engine
