// Scheduler: one-shot due frames, keep-first, drops with the node, frozen while stopped,
// per-frame callbacks, and callbacks that change the schedule while it runs.
#include "engine/director/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_test_support.h"

namespace {

using enginetest::EngineTest;
using enginetest::ProbeNode;

class SchedulerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    node = ProbeNode::create(&deaths);
    // The fixture holds its own reference for the whole test, given back in TearDown.
    node->retain();
  }
  void TearDown() override {
    // A test that releases the node itself must also set the pointer to null, or this would
    // release it a second time. The node goes before the base class tears down.
    if (node != nullptr) node->release();
    EngineTest::TearDown();
  }
  // Steps frames until the count of calls grows; returns the frame number (1-based), or 0.
  int frameOfFirstCall(const int& calls, int limit) {
    // Frames are counted from this call, not from the start of the test. The counter must be 0 on
    // entry, since it is compared with zero and not with its starting value.
    for (int f = 1; f <= limit; ++f) {
      frames(1);
      if (calls > 0) return f;
    }
    return 0;
  }
  ProbeNode* node = nullptr;
};

struct DueCase {
  float delay;
  int frame;  // first frame whose end time reaches the delay
};

TEST_F(SchedulerTest, OneShotRunsInTheFirstFrameWhoseEndReachesTheDelay) {
  // Frames last 1/60 s, so 0.51 s is 30.6 frames and runs in frame 31, while 0.5 s ends exactly on
  // frame 30 and must not slip to 31. A zero delay still waits for the next frame.
  const DueCase cases[] = {{0.0f, 1},   {1.0f / 60.0f, 1}, {0.25f, 15}, {0.5f, 30},
                           {0.51f, 31}, {1.0f, 60},        {2.0f, 120}};
  for (const DueCase& c : cases) {
    int calls = 0;
    float elapsed = -1;
    std::string key = "k" + std::to_string(c.delay);
    node->scheduleOnce(
        [&](float e) {
          ++calls;
          elapsed = e;
        },
        c.delay, key);
    EXPECT_EQ(frameOfFirstCall(calls, 200), c.frame) << "delay " << c.delay;
    // Thirty further frames would expose a callback that stays scheduled and fires again on the
    // next frame.
    frames(30);
    EXPECT_EQ(calls, 1) << "delay " << c.delay;
    // The callback receives the time that really passed, not the delay asked for: 0.51 s reports
    // 31/60, about 0.5167.
    EXPECT_NEAR(elapsed, c.frame / 60.0, 1e-4) << "delay " << c.delay;
    EXPECT_FALSE(node->isScheduled(key));
  }
}

TEST_F(SchedulerTest, OneShotScheduledInsideAFrameCountsFromThatFrame) {
  int calls = 0;
  int scheduledAtFrame = 0;
  // Frame 10: the first callback schedules the second, 0.5 s later (30 frames).
  node->scheduleOnce(
      [&](float) {
        // The total does not yet include the frame in progress while callbacks run, so frame 10
        // reads 9 here.
        scheduledAtFrame = static_cast<int>(director()->getTotalFrames()) + 1;
        node->scheduleOnce([&](float) { ++calls; }, 0.5f, "second");
      },
      10.0f / 60.0f, "first");
  EXPECT_EQ(frameOfFirstCall(calls, 100), 40);
  EXPECT_EQ(scheduledAtFrame, 10);
}

TEST_F(SchedulerTest, SchedulingAgainWhilePendingKeepsTheFirstDueTime) {
  int first = 0, second = 0;
  node->scheduleOnce([&](float) { ++first; }, 1.0f, "once");
  frames(30);
  // This call is ignored, both its callback and its delay. Had it replaced the first, the run
  // would move to frame 30 + 60 = 90, which the later checks up to frame 120 would catch.
  node->scheduleOnce([&](float) { ++second; }, 1.0f, "once");
  EXPECT_EQ(director()->getScheduler()->pendingCount(), 1u);
  frames(29);
  EXPECT_EQ(first, 0);
  frames(1);  // frame 60: the first due time
  EXPECT_EQ(first, 1);
  frames(60);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  // Once it has run the key is free again.
  node->scheduleOnce([&](float) { ++second; }, 0.0f, "once");
  frames(1);
  EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, KeysAreSeparatePerNodeAndPerName) {
  ProbeNode* other = ProbeNode::create();
  other->retain();
  int calls = 0;
  node->scheduleOnce([&](float) { ++calls; }, 0.1f, "a");
  node->scheduleOnce([&](float) { ++calls; }, 0.1f, "b");
  other->scheduleOnce([&](float) { ++calls; }, 0.1f, "a");
  EXPECT_EQ(director()->getScheduler()->pendingCount(), 3u);
  frames(6);
  EXPECT_EQ(calls, 3);
  other->release();
}

TEST_F(SchedulerTest, PendingRunIsDroppedWhenItsNodeIsReleased) {
  int calls = 0;
  node->scheduleOnce([&](float) { ++calls; }, 0.5f, "later");
  node->scheduleUpdate();
  frames(10);
  // The pending run and the per-frame callback must not keep the node alive: this release has to
  // destroy it at once and take both entries with it.
  node->release();
  node = nullptr;
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(director()->getScheduler()->pendingCount(), 0u);
  frames(60);
  EXPECT_EQ(calls, 0);
}

TEST_F(SchedulerTest, UnscheduleCancelsOnlyThatKey) {
  int a = 0, b = 0;
  node->scheduleOnce([&](float) { ++a; }, 0.1f, "a");
  node->scheduleOnce([&](float) { ++b; }, 0.1f, "b");
  node->unschedule("a");
  EXPECT_FALSE(node->isScheduled("a"));
  EXPECT_TRUE(node->isScheduled("b"));
  frames(10);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(SchedulerTest, NothingRunsWhileTheAnimationIsStopped) {
  int calls = 0;
  node->scheduleOnce([&](float) { ++calls; }, 0.5f, "later");
  node->scheduleUpdate();
  frames(20);
  // Twenty of the 30 frames have passed. The 100 stopped frames add nothing to the elapsed time,
  // so 10 remain after the restart: nine without a call, then the call.
  director()->stopAnimation();
  frames(100);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(node->updates, 20);
  EXPECT_EQ(director()->getTotalFrames(), 20u);
  director()->startAnimation();
  frames(9);
  EXPECT_EQ(calls, 0);
  frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(node->updates, 30);
}

TEST_F(SchedulerTest, PerFrameCallbacksRunEveryFrameInSchedulingOrder) {
  std::vector<std::string> order;
  struct Recorder : ProbeNode {
    std::vector<std::string>* order = nullptr;
    void update(float dt) override {
      // The base call keeps the update count and the last frame time that are checked below.
      ProbeNode::update(dt);
      order->push_back(getName());
    }
  };
  Recorder* a = engine::createWithInit<Recorder>();
  Recorder* b = engine::createWithInit<Recorder>();
  a->retain();
  b->retain();
  a->setName("a");
  b->setName("b");
  // Must be set before the first frame, because update writes through the pointer without a null
  // check.
  a->order = b->order = &order;
  // Scheduled in the reverse of creation order, so the expected sequence can only come from the
  // order of these calls.
  b->scheduleUpdate();
  a->scheduleUpdate();
  a->scheduleUpdate();  // already scheduled: no second call per frame
  frames(3);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "b", "a", "b", "a"}));
  EXPECT_FLOAT_EQ(a->lastDt, 1.0f / 60.0f);
  b->unscheduleUpdate();
  frames(2);
  EXPECT_EQ(b->updates, 3);
  EXPECT_EQ(a->updates, 5);
  a->release();
  b->release();
}

TEST_F(SchedulerTest, DueCallbacksRunInDueOrder) {
  std::vector<std::string> order;
  node->scheduleOnce([&](float) { order.push_back("late"); }, 0.5f, "late");
  // 0.49 s is 29.4 frames, so both fall due in frame 30. Being scheduled second, this one can only
  // run first if the scheduler sorts by due time.
  node->scheduleOnce([&](float) { order.push_back("early"); }, 0.49f, "early");
  frames(30);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST_F(SchedulerTest, CallbacksMayKillNodesAndScheduleWhileTheSchedulerRuns) {
  // Due in the same frame: the first kills the victim, whose callbacks must not run; it also
  // schedules many new entries (growing the list under the iteration) and a zero-delay one that
  // waits for the next frame.
  ProbeNode* victim = ProbeNode::create(&deaths);
  victim->retain();
  victim->scheduleUpdate();
  int victimCalls = 0, zeroDelay = 0, filler = 0;
  node->scheduleOnce(
      [&](float) {
        // The victim's own zero-delay entry is due in this same frame and comes after this one, so
        // the scheduler must notice its removal in the middle of the pass.
        victim->release();
        for (int i = 0; i < 100; ++i) {
          node->scheduleOnce([&](float) { ++filler; }, 1.0f, "filler" + std::to_string(i));
        }
        node->scheduleOnce([&](float) { ++zeroDelay; }, 0.0f, "zero");
      },
      0.0f, "killer");
  victim->scheduleOnce([&](float) { ++victimCalls; }, 0.0f, "victim");
  // Run before the frame so that the release inside the callback is the one that ends the victim.
  drain();
  frames(1);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(victimCalls, 0);
  EXPECT_EQ(zeroDelay, 0);
  frames(1);
  EXPECT_EQ(zeroDelay, 1);
  // Only the fillers are left. Scheduled in frame 1 with a delay of 1 s, they fall due in frame
  // 61, within the 62 frames run by the end.
  EXPECT_EQ(director()->getScheduler()->pendingCount(), 100u);
  frames(60);
  EXPECT_EQ(filler, 100);
}

TEST_F(SchedulerTest, PerFrameCallbackMayReleaseItsOwnNode) {
  struct SelfKiller : ProbeNode {
    using ProbeNode::ProbeNode;
    // The object is destroyed while its own update is still on the stack, so nothing may touch its
    // members after the release.
    void update(float) override { release(); }
  };
  SelfKiller* killer = engine::createWithInit<SelfKiller>(&deaths);
  killer->retain();
  killer->scheduleUpdate();
  node->scheduleUpdate();
  drain();
  frames(2);
  EXPECT_EQ(deaths, 1);
  // The node is scheduled after the killer, so a count of 2 shows that removing an entry during
  // the pass does not skip the one behind it.
  EXPECT_EQ(node->updates, 2);
}

}  // namespace
