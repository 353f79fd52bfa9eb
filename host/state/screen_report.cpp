// ScreenReport: the running screen's named nodes and members as JSON, and node geometry in the
// screen's coordinates.
#include "host/state/screen_report.h"

#include <cstring>

#include "engine/director/director.h"
#include "engine/scene/label.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace sim {

// Takes a snapshot of the running screen by letting it describe itself: the constructor hands the
// report to the screen's inspect, which calls back node() and member(), and the results are then
// read through find(), nodes() and members(). Node pointers are borrowed, so find() and nodes()
// need the nodes to be still alive. The screen is the running scene's first child, null without a
// scene or a child.
engine::Node* runningScreen() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  const std::vector<engine::Node*>& children = scene->getChildren();
  return children.empty() ? nullptr : children.front();
}

// Starts from the node's own content rectangle at (0, 0); position, scale and rotation come in
// through the transforms, node to world and then world to screen. An unrotated 100 x 50 node
// scaled by 2, under plain parents, gives a 200 x 100 box. With a null screen the box stays in
// world coordinates.
engine::Rect boxInScreen(const engine::Node* node, const engine::Node* screen) {
  engine::AffineTransform toScreen = node->getNodeToWorldTransform();
  if (screen != nullptr) toScreen = screen->getWorldToNodeTransform().concat(toScreen);
  const engine::Size& size = node->getContentSize();
  return toScreen.applyToRect(engine::Rect(0, 0, size.width, size.height));
}

// nodes_ and members_ are initialised before this body runs, so the callbacks from inspect can
// already fill them.
ScreenReport::ScreenReport(const engine::Node* screen) : screen_(screen) {
  if (screen_ != nullptr) screen_->inspect(*this);
}

// Null nodes and repeated names are kept as they come: find() returns the first entry of a name,
// while in nodes() the last one wins.
void ScreenReport::node(const std::string& name, const engine::Node* node) {
  nodes_.emplace_back(name, node);
}

void ScreenReport::member(const std::string& name, int value) { members_[name] = value; }
// JSON holds the float widened to double, so 0.1f is written as 0.10000000149011612.
void ScreenReport::member(const std::string& name, float value) { members_[name] = value; }
void ScreenReport::member(const std::string& name, bool value) { members_[name] = value; }

void ScreenReport::member(const std::string& name, const std::string& value) {
  members_[name] = value;
}

void ScreenReport::member(const std::string& name, const engine::Vec2& value) {
  members_[name] = {{"x", value.x}, {"y", value.y}};
}

void ScreenReport::member(const std::string& name, const engine::Size& value) {
  members_[name] = {{"width", value.width}, {"height", value.height}};
}

void ScreenReport::member(const std::string& name, const std::vector<int>& values) {
  members_[name] = values;
}

const engine::Node* ScreenReport::find(const std::string& name) const {
  for (const auto& entry : nodes_) {
    if (entry.first == name) return entry.second;
  }
  return nullptr;
}

namespace {

// The image a sprite shows; for a button, its normal image (its first sprite child).
const char* imageOf(const engine::Node* node) {
  // The casts below are unchecked and rest on this name, so only an exact match may reach them.
  const char* cls = node->getClassName();
  if (std::strcmp(cls, "Sprite") == 0) {
    return static_cast<const engine::Sprite*>(node)->getFileName().c_str();
  }
  if (std::strcmp(cls, "Button") == 0) {
    // getChildren only brings the children into drawing order; it changes nothing else.
    for (engine::Node* child : const_cast<engine::Node*>(node)->getChildren()) {
      if (std::strcmp(child->getClassName(), "Sprite") == 0) {
        return static_cast<const engine::Sprite*>(child)->getFileName().c_str();
      }
    }
  }
  return nullptr;
}

}  // namespace

Json ScreenReport::nodes() const {
  Json out = Json::object();
  for (const auto& entry : nodes_) {
    const engine::Node* n = entry.second;
    if (n == nullptr) {
      out[entry.first] = nullptr;
      continue;
    }
    // The box is in the screen's coordinates, while x and y below are the node's own position
    // under its parent.
    engine::Rect box = boxInScreen(n, screen_);
    const engine::Color3B& c = n->getColor();
    Json j = {{"class", n->getClassName()},
              {"x", n->getPositionX()},
              {"y", n->getPositionY()},
              {"sx", n->getScaleX()},
              {"sy", n->getScaleY()},
              {"rotation", n->getRotation()},
              {"visible", n->isVisible()},
              {"opacity", n->getOpacity()},
              {"color", {c.r, c.g, c.b}},
              {"z", n->getLocalZOrder()},
              {"tag", n->getTag()},
              {"box", {box.origin.x, box.origin.y, box.size.width, box.size.height}}};
    if (std::strcmp(n->getClassName(), "Label") == 0) {
      j["text"] = static_cast<const engine::Label*>(n)->getString();
    } else if (const char* image = imageOf(n)) {
      j["image"] = image;
    }
    out[entry.first] = std::move(j);
  }
  return out;
}

}  // namespace sim
