// Scene graph: child order by z and arrival, transforms and bounding boxes, enter/exit, drawing
// order, and what goes with a node when it dies.
#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/action_intervals.h"
#include "engine/actions/action_manager.h"
#include "engine/core/ref.h"
#include "engine/director/director.h"
#include "engine/director/scheduler.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"

using namespace engine;

namespace {

// Exercises nodes mostly without a running scene: tests build small trees and call enter, exit and
// visit by hand, then check order, geometry or counters. Every test starts from a reset director,
// which supplies the autorelease pool, the scheduler, the action manager and the event dispatcher.
// Created nodes belong to the pool until it is cleared, so a test that wants to watch a node die
// must clear the pool itself and hold its own reference.
class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override { Director::reset(); }
  void TearDown() override {
    // Nodes that only the pool still holds die here, before the director is reset.
    Director::getInstance()->getAutoreleasePool()->clear();
    Director::reset();
  }
};

// Appends its name to a shared list when drawn, and counts enter/exit and its death.
class Probe : public Node {
 public:
  bool init() override { return true; }
  // drawn must be set before the node is visited. It starts as null and is not checked here.
  void draw(Renderer*, const AffineTransform&) override { drawn->push_back(getName()); }
  void onEnter() override {
    Node::onEnter();
    ++enters;
  }
  void onExit() override {
    Node::onExit();
    ++exits;
  }
  ~Probe() override {
    // The counter is written at death, so it must outlive the probe.
    if (deaths != nullptr) ++*deaths;
  }
  std::vector<std::string>* drawn = nullptr;
  int* deaths = nullptr;
  int enters = 0, exits = 0;
};

// The result is held by the pool alone until a parent takes it.
Node* named(const std::string& name) {
  Node* n = Node::create();
  n->setName(name);
  return n;
}

// Reads the children in their stored order. The tests call it straight after a change, so they
// expect the list to be sorted without a visit first.
std::vector<std::string> childNames(Node* parent) {
  std::vector<std::string> out;
  for (Node* c : parent->getChildren()) out.push_back(c->getName());
  return out;
}

}  // namespace

TEST_F(NodeTest, ChildrenOrderedByZThenArrival) {
  Node* root = Node::create();
  root->addChild(named("a"), 5);
  root->addChild(named("b"), 0);
  root->addChild(named("c"), 5);
  root->addChild(named("d"), -1);
  root->addChild(named("e"), 0);
  // z -1 comes first, then b and e at 0, then a and c at 5, with equals in the order they were
  // added.
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"d", "b", "e", "a", "c"}));
  EXPECT_LT(root->getChildByName("a")->getArrivalOrder(),
            root->getChildByName("c")->getArrivalOrder());
}

TEST_F(NodeTest, ReorderCountsAsNewArrival) {
  Node* root = Node::create();
  root->addChild(named("a"), 1);
  root->addChild(named("b"), 1);
  root->addChild(named("c"), 1);
  // Same z as before, but it now arrives last among its equals.
  root->reorderChild(root->getChildByName("a"), 1);
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"b", "c", "a"}));
  // Setting the z that a node already has is not a no-op: it counts as a new arrival, just like
  // reorderChild.
  root->getChildByName("b")->setLocalZOrder(1);
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"c", "a", "b"}));
  // With a lower z, b goes ahead of both others whatever its arrival.
  root->getChildByName("b")->setLocalZOrder(0);
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(root->getChildByName("b")->getLocalZOrder(), 0);
}

TEST_F(NodeTest, TagsAndRemoval) {
  Node* root = Node::create();
  Node* child = Node::create();
  // The arguments after the child are its z, 2, and its tag, 65.
  root->addChild(child, 2, 65);
  EXPECT_EQ(child->getTag(), 65);
  EXPECT_EQ(child->getParent(), root);
  EXPECT_EQ(root->getChildByTag(65), child);
  EXPECT_EQ(root->getChildByTag(66), nullptr);
  // A node with a parent cannot be added elsewhere.
  Node* other = Node::create();
  other->addChild(child);
  EXPECT_EQ(child->getParent(), root);
  EXPECT_EQ(other->getChildrenCount(), 0u);

  child->removeFromParent();
  EXPECT_EQ(root->getChildrenCount(), 0u);
  EXPECT_EQ(child->getParent(), nullptr);  // still alive: the pool holds it until the drain
}

TEST_F(NodeTest, BoundingBoxHitTestIncludesEdges) {
  struct Case {
    const char* what;
    Vec2 position, anchor;
    float sx, sy;
    Rect box;
  };
  // Content 100 x 50 throughout.
  const Case cases[] = {
      {"plain", Vec2(10, 20), Vec2(0, 0), 1, 1, Rect(10, 20, 100, 50)},
      {"centred", Vec2(200, 100), Vec2(0.5f, 0.5f), 1, 1, Rect(150, 75, 100, 50)},
      {"scaled", Vec2(0, 0), Vec2(0, 0), 2, 0.5f, Rect(0, 0, 200, 25)},
      {"centred and scaled", Vec2(100, 100), Vec2(0.5f, 0.5f), 0.5f, 2, Rect(75, 50, 50, 100)},
      {"top right anchor", Vec2(100, 100), Vec2(1, 1), 1, 1, Rect(0, 50, 100, 50)},
      {"negative scale", Vec2(100, 100), Vec2(0, 0), -1, 1, Rect(0, 100, 100, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setPosition(c.position);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.sx, c.sy);
    // The box is in the parent's space, after anchor and scale. For "centred and scaled" the size
    // is 100 * 0.5 by 50 * 2 = 50 x 100, and half of that is taken off (100,100), giving the
    // corner (75,50). With a scale of -1 the content runs from x = 100 down to 0, and the box
    // still has its minimum on the left.
    Rect box = n->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), c.box.getMinX());
    EXPECT_FLOAT_EQ(box.getMinY(), c.box.getMinY());
    EXPECT_FLOAT_EQ(box.getMaxX(), c.box.getMaxX());
    EXPECT_FLOAT_EQ(box.getMaxY(), c.box.getMaxY());
    // Corners and edge midpoints hit; a step outside any edge misses.
    EXPECT_TRUE(box.containsPoint(Vec2(c.box.getMinX(), c.box.getMinY())));
    EXPECT_TRUE(box.containsPoint(Vec2(c.box.getMaxX(), c.box.getMaxY())));
    EXPECT_TRUE(box.containsPoint(Vec2(c.box.getMinX(), c.box.getMidY())));
    EXPECT_TRUE(box.containsPoint(Vec2(c.box.getMidX(), c.box.getMaxY())));
    // The step is small enough to show that the edge itself is the limit, with no margin around
    // it.
    EXPECT_FALSE(box.containsPoint(Vec2(c.box.getMinX() - 0.01f, c.box.getMidY())));
    EXPECT_FALSE(box.containsPoint(Vec2(c.box.getMaxX() + 0.01f, c.box.getMidY())));
    EXPECT_FALSE(box.containsPoint(Vec2(c.box.getMidX(), c.box.getMinY() - 0.01f)));
    EXPECT_FALSE(box.containsPoint(Vec2(c.box.getMidX(), c.box.getMaxY() + 0.01f)));
  }
}

TEST_F(NodeTest, RotationIsClockwise) {
  Node* n = Node::create();
  // Zero height leaves a line along +x, so the box after the turn shows just where that axis went.
  n->setContentSize(Size(10, 0));
  n->setRotation(90);
  // The node's +x axis points down in its parent after a clockwise quarter turn.
  Vec2 p = n->getNodeToParentTransform().apply(Vec2(10, 0));
  EXPECT_NEAR(p.x, 0, 1e-5f);
  EXPECT_NEAR(p.y, -10, 1e-5f);
  Rect box = n->getBoundingBox();
  // The box spans y from -10 to 0: its minimum is the far end of the line, not the node's origin.
  EXPECT_NEAR(box.getMinY(), -10, 1e-5f);
  EXPECT_NEAR(box.getMaxY(), 0, 1e-5f);
}

TEST_F(NodeTest, ConvertToNodeSpaceUndoesEveryAncestor) {
  Node* root = Node::create();
  Node* layer = Node::create();
  Node* button = Node::create();
  root->addChild(layer);
  layer->addChild(button);
  // With the scale of 2 set next, layer point (30,40) lands at world (100 + 30 * 2, 50 + 40 * 2) =
  // (160,130).
  layer->setPosition(100, 50);
  layer->setScale(2);
  button->setContentSize(Size(40, 20));
  // Position and rotation both refer to the anchor, so the centre stays at (30,40) in the layer
  // whatever the angle.
  button->setAnchorPoint(Vec2(0.5f, 0.5f));
  button->setPosition(30, 40);
  button->setRotation(30);

  // The button's centre is at layer (30,40), world (160,130).
  Vec2 centre = button->convertToNodeSpace(Vec2(160, 130));
  // The centre of a 40 x 20 node is (20,10) in its own space, where the origin is the bottom left
  // corner and not the anchor.
  EXPECT_NEAR(centre.x, 20, 1e-4f);
  EXPECT_NEAR(centre.y, 10, 1e-4f);
  Vec2 local(3, 17);
  // A point off the centre depends on the rotation too, so the round trip covers what the centre
  // cannot show.
  Vec2 back = button->convertToNodeSpace(button->convertToWorldSpace(local));
  EXPECT_NEAR(back.x, local.x, 1e-4f);
  EXPECT_NEAR(back.y, local.y, 1e-4f);
  // A layer-space point of the parent is what bounding-box hit tests compare against.
  EXPECT_TRUE(button->getBoundingBox().containsPoint(layer->convertToNodeSpace(Vec2(160, 130))));
}

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
  Probe* root = createWithInit<Probe>();
  Probe* child = createWithInit<Probe>();
  Probe* grandchild = createWithInit<Probe>();
  root->addChild(child);
  child->addChild(grandchild);
  // root has no parent to own it, so the test holds a reference of its own until the release at
  // the end.
  root->retain();
  // Called by hand in place of a scene. The children enter through Node::onEnter, which Probe
  // calls before counting.
  root->onEnter();
  EXPECT_TRUE(grandchild->isRunning());
  EXPECT_EQ(grandchild->enters, 1);

  // A node added to a running parent enters at once; removing it exits it.
  Probe* late = createWithInit<Probe>();
  child->addChild(late);
  EXPECT_TRUE(late->isRunning());
  // Keeps late readable after its parent lets go of it, whatever the pool does.
  late->retain();
  late->removeFromParent();
  EXPECT_FALSE(late->isRunning());
  EXPECT_EQ(late->exits, 1);
  late->release();

  root->onExit();
  EXPECT_FALSE(child->isRunning());
  EXPECT_EQ(grandchild->exits, 1);
  root->release();
}

TEST_F(NodeTest, VisitDrawsNegativeZFirstAndSkipsHiddenSubtrees) {
  std::vector<std::string> drawn;
  auto probe = [&](const std::string& name) {
    Probe* p = createWithInit<Probe>();
    p->setName(name);
    p->drawn = &drawn;
    return p;
  };
  Probe* root = probe("root");
  root->addChild(probe("front"), 1);
  root->addChild(probe("back"), -1);
  root->addChild(probe("zero"), 0);
  Probe* hidden = probe("hidden");
  // Visible itself, but left out because its parent is hidden.
  hidden->addChild(probe("under hidden"));
  hidden->setVisible(false);
  root->addChild(hidden, 2);
  Probe* behind = probe("behind back");
  // The z of -3 orders it only against its parent and siblings: it is drawn just before back.
  root->getChildByName("back")->addChild(behind, -3);

  // A null renderer will do here, because Probe::draw ignores it.
  root->visit(nullptr, AffineTransform::identity());
  // root comes between its children with negative z and the rest. zero precedes front although it
  // was added later.
  EXPECT_EQ(drawn, (std::vector<std::string>{"behind back", "back", "root", "zero", "front"}));
}

TEST_F(NodeTest, ReleasedNodeTakesItsActionsSchedulesListenersAndChildren) {
  int deaths = 0;
  Probe* node = createWithInit<Probe>();
  Probe* child = createWithInit<Probe>();
  node->deaths = &deaths;
  child->deaths = &deaths;
  node->addChild(child);
  // Must come before the pool is cleared, or node would die there. Afterwards the test holds the
  // only reference to node, and node the only one to child.
  node->retain();
  Director::getInstance()->getAutoreleasePool()->clear();

  // Nothing steps the director before the release, so the actions and the one-second callback are
  // all still pending when the nodes die.
  node->runAction(MoveTo::create(1.0f, Vec2(10, 10)));
  child->runAction(ScaleTo::create(1.0f, 2.0f));
  node->scheduleOnce([](float) {}, 1.0f, "later");
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [](Touch*, Event*) { return true; };
  node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
  ASSERT_EQ(node->getNumberOfRunningActions(), 1u);
  ASSERT_TRUE(node->isScheduled("later"));
  ASSERT_EQ(node->getEventDispatcher()->listenerCountForTarget(node), 1u);

  // Fetched up front because the managers can no longer be reached through node once it is
  // released.
  Director* director = Director::getInstance();
  // The addresses are kept only as lookup keys and must not be dereferenced after the release.
  const Node* gone = node;
  const Node* goneChild = child;
  node->release();
  // One release ends both: node goes with its last reference and takes child along.
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(gone), 0u);
  EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(goneChild), 0u);
  EXPECT_FALSE(director->getScheduler()->isScheduled("later", gone));
  EXPECT_EQ(director->getEventDispatcher()->listenerCountForTarget(gone), 0u);
  // Stepping afterwards touches nothing of the dead nodes.
  director->getActionManager()->update(0.5f);
}
