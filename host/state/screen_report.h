// ScreenReport: what the running screen says about itself through Node::inspect (its named nodes
// and its members), turned into the dump's "nodes" and "members" objects; and the geometry the
// sim needs to find a named node on the device's screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/scene/inspector.h"
#include "host/state/state_json.h"

namespace engine {
class Node;
}

namespace sim {

// The running screen: the first child of the running scene (nullptr before the first scene).
engine::Node* runningScreen();

class ScreenReport : public engine::Inspector {
 public:
  // Collects the report of screen (nothing when screen is nullptr).
  explicit ScreenReport(const engine::Node* screen);

  void node(const std::string& name, const engine::Node* node) override;
  void member(const std::string& name, int value) override;
  void member(const std::string& name, float value) override;
  void member(const std::string& name, bool value) override;
  void member(const std::string& name, const std::string& value) override;
  void member(const std::string& name, const engine::Vec2& value) override;
  void member(const std::string& name, const engine::Size& value) override;
  void member(const std::string& name, const std::vector<int>& values) override;

  // Named node, nullptr when the screen names none such or reports it as null.
  const engine::Node* find(const std::string& name) const;
  // {"Name": {x, y, sx, sy, rotation, visible, opacity, color, z, tag, box, text | image}, ...}
  // in the screen's order; a null node is null.
  Json nodes() const;
  const Json& members() const { return members_; }

 private:
  const engine::Node* screen_;
  std::vector<std::pair<std::string, const engine::Node*>> nodes_;
  Json members_ = Json::object();
};

// Bounding box of node in screen's coordinates (through any parents in between).
engine::Rect boxInScreen(const engine::Node* node, const engine::Node* screen);

}  // namespace sim
