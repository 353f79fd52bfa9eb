// Actions: easing curves, end states (also across one large step), sequence hand-over, repeat,
// and the action manager's bookkeeping when nodes and actions come and go mid-step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/actions/action_intervals.h"
#include "engine/actions/action_manager.h"
#include "engine/actions/easing.h"
#include "engine/core/ref.h"
#include "engine/director/director.h"
#include "engine/scene/node.h"

using namespace engine;

namespace {

class ActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::reset();
    node = Node::create();
    node->retain();
  }
  void TearDown() override {
    node->release();
    Director::getInstance()->getAutoreleasePool()->clear();
    Director::reset();
  }
  ActionManager* manager() { return Director::getInstance()->getActionManager(); }
  // Steps the director's action manager `frames` times by dt.
  void step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) manager()->update(dt);
  }
  Node* node = nullptr;
};

// Records the progress values it is given and counts its death.
class ProgressProbe : public ActionInterval {
 public:
  static ProgressProbe* create(float duration, std::vector<float>* seen, int* deaths = nullptr) {
    ProgressProbe* p = new ProgressProbe();
    p->initWithDuration(duration);
    p->seen_ = seen;
    p->deaths_ = deaths;
    p->autorelease();
    return p;
  }
  void update(float t) override {
    if (seen_ != nullptr) seen_->push_back(t);
    if (onUpdate) onUpdate(t);
  }
  ProgressProbe* clone() const override { return create(duration_, seen_, deaths_); }
  ~ProgressProbe() override {
    if (deaths_ != nullptr) ++*deaths_;
  }
  std::function<void(float)> onUpdate;

 private:
  std::vector<float>* seen_ = nullptr;
  int* deaths_ = nullptr;
};

}  // namespace

TEST(EasingTest, CurvesAtStartMiddleAndEnd) {
  struct Case {
    const char* name;
    float (*f)(float);
    float at0, atHalf, at1;
  };
  const Case cases[] = {
      {"backInOut", easing::backInOut, 0.0f, 0.5f, 1.0f},
      {"bounceOut", easing::bounceOut, 0.0f, 0.765625f, 1.0f},
      {"bounceIn", easing::bounceIn, 0.0f, 0.234375f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.f(0.0f), c.at0, 1e-5f);
    EXPECT_NEAR(c.f(0.5f), c.atHalf, 1e-5f);
    EXPECT_NEAR(c.f(1.0f), c.at1, 1e-5f);
  }
  // The bounce touches down (value 1 for bounceOut) where its arcs meet.
  EXPECT_NEAR(easing::bounceOut(1.0f / 2.75f), 1.0f, 1e-5f);
  EXPECT_NEAR(easing::bounceOut(2.0f / 2.75f), 1.0f, 1e-5f);
}

TEST(EasingTest, BackInOutOvershootsAtBothEnds) {
  // Dips below 0 after the start and rises above 1 before the end, by the same amount.
  EXPECT_LT(easing::backInOut(0.1f), 0.0f);
  EXPECT_GT(easing::backInOut(0.9f), 1.0f);
  EXPECT_NEAR(easing::backInOut(0.1f), 1.0f - easing::backInOut(0.9f), 1e-5f);
  float lowest = 1, highest = 0;
  for (int i = 0; i <= 100; ++i) {
    lowest = std::min(lowest, easing::backInOut(i / 100.0f));
    highest = std::max(highest, easing::backInOut(i / 100.0f));
  }
  // The 1.70158 * 1.525 overshoot dips about 10% of the range.
  EXPECT_NEAR(lowest, -0.0998f, 2e-3f);
  EXPECT_NEAR(highest, 1.0998f, 2e-3f);
}

TEST_F(ActionsTest, EndStatesAreExactWithSmallAndLargeSteps) {
  struct Case {
    const char* what;
    std::function<Action*()> make;
    Vec2 position;
    float scaleX, scaleY, rotation;
  };
  const Vec2 start(0.1f, 0.3f);
  const std::vector<Case> cases = {
      {"move to", [] { return MoveTo::create(0.7f, Vec2(384.3f, 800.7f)); }, Vec2(384.3f, 800.7f),
       1, 1, 0},
      {"scale to", [] { return ScaleTo::create(0.2f, 0.8f, 0.9f); }, Vec2(0.1f, 0.3f), 0.8f, 0.9f,
       0},
      {"rotate to", [] { return RotateTo::create(1.0f, -10.0f); }, Vec2(0.1f, 0.3f), 1, 1, -10},
      {"jump by", [] { return JumpBy::create(0.5f, Vec2(10.7f, -3.3f), 50, 3); },
       Vec2(0.1f, 0.3f) + Vec2(10.7f, -3.3f), 1, 1, 0},
      {"jump to", [] { return JumpTo::create(0.5f, Vec2(77.7f, 1.1f), 50, 2); }, Vec2(77.7f, 1.1f),
       1, 1, 0},
      {"eased move", [] { return EaseBackInOut::create(MoveTo::create(1.0f, Vec2(384, 800))); },
       Vec2(384, 800), 1, 1, 0},
      {"bounce in", [] { return EaseBounceIn::create(ScaleTo::create(0.3f, 3.0f)); },
       Vec2(0.1f, 0.3f), 3, 3, 0},
      {"bounce out", [] { return EaseBounceOut::create(ScaleTo::create(0.3f, 0.5f)); },
       Vec2(0.1f, 0.3f), 0.5f, 0.5f, 0},
      {"sequence",
       [] {
         return Sequence::create(MoveTo::create(0.3f, Vec2(5, 5)), DelayTime::create(0.2f),
                                 RotateTo::create(0.1f, 45));
       },
       Vec2(5, 5), 1, 1, 45},
      {"spawn",
       [] { return Spawn::create(MoveTo::create(0.1f, Vec2(9, 9)), ScaleTo::create(0.6f, 2.0f)); },
       Vec2(9, 9), 2, 2, 0},
  };
  for (float dt : {1.0f / 60.0f, 10.0f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (dt > 1 ? " in one step" : " frame by frame"));
      node->setPosition(start);
      node->setScale(1);
      node->setRotation(0);
      node->runAction(c.make());
      for (int i = 0; i < 120 && node->getNumberOfRunningActions() > 0; ++i) step(dt);
      EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
      EXPECT_EQ(node->getPosition(), c.position);
      EXPECT_EQ(node->getScaleX(), c.scaleX);
      EXPECT_EQ(node->getScaleY(), c.scaleY);
      EXPECT_EQ(node->getRotation(), c.rotation);
    }
  }
}

TEST_F(ActionsTest, DurationEndsOnTheFrameItIsDue) {
  // 1 s at 60 frames a second is 60 frames, though sixty float 1/60 s steps add up to a hair
  // under 1.
  node->runAction(ScaleTo::create(1.0f, 0.8f));
  step(1.0f / 60.0f, 59);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  EXPECT_GT(node->getScaleX(), 0.8f);
  step(1.0f / 60.0f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(node->getScaleX(), 0.8f);

  // Zero duration applies its end state on its first step.
  node->runAction(MoveTo::create(0, Vec2(500000, 500000)));
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  step(1.0f / 60.0f);
  EXPECT_EQ(node->getPosition(), Vec2(500000, 500000));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, JumpFollowsParabolicHops) {
  node->setPosition(100, 200);
  node->runAction(JumpBy::create(1.0f, Vec2(40, 0), 30, 2));
  step(0.25f);  // top of the first hop
  EXPECT_NEAR(node->getPositionX(), 110, 1e-4f);
  EXPECT_NEAR(node->getPositionY(), 230, 1e-4f);
  step(0.25f);  // between hops, on the ground
  EXPECT_NEAR(node->getPositionX(), 120, 1e-4f);
  EXPECT_NEAR(node->getPositionY(), 200, 1e-3f);
  step(0.125f);  // halfway up the second hop: 4 * 0.25 * 0.75 of the height
  EXPECT_NEAR(node->getPositionY(), 222.5f, 1e-3f);
}

TEST_F(ActionsTest, SequenceGivesEveryChildItsEndBeforeTheNextStarts) {
  std::vector<float> first, second, third;
  node->runAction(Sequence::create(ProgressProbe::create(0.5f, &first),
                                   ProgressProbe::create(0, &second),
                                   ProgressProbe::create(0.5f, &third)));
  step(0.25f);
  EXPECT_EQ(first, (std::vector<float>{0.5f}));
  EXPECT_TRUE(second.empty());
  // One big step crosses the rest: each child ends exactly once, in order.
  step(5.0f);
  EXPECT_EQ(first, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(second, (std::vector<float>{1.0f}));
  EXPECT_EQ(third, (std::vector<float>{1.0f}));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

  // A later child starts from where the earlier one left the node.
  node->setPosition(0, 0);
  node->runAction(Sequence::create(MoveTo::create(0.3f, Vec2(100, 0)),
                                   JumpBy::create(0.3f, Vec2(0, 50), 10, 2)));
  step(0.35f);
  EXPECT_NEAR(node->getPositionX(), 100, 1e-5f);
  step(1.0f);
  EXPECT_EQ(node->getPosition(), Vec2(100, 50));
}

TEST_F(ActionsTest, RepeatForeverCarriesOverExtraTime) {
  // There and back in 2 s; 2.5 s lands halfway through the second "there".
  auto make = [] {
    return RepeatForever::create(
        Sequence::create(MoveTo::create(1.0f, Vec2(10, 0)), MoveTo::create(1.0f, Vec2(0, 0))));
  };
  node->runAction(make());
  step(0.5f, 5);
  EXPECT_NEAR(node->getPositionX(), 5, 1e-4f);
  node->stopAllActions();

  node->setPosition(0, 0);
  node->runAction(make());
  step(2.5f);
  EXPECT_NEAR(node->getPositionX(), 5, 1e-4f);
  step(100.0f);  // many rounds in one step still leaves it running
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

  // The title's wobble: rotate to 5, then -10, repeated.
  Node* other = Node::create();
  other->runAction(
      RepeatForever::create(Sequence::create(RotateTo::create(1, 5), RotateTo::create(1, -10))));
  step(1.0f);
  EXPECT_EQ(other->getRotation(), 5);
  step(1.0f);
  EXPECT_EQ(other->getRotation(), -10);
  step(1.0f);
  EXPECT_EQ(other->getRotation(), 5);
}

TEST_F(ActionsTest, ClonesRunIndependently) {
  MoveTo* move = MoveTo::create(1.0f, Vec2(10, 10));
  Node* other = Node::create();
  other->setPosition(5, 5);
  node->runAction(move);
  other->runAction(move->clone());
  step(0.5f);
  EXPECT_EQ(node->getPosition(), Vec2(5, 5));
  EXPECT_EQ(other->getPosition(), Vec2(7.5f, 7.5f));
}

TEST_F(ActionsTest, ReleasedNodeDropsItsActions) {
  int deaths = 0;
  Node* doomed = Node::create();
  doomed->retain();
  Director::getInstance()->getAutoreleasePool()->clear();
  doomed->runAction(Sequence::create(ProgressProbe::create(1.0f, nullptr, &deaths),
                                     ProgressProbe::create(1.0f, nullptr, &deaths)));
  doomed->runAction(RepeatForever::create(ProgressProbe::create(1.0f, nullptr, &deaths)));
  Director::getInstance()->getAutoreleasePool()->clear();  // only the manager holds the actions now
  EXPECT_EQ(deaths, 0);
  step(0.1f);
  doomed->release();
  EXPECT_EQ(deaths, 3);
  step(0.1f);
}

TEST_F(ActionsTest, NodesAndActionsMayComeAndGoDuringAStep) {
  Node* victim = Node::create();
  node->addChild(victim);
  std::vector<float> victimSeen, lateSeen, survivorSeen;
  int deaths = 0;
  ProgressProbe* late = ProgressProbe::create(1.0f, &lateSeen);
  late->retain();
  // The killer steps first: it removes (and so destroys) the victim and starts a new action.
  ProgressProbe* killer = ProgressProbe::create(1.0f, nullptr);
  killer->onUpdate = [&](float) {
    if (victim != nullptr) {
      victim->removeFromParent();
      victim = nullptr;
      node->runAction(late);
    }
  };
  node->runAction(killer);
  victim->runAction(ProgressProbe::create(1.0f, &victimSeen, &deaths));
  node->runAction(ProgressProbe::create(1.0f, &survivorSeen));
  Director::getInstance()
      ->getAutoreleasePool()
      ->clear();  // the victim lives only through its parent now

  step(0.25f);
  EXPECT_TRUE(victimSeen.empty());
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(lateSeen.empty());  // added mid-step: starts next frame
  EXPECT_EQ(survivorSeen, (std::vector<float>{0.25f}));
  step(0.25f);
  EXPECT_EQ(lateSeen, (std::vector<float>{0.25f}));
  EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
  late->release();
}

TEST_F(ActionsTest, StopActionRemovesOnlyThatAction) {
  MoveTo* move = MoveTo::create(1.0f, Vec2(10, 0));
  node->runAction(move);
  node->runAction(ScaleTo::create(1.0f, 2.0f));
  node->stopAction(move);
  step(1.0f);
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));
  EXPECT_EQ(node->getScaleX(), 2.0f);
}
