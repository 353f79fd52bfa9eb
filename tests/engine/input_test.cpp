// Event dispatcher: scene-graph priority, touch claiming and swallowing, keyboard delivery,
// pausing per node, listeners going with their nodes, and removal during dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine_test_support.h"

namespace {

using engine::EventListenerKeyboard;
using engine::EventListenerTouchOneByOne;
using engine::KeyCode;
using engine::Node;
using engine::TouchPhase;
using engine::Vec2;
using enginetest::EngineTest;
using enginetest::ProbeNode;
using enginetest::ProbeScene;

// Runs a probe scene and sends touches and keys through the director's dispatcher, either at once
// or queued for the next frame. Tests build nodes with addNode, attach listeners with
// listenTouches or listenKeys, then fire input and compare the shared events log, whose order
// shows who was asked and when. Nodes must be named before they get a listener, because the name
// is copied into the callbacks. Tests about lifetime must call drain first, since until then the
// autorelease pool keeps removed nodes alive.
class InputTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base set-up must come first: it resets the director and gives it the view that the scene
    // then runs on.
    EngineTest::SetUp();
    scene = ProbeScene::create();
    // Most tests dispatch without stepping a frame, so they rely on the scene being active as soon
    // as this returns.
    director()->runWithScene(scene);
  }
  engine::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

  // Returns a borrowed pointer. The pool and the parent hold the node, so after drain the parent
  // is the only owner and removing the node destroys it. Pass deaths to count that.
  Node* addNode(Node* parent, const std::string& name, int z = 0, int* deaths = nullptr) {
    Node* n = ProbeNode::create(deaths);
    n->setName(name);
    parent->addChild(n, z);
    return n;
  }
  // A touch listener on node that logs "name:phase" and claims when claim is set.
  EventListenerTouchOneByOne* listenTouches(Node* node, bool claim, bool swallow = false) {
    auto* l = EventListenerTouchOneByOne::create();
    // Copied rather than read from the node later, so the callbacks never need the node itself.
    std::string name = node->getName();
    l->onTouchBegan = [this, name, claim](engine::Touch*, engine::Event*) {
      events.push_back(name + ":began");
      // The return value is the claim: only a listener that returns true here gets the later
      // phases of the touch.
      return claim;
    };
    l->onTouchMoved = [this, name](engine::Touch*, engine::Event*) {
      events.push_back(name + ":moved");
    };
    l->onTouchEnded = [this, name](engine::Touch*, engine::Event*) {
      events.push_back(name + ":ended");
    };
    l->onTouchCancelled = [this, name](engine::Touch*, engine::Event*) {
      events.push_back(name + ":cancelled");
    };
    l->setSwallowTouches(swallow);
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  EventListenerKeyboard* listenKeys(Node* node) {
    auto* l = EventListenerKeyboard::create();
    std::string name = node->getName();
    l->onKeyPressed = [this, name](KeyCode k, engine::Event*) {
      events.push_back(name + ":down" + std::to_string(static_cast<int>(k)));
    };
    l->onKeyReleased = [this, name](KeyCode k, engine::Event*) {
      events.push_back(name + ":up" + std::to_string(static_cast<int>(k)));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
  }
  // Dispatches a whole touch synchronously, so events is complete on return. The move and end are
  // sent even when nobody claimed the touch, which lets tests show that they are then dropped.
  void tap(int id = 0) {
    dispatcher()->dispatchTouch(TouchPhase::Began, id, Vec2(10, 10));
    dispatcher()->dispatchTouch(TouchPhase::Moved, id, Vec2(12, 12));
    dispatcher()->dispatchTouch(TouchPhase::Ended, id, Vec2(12, 12));
  }

  ProbeScene* scene = nullptr;
  // One log for all listeners, so it also records the order between nodes and between touches and
  // keys.
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(InputTest, TheNodeDrawnOnTopIsAskedFirst) {
  // Drawing order: back, backKid, layer, mid, front, frontKid (children with z < 0 before their
  // parent, the others after it, equal z by arrival). Invisible nodes still take part.
  Node* layer = addNode(scene, "layer");
  Node* front = addNode(layer, "front", 1);
  Node* back = addNode(layer, "back", -1);
  Node* mid = addNode(layer, "mid", 0);
  Node* frontKid = addNode(front, "frontKid", 0);
  // The z of 5 counts only among the children of back. It puts backKid above back but not above
  // layer.
  Node* backKid = addNode(back, "backKid", 5);
  front->setVisible(false);
  // The order of registration differs from both the drawing order and its reverse, so the expected
  // result can come only from the scene graph.
  for (Node* n : {layer, front, back, mid, backKid, frontKid}) listenTouches(n, false);
  tap();
  EXPECT_EQ(events, (Events{"frontKid:began", "front:began", "mid:began", "layer:began",
                            "backKid:began", "back:began"}));
}

TEST_F(InputTest, EqualZFollowsArrivalAndAReorderIsANewArrival) {
  Node* a = addNode(scene, "a");
  Node* b = addNode(scene, "b");
  listenTouches(a, false);
  listenTouches(b, false);
  tap();
  EXPECT_EQ(events, (Events{"b:began", "a:began"}));
  events.clear();
  // The z stays 0, yet a now counts as the latest arrival, is drawn on top and is asked first.
  scene->reorderChild(a, 0);
  tap();
  EXPECT_EQ(events, (Events{"a:began", "b:began"}));
}

TEST_F(InputTest, AClaimedTouchGetsItsMovesAndEndUnclaimedOnesDoNot) {
  Node* low = addNode(scene, "low");
  Node* high = addNode(scene, "high");
  listenTouches(low, false);
  listenTouches(high, true);
  tap();
  // Without swallowing the lower listener is still asked, but only the claimer follows the touch.
  EXPECT_EQ(events, (Events{"high:began", "low:began", "high:moved", "high:ended"}));
}

TEST_F(InputTest, SeveralListenersMayClaimTheSameTouch) {
  Node* low = addNode(scene, "low");
  Node* high = addNode(scene, "high");
  listenTouches(low, true);
  listenTouches(high, true);
  tap();
  // Each phase goes to both claimers before the next phase starts, with the upper one first every
  // time.
  EXPECT_EQ(events, (Events{"high:began", "low:began", "high:moved", "low:moved", "high:ended",
                            "low:ended"}));
}

TEST_F(InputTest, ASwallowingClaimStopsLowerListenersAtBegan) {
  Node* low = addNode(scene, "low");
  Node* high = addNode(scene, "high");
  listenTouches(low, true);
  listenTouches(high, true, /*swallow=*/true);
  tap();
  // low would have claimed the touch, but it is never asked.
  EXPECT_EQ(events, (Events{"high:began", "high:moved", "high:ended"}));
  // Swallowing without a claim lets the touch through.
  events.clear();
  // Added last at equal z, so it lies above high and is asked before it.
  Node* top = addNode(scene, "top");
  listenTouches(top, false, /*swallow=*/true);
  tap();
  EXPECT_EQ(events, (Events{"top:began", "high:began", "high:moved", "high:ended"}));
}

TEST_F(InputTest, TouchesAreTrackedPerFinger) {
  Node* n = addNode(scene, "n");
  listenTouches(n, true);
  dispatcher()->dispatchTouch(TouchPhase::Began, 1, Vec2(1, 1));
  // Finger 2 has no claim on record, and its end must not close the touch of finger 1.
  dispatcher()->dispatchTouch(TouchPhase::Ended, 2, Vec2(1, 1));  // never went down
  dispatcher()->dispatchTouch(TouchPhase::Ended, 1, Vec2(1, 1));
  dispatcher()->dispatchTouch(TouchPhase::Moved, 1, Vec2(1, 1));  // already up
  EXPECT_EQ(events, (Events{"n:began", "n:ended"}));
}

TEST_F(InputTest, TouchLocationsAreConvertedToDesignUnits) {
  // Replaces the fixture's view with one whose pixels differ from design units. With the default
  // 768 x 1024 frame the scale would be 1 and hide a missing conversion.
  useFrame(engine::Size(1080, 1920));
  Node* n = addNode(scene, "n");
  auto* l = EventListenerTouchOneByOne::create();
  Vec2 began, ended, start, inView;
  l->onTouchBegan = [&](engine::Touch* t, engine::Event* e) {
    began = t->getLocation();
    // The event names the node that the listener was added for.
    EXPECT_EQ(e->getCurrentTarget(), n);
    return true;
  };
  l->onTouchEnded = [&](engine::Touch* t, engine::Event*) {
    ended = t->getLocation();
    start = t->getStartLocation();
    inView = t->getLocationInView();
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
  dispatcher()->dispatchTouch(TouchPhase::Began, 0, Vec2(540, 960));
  dispatcher()->dispatchTouch(TouchPhase::Ended, 0, Vec2(1080, 0));
  // The scale is 1920 / 1024 = 1.875, so x = 540 / 1.875 = 288 and y = 1024 - 960 / 1.875 = 512.
  EXPECT_FLOAT_EQ(began.x, 288);
  EXPECT_FLOAT_EQ(began.y, 512);
  EXPECT_FLOAT_EQ(ended.x, 576);
  // View y 0 is the top edge, which is 1024 in design units, where y runs upwards. The first point
  // lies at mid-height and could not show this flip.
  EXPECT_FLOAT_EQ(ended.y, 1024);
  // The start stays at the first point although the touch has moved on.
  EXPECT_EQ(start, began);
  // The location in view keeps the raw pixels.
  EXPECT_EQ(inView, Vec2(1080, 0));
}

TEST_F(InputTest, KeysReachEveryActiveKeyboardListenerInPriorityOrder) {
  Node* low = addNode(scene, "low");
  Node* high = addNode(scene, "high");
  listenKeys(low);
  listenKeys(high);
  dispatcher()->dispatchKey(KeyCode::KEY_BACK, true);
  dispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
  // Keys have no claiming: high handles each one first and low still gets it.
  EXPECT_EQ(events, (Events{"high:down6", "low:down6", "high:up6", "low:up6"}));
  EXPECT_EQ(KeyCode::KEY_BACK, KeyCode::KEY_ESCAPE);
}

TEST_F(InputTest, KeyCodesForLetters) {
  EXPECT_EQ(engine::keyCodeForLetter('A'), KeyCode::KEY_A);
  EXPECT_EQ(engine::keyCodeForLetter('Z'), KeyCode::KEY_Z);
  EXPECT_EQ(engine::keyCodeForLetter('q'), KeyCode::KEY_Q);
  EXPECT_EQ(engine::keyCodeForLetter('1'), KeyCode::KEY_NONE);
  // '@' is the character just before 'A' in ASCII, so this checks the lower bound of the letter
  // range.
  EXPECT_EQ(engine::keyCodeForLetter('@'), KeyCode::KEY_NONE);
}

TEST_F(InputTest, PausingANodeSilencesOnlyItsOwnListeners) {
  Node* layer = addNode(scene, "layer");
  Node* child = addNode(layer, "child");
  listenTouches(layer, true);
  listenKeys(layer);
  listenTouches(child, false);
  // Covers both the touch and the keyboard listener of layer, but not those of its child.
  dispatcher()->pauseEventListenersForTarget(layer);
  tap();
  // A release with no press before it is still delivered, as the second half of this test shows.
  dispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
  EXPECT_EQ(events, (Events{"child:began"}));
  events.clear();
  dispatcher()->resumeEventListenersForTarget(layer);
  tap();
  dispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
  EXPECT_EQ(events,
            (Events{"child:began", "layer:began", "layer:moved", "layer:ended", "layer:up6"}));
}

TEST_F(InputTest, DisabledListenersAndNodesOutsideTheRunningSceneAreSkipped) {
  Node* inScene = addNode(scene, "inScene");
  // Never gets a parent, so it belongs to no scene at all, while elsewhere below sits in a scene
  // that is not running.
  Node* detached = ProbeNode::create();
  detached->setName("detached");
  ProbeScene* other = ProbeScene::create();
  Node* elsewhere = addNode(other, "elsewhere");
  listenTouches(inScene, false)->setEnabled(false);
  // This listener and the next would claim, so if either were asked the log would show its moves
  // and end as well.
  listenTouches(detached, true);
  listenTouches(elsewhere, true);
  Node* on = addNode(scene, "on");
  listenTouches(on, false);
  tap();
  EXPECT_EQ(events, (Events{"on:began"}));
}

TEST_F(InputTest, ListenersGoWithTheirNode) {
  Node* n = addNode(scene, "n", 0, &deaths);
  listenTouches(n, true);
  listenKeys(n);
  // Leaves the scene as the only owner. Without this the pool would keep n alive and the death
  // count below would be 0.
  drain();
  EXPECT_EQ(dispatcher()->listenerCountForTarget(n), 2u);
  n->removeFromParent();
  ASSERT_EQ(deaths, 1);
  // n is dangling from here on and serves only as the key of the lookup.
  EXPECT_EQ(dispatcher()->listenerCountForTarget(n), 0u);
  tap();
  dispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
  EXPECT_TRUE(events.empty());
}

TEST_F(InputTest, NodeDyingWhileItsTouchIsClaimedIsSafe) {
  Node* n = addNode(scene, "n", 0, &deaths);
  listenTouches(n, true);
  drain();
  dispatcher()->dispatchTouch(TouchPhase::Began, 0, Vec2(1, 1));
  n->removeFromParent();
  ASSERT_EQ(deaths, 1);
  // The claim was made before the node died, so the dispatcher must have dropped it by now or this
  // would call a listener of a dead node.
  dispatcher()->dispatchTouch(TouchPhase::Moved, 0, Vec2(2, 2));
  dispatcher()->dispatchTouch(TouchPhase::Ended, 0, Vec2(2, 2));
  EXPECT_EQ(events, (Events{"n:began"}));
}

TEST_F(InputTest, ListenersRemovedOrKilledDuringDispatchAreSkipped) {
  Node* low = addNode(scene, "low", 0, &deaths);
  Node* mid = addNode(scene, "mid");
  Node* high = addNode(scene, "high");
  listenTouches(low, true);
  EventListenerTouchOneByOne* midListener = listenTouches(mid, true);
  midListener->retain();  // kept by the test so that it can be added again
  // The top listener removes the middle listener and kills the lowest node; then it removes its
  // own node from the scene while its callback is still running.
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](engine::Touch*, engine::Event*) {
    events.push_back("high:began");
    // low and mid are both due after high in the dispatch under way, so they have to be skipped
    // even though they were present when it began.
    dispatcher()->removeEventListener(midListener);
    low->removeFromParent();
    high->removeFromParent();
    return true;
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, high);
  // Must come before the tap. It leaves the nodes to the scene, so that removing low inside the
  // callback really destroys it.
  drain();
  tap();
  // Only low carries the counter, so the end of high is not counted here.
  EXPECT_EQ(deaths, 1);
  // high claimed the touch, but its node left the scene in the callback, so no move or end
  // follows.
  EXPECT_EQ(events, (Events{"high:began"}));
  EXPECT_EQ(dispatcher()->listenerCountForTarget(mid), 0u);
  // Re-adding the removed listener works.
  dispatcher()->addEventListenerWithSceneGraphPriority(midListener, mid);
  events.clear();
  tap();
  EXPECT_EQ(events, (Events{"mid:began", "mid:moved", "mid:ended"}));
  // Balances the retain above.
  midListener->release();
}

TEST_F(InputTest, StopPropagationEndsTheBegan) {
  Node* low = addNode(scene, "low");
  Node* high = addNode(scene, "high");
  listenTouches(low, true);
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](engine::Touch*, engine::Event* e) {
    events.push_back("high:began");
    // Ends the round without a claim: low is not asked although this listener returns false.
    e->stopPropagation();
    return false;
  };
  dispatcher()->addEventListenerWithSceneGraphPriority(l, high);
  tap();
  EXPECT_EQ(events, (Events{"high:began"}));
}

TEST_F(InputTest, QueuedInputWaitsForDispatchQueuedAndKeepsItsOrder) {
  Node* n = addNode(scene, "n");
  listenTouches(n, true);
  listenKeys(n);
  dispatcher()->queueTouch(TouchPhase::Began, 0, Vec2(1, 1));
  // Touches and keys share one queue, so the key stays between the two touch phases.
  dispatcher()->queueKey(KeyCode::KEY_A, true);
  dispatcher()->queueTouch(TouchPhase::Ended, 0, Vec2(1, 1));
  EXPECT_TRUE(events.empty());
  frames(1);
  EXPECT_EQ(events, (Events{"n:began", "n:down124", "n:ended"}));
  events.clear();
  // Delivery empties the queue, so a second frame repeats nothing.
  frames(1);
  EXPECT_TRUE(events.empty());
}

TEST_F(InputTest, CancelAllTouchesEndsClaimedTouches) {
  Node* n = addNode(scene, "n");
  listenTouches(n, true);
  dispatcher()->dispatchTouch(TouchPhase::Began, 0, Vec2(1, 1));
  // Calls onTouchCancelled on the claimer and forgets the claim, so the end dispatched next
  // reaches nobody.
  dispatcher()->cancelAllTouches();
  dispatcher()->dispatchTouch(TouchPhase::Ended, 0, Vec2(1, 1));
  EXPECT_EQ(events, (Events{"n:began", "n:cancelled"}));
}

}  // namespace
