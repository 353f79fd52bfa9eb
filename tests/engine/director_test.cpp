// Director: fixed-height design resolution and view conversion, scene replacement with and
// without a fade (timing, input blocked, old scene released), the frame order, drawing of the
// fade, and the autorelease pool drained each frame.
#include "engine/director/director.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/director/application.h"
#include "engine/director/scheduler.h"
#include "engine/director/view.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/render/renderer.h"
#include "engine_test_support.h"

namespace {

using engine::EventListenerKeyboard;
using engine::EventListenerTouchOneByOne;
using engine::KeyCode;
using engine::Node;
using engine::ResolutionPolicy;
using engine::Size;
using engine::TouchPhase;
using engine::Vec2;
using engine::View;
using enginetest::drawLog;
using enginetest::EngineTest;
using enginetest::ProbeNode;
using enginetest::ProbeScene;

struct ResolutionCase {
  Size frame;
  Size visible;
  float scale;    // pixels per design unit
  float xFactor;  // visible width / 768
};

TEST(ViewTest, FixedHeightVisibleSizeAndViewToGLConversion) {
  // FIXED_HEIGHT takes its one scale from the height and lets the width follow, rounded up: 1920 /
  // 1024 = 1.875 and 1080 / 1.875 = 576. The 768 asked for plays no part in the width.
  const ResolutionCase cases[] = {
      {Size(768, 1024), Size(768, 1024), 1.0f, 1.0f},
      {Size(1536, 2048), Size(768, 1024), 2.0f, 1.0f},
      {Size(1080, 1920), Size(576, 1024), 1.875f, 0.75f},
      {Size(1000, 1024), Size(1000, 1024), 1.0f, 1000.0f / 768.0f},
      {Size(700, 1000), Size(717, 1024), 1000.0f / 1024.0f, 717.0f / 768.0f},  // 716.8 rounds up
  };
  for (const ResolutionCase& c : cases) {
    engine::Director::reset();
    View* view = View::createWithFrameSize("test", c.frame);
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::FIXED_HEIGHT);
    engine::Director* d = engine::Director::getInstance();
    d->setView(view);
    std::string label = std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height);
    EXPECT_EQ(d->getVisibleSize(), c.visible) << label;
    EXPECT_EQ(view->getDesignResolutionSize(), c.visible) << label;
    EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 0)) << label;
    EXPECT_FLOAT_EQ(view->getScaleX(), c.scale) << label;
    EXPECT_FLOAT_EQ(view->getScaleY(), c.scale) << label;
    EXPECT_FLOAT_EQ(d->getVisibleSize().width / 768.0f, c.xFactor) << label;
    EXPECT_FLOAT_EQ(d->getVisibleSize().height / 1024.0f, 1.0f) << label;
    // Top left of the view is the top left of the design area; the bottom right maps to
    // (frame width / scale, 0).
    Vec2 topLeft = d->convertToGL(Vec2(0, 0));
    Vec2 bottomRight = d->convertToGL(Vec2(c.frame.width, c.frame.height));
    Vec2 centre = d->convertToGL(Vec2(c.frame.width / 2, c.frame.height / 2));
    EXPECT_FLOAT_EQ(topLeft.x, 0) << label;
    EXPECT_FLOAT_EQ(topLeft.y, 1024) << label;
    // Width over scale, not the visible width: for 700 x 1000 the corner maps to 716.8, while the
    // visible width was rounded up to 717.
    EXPECT_FLOAT_EQ(bottomRight.x, c.frame.width / c.scale) << label;
    EXPECT_NEAR(bottomRight.y, 0, 1e-3) << label;
    EXPECT_FLOAT_EQ(centre.y, 512) << label;
  }
  engine::Director::reset();
}

TEST(ViewTest, WithoutDesignResolutionTheVisibleSizeIsTheFrame) {
  // The view is never handed to the director, so the pool's reference is the one that counts, and
  // clearing the pool at the end frees the view.
  engine::AutoreleasePool* pool = engine::Director::getInstance()->getAutoreleasePool();
  View* view = View::createWithFrameSize("plain", Size(640, 480));
  EXPECT_EQ(view->getVisibleSize(), Size(640, 480));
  EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
  // A later frame size re-applies the policy.
  view->setDesignResolutionSize(768, 1024, ResolutionPolicy::FIXED_HEIGHT);
  view->setFrameSize(Size(1080, 1920));
  EXPECT_EQ(view->getVisibleSize(), Size(576, 1024));
  pool->clear();
}

TEST(ViewTest, CreateUsesThePlatformDefaultFrameSize) {
  engine::AutoreleasePool* pool = engine::Director::getInstance()->getAutoreleasePool();
  // The default frame size is static and outlives the test, so the old value is saved and put
  // back.
  Size saved = View::getDefaultFrameSize();
  View::setDefaultFrameSize(Size(1080, 1920));
  View* view = View::create("My Game");
  EXPECT_EQ(view->getViewName(), "My Game");
  EXPECT_EQ(view->getFrameSize(), Size(1080, 1920));
  View::setDefaultFrameSize(saved);
  pool->clear();
}

class DirectorTest : public EngineTest {
 protected:
  // A full-screen node in scene that claims every touch and logs "name:phase" and keys.
  Node* addListeningNode(ProbeScene* scene, const std::string& name) {
    Node* n = ProbeNode::create();
    n->setName(name);
    scene->addChild(n);
    auto* touch = EventListenerTouchOneByOne::create();
    // The lambdas copy name, as they outlive this call and the parameter is only a reference.
    touch->onTouchBegan = [this, name](engine::Touch*, engine::Event*) {
      events.push_back(name + ":began");
      // Called while the touch is not yet claimed: a scene replaced from here ends the touch
      // before the node owns it, so neither ended nor cancelled follows.
      if (onBegan) onBegan();
      return true;
    };
    touch->onTouchEnded = [this, name](engine::Touch*, engine::Event*) {
      events.push_back(name + ":ended");
    };
    touch->onTouchCancelled = [this, name](engine::Touch*, engine::Event*) {
      events.push_back(name + ":cancelled");
    };
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this, name](KeyCode, engine::Event*) {
      events.push_back(name + ":key");
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, n);
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, n);
    return n;
  }
  // Only queues; nothing is delivered before the next frame. Down and up share id 0 to make one
  // touch, and the key is a release, the event the listener above records.
  void queueTap() {
    director()->getEventDispatcher()->queueTouch(TouchPhase::Began, 0, Vec2(5, 5));
    director()->getEventDispatcher()->queueTouch(TouchPhase::Ended, 0, Vec2(5, 5));
    director()->getEventDispatcher()->queueKey(KeyCode::KEY_BACK, false);
  }
  std::vector<std::string> events;
  std::function<void()> onBegan;
};

using Events = std::vector<std::string>;

TEST_F(DirectorTest, RunWithSceneEntersAndKeepsTheScene) {
  ProbeScene* a = ProbeScene::create(&deaths);
  director()->runWithScene(a);
  EXPECT_EQ(director()->getRunningScene(), a);
  // Entering happens inside runWithScene(), with no frame run yet. The three frames after it drain
  // the pool and show that the director holds its own reference.
  EXPECT_EQ(a->enters, 1);
  EXPECT_TRUE(a->isRunning());
  frames(3);
  EXPECT_EQ(deaths, 0);
}

TEST_F(DirectorTest, FadeRunsBothScenesThenReleasesTheOldOneAtItsEnd) {
  ProbeScene* a = ProbeScene::create(&deathsA);
  director()->runWithScene(a);
  ProbeNode* na = ProbeNode::create();
  a->addChild(na);
  na->scheduleUpdate();
  frames(1);

  ProbeScene* b = ProbeScene::create();
  ProbeNode* nb = ProbeNode::create();
  b->addChild(nb);
  nb->scheduleUpdate();
  // At the 1/60 s step of these tests 0.5 s is 30 frames, so the loop below stops one short of the
  // end.
  director()->replaceScene(b, 0.5f);
  // The incoming scene enters at the start; the outgoing one is still the running scene.
  EXPECT_EQ(b->enters, 1);
  EXPECT_TRUE(director()->isTransitionRunning());
  EXPECT_EQ(director()->getRunningScene(), a);
  EXPECT_EQ(director()->getNextScene(), b);

  std::vector<float> alpha;
  for (int f = 1; f <= 29; ++f) {
    frames(1);
    alpha.push_back(director()->getFadeAlpha());
  }
  EXPECT_EQ(deathsA, 0);
  EXPECT_EQ(director()->getRunningScene(), a);
  EXPECT_EQ(na->updates, 30);  // callbacks of both scenes keep running during the fade
  EXPECT_EQ(nb->updates, 29);
  // Darkness rises to 1 at half time and falls again.
  EXPECT_NEAR(alpha[0], 2.0f / 30.0f, 1e-4);
  // alpha[i] is the value after frame i + 1. Darkness is 2t up to half time and 2(1 - t) after it,
  // with t = frame / 30: frame 1 gives 2/30, frame 15 gives 1 and frame 29 gives 2/30 again.
  EXPECT_NEAR(alpha[14], 1.0f, 1e-4);  // frame 15 of 30
  EXPECT_NEAR(alpha[28], 2.0f / 30.0f, 1e-4);
  for (int i = 1; i < 15; ++i) EXPECT_GT(alpha[i], alpha[i - 1]);
  for (int i = 15; i < 29; ++i) EXPECT_LT(alpha[i], alpha[i - 1]);

  frames(1);  // frame 30 ends the 0.5 s fade
  EXPECT_EQ(deathsA, 1);
  EXPECT_EQ(director()->getRunningScene(), b);
  EXPECT_EQ(director()->getNextScene(), nullptr);
  EXPECT_FLOAT_EQ(director()->getFadeAlpha(), 0.0f);
  // Still one: the scene entered when the fade began, and taking over as the running scene must
  // not enter it again.
  EXPECT_EQ(b->enters, 1);
  EXPECT_EQ(b->exits, 0);
  EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

TEST_F(DirectorTest, NoInputReachesAnyScreenDuringAFade) {
  ProbeScene* a = ProbeScene::create();
  director()->runWithScene(a);
  addListeningNode(a, "a");
  // A touch with another id than queueTap() uses, left without an end, so a finger is still down
  // when the scene is replaced.
  director()->getEventDispatcher()->queueTouch(TouchPhase::Began, 1, Vec2(5, 5));
  frames(1);
  ASSERT_EQ(events, (Events{"a:began"}));

  ProbeScene* b = ProbeScene::create();
  addListeningNode(b, "b");
  director()->replaceScene(b, 1.0f);
  // The finger already down on the old screen is cancelled for it.
  EXPECT_EQ(events, (Events{"a:began", "a:cancelled"}));
  EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
  events.clear();
  director()->getEventDispatcher()->queueTouch(TouchPhase::Ended, 1, Vec2(5, 5));
  // These are 59 of the 60 frames of a 1 s fade. Input is dropped, not kept for later: otherwise b
  // would get 59 old taps as soon as the fade was over.
  for (int f = 0; f < 59; ++f) {
    queueTap();
    frames(1);
  }
  EXPECT_TRUE(events.empty());
  frames(1);  // the fade ends in this frame
  EXPECT_EQ(director()->getRunningScene(), b);
  queueTap();
  frames(1);
  EXPECT_EQ(events, (Events{"b:began", "b:ended", "b:key"}));
}

TEST_F(DirectorTest, AReplaceFromATouchHandlerEndsThatTouchForTheOldScreen) {
  ProbeScene* a = ProbeScene::create(&deathsA);
  director()->runWithScene(a);
  addListeningNode(a, "a");
  ProbeScene* b = ProbeScene::create();
  addListeningNode(b, "b");
  b->retain();
  bool replaced = false;
  onBegan = [&] {
    // b's node calls the same onBegan, so without the flag a touch that reached b would call
    // replaceScene() again.
    if (replaced) return;
    replaced = true;
    director()->replaceScene(b, 0.5f);
  };
  queueTap();  // down, up and a key in the same frame
  frames(1);
  // The up and the key, queued behind the down, are dropped once the replace turns input off in
  // the middle of the frame.
  EXPECT_EQ(events, (Events{"a:began"}));
  // Input comes before the transition step within a frame, so the frame that asked for the fade is
  // its first: 1 + 29 = 30.
  frames(29);
  EXPECT_EQ(deathsA, 1);
  EXPECT_EQ(director()->getRunningScene(), b);
  b->release();
}

TEST_F(DirectorTest, ZeroSecondReplaceSwapsAtTheEndOfTheFrame) {
  ProbeScene* a = ProbeScene::create(&deathsA);
  director()->runWithScene(a);
  ProbeNode* na = ProbeNode::create();
  a->addChild(na);
  ProbeScene* b = ProbeScene::create();
  // b is the running scene only until c replaces it; this reference keeps it alive so that its
  // exit count can be read at the end.
  b->retain();
  bool stillOldInsideFrame = false;
  // With no delay the callback runs in the next frame's scheduler step, so the replace is made in
  // the middle of that frame.
  na->scheduleOnce(
      [&](float) {
        director()->replaceScene(b);
        stillOldInsideFrame = director()->getRunningScene() == a;
      },
      0.0f, "swap");
  frames(1);
  EXPECT_TRUE(stillOldInsideFrame);
  EXPECT_EQ(director()->getRunningScene(), b);
  EXPECT_FALSE(director()->isTransitionRunning());
  EXPECT_EQ(deathsA, 1);
  EXPECT_EQ(b->enters, 1);

  // Requested between frames: the next frame swaps.
  ProbeScene* c = ProbeScene::create();
  director()->replaceScene(c, 0.0f);
  EXPECT_EQ(director()->getRunningScene(), b);
  // An instant replace does not enter the new scene on request, as a fade does; c has to wait for
  // the frame that swaps.
  EXPECT_EQ(c->enters, 0);
  frames(1);
  EXPECT_EQ(director()->getRunningScene(), c);
  EXPECT_EQ(b->exits, 1);
  b->release();
}

TEST_F(DirectorTest, AReplaceDuringAFadeWaitsForItsEnd) {
  ProbeScene* a = ProbeScene::create();
  director()->runWithScene(a);
  ProbeScene* b = ProbeScene::create(&deathsB);
  ProbeScene* c = ProbeScene::create();
  // c is created now but handed over only after ten frames, whose drains would free it without
  // this reference.
  c->retain();
  director()->replaceScene(b, 0.5f);
  frames(10);
  director()->replaceScene(c, 0.5f);
  EXPECT_EQ(director()->getNextScene(), b);
  EXPECT_EQ(c->enters, 0);
  frames(20);  // b's fade ends; c's begins
  EXPECT_EQ(director()->getRunningScene(), b);
  EXPECT_EQ(director()->getNextScene(), c);
  EXPECT_EQ(c->enters, 1);
  // Input must not come back between the two fades: the second starts in the very frame that ends
  // the first, 10 + 20 = 30.
  EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
  // c's fade began at the end of the last frame and has not advanced yet, so it takes 30 further
  // frames and b is still running after 29.
  frames(29);
  EXPECT_EQ(director()->getRunningScene(), b);
  frames(1);
  EXPECT_EQ(director()->getRunningScene(), c);
  EXPECT_EQ(deathsB, 1);
  EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
  c->release();
}

TEST_F(DirectorTest, StoppedAnimationFreezesTheFadeAndTheFrameCount) {
  director()->runWithScene(ProbeScene::create());
  director()->replaceScene(ProbeScene::create(), 0.5f);
  frames(10);
  director()->stopAnimation();
  // None of these 100 frames counts: the fade stays at 10 of its 30 frames, and the 20 run after
  // startAnimation() complete it.
  frames(100);
  EXPECT_TRUE(director()->isTransitionRunning());
  EXPECT_EQ(director()->getTotalFrames(), 10u);
  director()->startAnimation();
  frames(20);
  EXPECT_FALSE(director()->isTransitionRunning());
}

TEST_F(DirectorTest, TheAutoreleasePoolDrainsEveryFrame) {
  ProbeScene* scene = ProbeScene::create(&deaths);
  director()->runWithScene(scene);
  int& orphanDeaths = deathsA;
  // The adopted node outlives the test body, so its counter has to be in the fixture: a local one
  // would be gone when the node is freed.
  int& adoptedDeaths = deathsB;
  ProbeNode::create(&orphanDeaths);
  scene->addChild(ProbeNode::create(&adoptedDeaths));
  EXPECT_GT(engine::Director::getInstance()->getAutoreleasePool()->size(), 0u);
  frames(1);
  EXPECT_EQ(engine::Director::getInstance()->getAutoreleasePool()->size(), 0u);
  EXPECT_EQ(orphanDeaths, 1);
  EXPECT_EQ(adoptedDeaths, 0);
  EXPECT_EQ(deaths, 0);
  // Made inside a frame: gone at that frame's end.
  ProbeNode* keeper = ProbeNode::create();
  scene->addChild(keeper);
  // A local counter is enough here, because the node dies in the pool drain of the frame that made
  // it.
  int madeInFrame = 0;
  keeper->scheduleOnce([&](float) { ProbeNode::create(&madeInFrame); }, 0.0f, "make");
  frames(1);
  EXPECT_EQ(madeInFrame, 1);
}

TEST_F(DirectorTest, FrameOrderIsInputSchedulerTransitionDrawHookPool) {
  std::vector<std::string> order;
  struct OrderRenderer : engine::CountingRenderer {
    std::vector<std::string>* order = nullptr;
    void beginFrame(int w, int h, const Size& s) override {
      order->push_back("draw");
      CountingRenderer::beginFrame(w, h, s);
    }
  } renderer;
  renderer.order = &order;
  ProbeScene* a = ProbeScene::create();
  director()->runWithScene(a);
  Node* n = addListeningNode(a, "a");
  onBegan = [&] { order.push_back("input"); };
  n->scheduleOnce(
      [&](float) {
        order.push_back("scheduler");
        // A 0-s replace made here swaps before the draw of this frame.
        director()->replaceScene(ProbeScene::create());
      },
      0.0f, "once");
  int poolAtHook = -1;
  director()->setAfterFrameHook([&] {
    // By now the instant replace must have taken effect. The pointer a is only compared, not
    // followed, as the director has let go of that scene.
    order.push_back(director()->getRunningScene() != a ? "swapped" : "not swapped");
    poolAtHook = static_cast<int>(engine::Director::getInstance()->getAutoreleasePool()->size());
  });
  director()->setRenderer(&renderer);
  director()->getEventDispatcher()->queueTouch(TouchPhase::Began, 0, Vec2(1, 1));
  frames(1);
  // The renderer is a local object, so the director must let go of it before the test ends.
  director()->setRenderer(nullptr);
  EXPECT_EQ(order, (Events{"input", "scheduler", "draw", "swapped"}));
  EXPECT_GT(poolAtHook, 0);  // the pool is drained after the hook
  EXPECT_EQ(engine::Director::getInstance()->getAutoreleasePool()->size(), 0u);
}

// Records each frame's size and the colour of every quad.
class RecordingRenderer : public engine::Renderer {
 public:
  void beginFrame(int w, int h, const Size& design) override {
    pixels = Vec2(static_cast<float>(w), static_cast<float>(h));
    this->design = design;
    // Cleared for each frame, so quads describes the last frame drawn and nothing older.
    quads.clear();
    Renderer::beginFrame(w, h, design);
  }
  Vec2 pixels;
  Size design;
  std::vector<engine::Quad> quads;

 protected:
  void submit(engine::Texture*, const engine::BlendFunc&, const std::vector<engine::Quad>& q,
              const engine::Rect*) override {
    quads.insert(quads.end(), q.begin(), q.end());
  }
};

TEST_F(DirectorTest, DrawShowsTheOutgoingThenTheIncomingSceneUnderTheOverlay) {
  // 1080 x 1920 gives a visible size of 576 x 1024, so an overlay measured in pixels or in the 768
  // design width would show.
  useFrame(Size(1080, 1920));
  RecordingRenderer renderer;
  director()->setRenderer(&renderer);
  ProbeScene* a = ProbeScene::create();
  a->addChild(ProbeNode::create());
  a->getChildren().front()->setName("a");
  director()->runWithScene(a);
  ProbeScene* b = ProbeScene::create();
  b->retain();  // survives the first frame's drain until the replace adopts it
  b->addChild(ProbeNode::create());
  b->getChildren().front()->setName("b");

  frames(1);
  EXPECT_EQ(drawLog(), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(renderer.quads.empty());  // no overlay outside a fade
  EXPECT_EQ(renderer.pixels, Vec2(1080, 1920));
  EXPECT_EQ(renderer.design, Size(576, 1024));

  director()->replaceScene(b, 1.0f);
  struct Expect {
    int frame;
    const char* shown;
    int alpha;
  };
  // Alpha is 255 times the darkness over 60 frames: frame 15 gives 127.5, frame 29 gives 246.5,
  // frame 30 gives 255 and frame 59 gives 8.5. The half-way frame already shows b, so the change
  // of scene happens under full black.
  const Expect expected[] = {
      {15, "a", 128}, {29, "a", 247}, {30, "b", 255}, {45, "b", 128}, {59, "b", 9}};
  int frame = 0;
  for (const Expect& e : expected) {
    while (frame < e.frame) {
      drawLog().clear();
      frames(1);
      ++frame;
    }
    EXPECT_EQ(drawLog(), (std::vector<std::string>{e.shown})) << "frame " << e.frame;
    ASSERT_EQ(renderer.quads.size(), 1u) << "frame " << e.frame;
    const engine::Quad& q = renderer.quads.front();
    EXPECT_EQ(q.bl.r + q.bl.g + q.bl.b, 0);
    // Allows either rounding of the halves, such as 127.5.
    EXPECT_NEAR(q.bl.a, e.alpha, 1) << "frame " << e.frame;
    EXPECT_FLOAT_EQ(q.tr.x, 576);
    EXPECT_FLOAT_EQ(q.tr.y, 1024);
  }
  drawLog().clear();
  frames(1);
  EXPECT_EQ(drawLog(), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(renderer.quads.empty());
  director()->setRenderer(nullptr);
  b->release();
}

TEST_F(DirectorTest, ResetWipesScenesCallbacksAndListeners) {
  ProbeScene* a = ProbeScene::create(&deaths);
  director()->runWithScene(a);
  Node* n = addListeningNode(a, "a");
  n->scheduleOnce([](float) {}, 1.0f, "later");
  director()->replaceScene(ProbeScene::create(&deaths), 1.0f);
  engine::Director::reset();
  // Both scenes die, the incoming one included, though the fade never got as far as a frame.
  EXPECT_EQ(deaths, 2);
  engine::Director* fresh = director();
  EXPECT_EQ(fresh->getRunningScene(), nullptr);
  EXPECT_EQ(fresh->getScheduler()->pendingCount(), 0u);
  // The fade had switched input off; the reset must not leave it so.
  EXPECT_TRUE(fresh->getEventDispatcher()->isEnabled());
  EXPECT_EQ(fresh->getTotalFrames(), 0u);
}

// Counts nothing itself: it stubs out the hooks so that the tests can watch what the base class
// does when an application is made and destroyed.
class CountingApp : public engine::Application {
 public:
  engine::AppConfig getConfig() const override { return {}; }
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
};

TEST_F(DirectorTest, ApplicationRegistersItselfAndForwardsTheFrameRate) {
  EXPECT_EQ(engine::Application::getInstance(), nullptr);
  {
    // Creating the object is enough to register it, and its destructor takes the registration
    // back, which the null at the end checks.
    CountingApp app;
    EXPECT_EQ(engine::Application::getInstance(), &app);
    app.setAnimationInterval(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 30.0f);
  }
  EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

// The director owns the application object: a reset keeps it, the end of the process deletes it.
TEST_F(DirectorTest, DirectorKeepsTheApplicationAcrossResetAndDeletesItAtTheEnd) {
  struct DyingApp : CountingApp {
    explicit DyingApp(int* deaths) : deaths_(deaths) {}
    ~DyingApp() override { ++*deaths_; }
    int* deaths_;
  };
  int appDeaths = 0;
  // Not deleted here: the registered application belongs to the director, and a delete in the test
  // would be a second one. After endApplication() the pointer is dead, so only the counter is
  // read.
  auto* app = new DyingApp(&appDeaths);
  EXPECT_EQ(director()->getApplication(), app);
  engine::Director::reset();
  EXPECT_EQ(director()->getApplication(), app);
  EXPECT_EQ(appDeaths, 0);
  director()->endApplication();
  EXPECT_EQ(appDeaths, 1);
  EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

}  // namespace

namespace {

// Letterboxed views keep the whole design frame: one scale, centred, whole pixels, and touches
// mapped through the same rectangle; off again, the fixed-height policy is back unchanged.
TEST(GLViewLetterboxTest, WholeFrameCentredAtTheLargestFittingSize) {
  struct Case {
    Size frame;
    engine::Rect viewport;
  };
  // The scale is the smaller of width / 768 and height / 1024. For 1001 x 700 it is 700 / 1024,
  // giving 525 x 700 and (1001 - 525) / 2 = 238 on the left. For 1080 x 1920 it is 1080 / 768,
  // giving 1080 x 1440 and 240 above and below.
  const Case cases[] = {
      {Size(768, 1024), engine::Rect(0, 0, 768, 1024)},
      {Size(1920, 1080), engine::Rect(555, 0, 810, 1080)},
      {Size(1080, 1920), engine::Rect(0, 240, 1080, 1440)},
      {Size(1001, 700), engine::Rect(238, 0, 525, 700)},
      {Size(360, 800), engine::Rect(0, 160, 360, 480)},
  };
  engine::Director::reset();
  View::setLetterbox(true, engine::Color4B(1, 2, 3, 255));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
    View* view = View::createWithFrameSize("test", c.frame);
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::FIXED_HEIGHT);
    engine::Director::getInstance()->setView(view);
    engine::Rect r = view->getViewportRect();
    EXPECT_EQ(r.origin, c.viewport.origin);
    EXPECT_EQ(r.size, c.viewport.size);
    EXPECT_EQ(view->getVisibleSize(), Size(768, 1024));
    EXPECT_FLOAT_EQ(view->getScaleX(), c.viewport.size.width / 768);
    // The frame's corners, in view pixels, are the design frame's corners.
    engine::Director* d = engine::Director::getInstance();
    engine::Vec2 topLeft = d->convertToGL(engine::Vec2(r.getMinX(), r.getMinY()));
    engine::Vec2 bottomRight = d->convertToGL(engine::Vec2(r.getMaxX(), r.getMaxY()));
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 1024, 1e-3);
    EXPECT_NEAR(bottomRight.x, 768, 1e-3);
    EXPECT_NEAR(bottomRight.y, 0, 1e-3);
    EXPECT_TRUE(view->isInViewport(engine::Vec2(r.getMidX(), r.getMidY())));
    EXPECT_FALSE(view->isInViewport(engine::Vec2(r.getMinX() - 1, r.getMidY())));
    // The bottom edge is already outside, as the pixels of the viewport end one before it.
    EXPECT_FALSE(view->isInViewport(engine::Vec2(r.getMidX(), r.getMaxY())));
  }
  // A live resize re-applies the frame; switching the letterbox off restores fixed height.
  View* view = engine::Director::getInstance()->getView();
  view->setFrameSize(Size(1920, 1080));
  EXPECT_EQ(view->getViewportRect().size, Size(810, 1080));
  // The setting is static, yet it reaches the existing view at once: the width becomes 1920 * 1024
  // / 1080 = 1820.4, rounded up to 1821.
  View::setLetterbox(false);
  EXPECT_EQ(view->getVisibleSize(), Size(1821, 1024));
  EXPECT_EQ(view->getViewportRect().size, Size(1920, 1080));
  // This point lay in the left bar, 555 pixels wide, while the letterbox was on.
  EXPECT_TRUE(view->isInViewport(engine::Vec2(5, 5)));
  engine::Director::reset();
}

// The renderer hears where the frame goes and what colour the bars are, every frame.
TEST(GLViewLetterboxTest, DirectorHandsTheViewportAndBarColourToTheRenderer) {
  class ViewportRecorder : public engine::CountingRenderer {
   public:
    void beginFrame(int w, int h, const Size& design) override {
      engine::CountingRenderer::beginFrame(w, h, design);
      seen = {viewX_, viewY_, viewW_, viewH_};
      bars = barColor_;
    }
    std::vector<int> seen;
    engine::Color4B bars;
  } renderer;
  engine::Director::reset();
  engine::Director* d = engine::Director::getInstance();
  View* view = View::createWithFrameSize("test", Size(1080, 1920));
  view->setDesignResolutionSize(768, 1024, ResolutionPolicy::FIXED_HEIGHT);
  d->setView(view);
  d->setRenderer(&renderer);
  View::setLetterbox(true, engine::Color4B(23, 86, 140, 255));
  // No scene is running, yet the frame still begins. The letterbox was switched on after the view
  // was set and is picked up without a resize.
  d->drawScene();
  EXPECT_EQ(renderer.seen, (std::vector<int>{0, 240, 1080, 1440}));  // GL origin bottom left
  EXPECT_EQ(renderer.bars.b, 140);
  View::setLetterbox(false);
  d->drawScene();
  EXPECT_EQ(renderer.seen, (std::vector<int>{0, 0, 1080, 1920}));
  EXPECT_EQ(renderer.bars.b, 0);
  d->setRenderer(nullptr);
  engine::Director::reset();
}

// The tall layout fills a frame narrower than the design's shape: the design's width across it,
// one scale, no bars; 3:4 and wider frames keep the letterbox; off, nothing changes. The
// device's insets count only while tall, in design units, below the host's row.
TEST(GLViewTallTest, NarrowFramesAreFilledAndWiderOnesLetterboxed) {
  struct Case {
    Size frame;
    bool tall;
    float visibleHeight;
  };
  // A frame counts as tall when it is narrower than 3:4, so 768 x 1024 itself is not. The width is
  // then fixed at 768 and the height follows: 390 x 844 gives 768 * 844 / 390, about 1662. The
  // other frames fall back to the letterbox and a height of 1024.
  const Case cases[] = {
      {Size(390, 844), true, 768.0f * 844 / 390},
      {Size(1080, 1920), true, 1365.333f},
      {Size(820, 1180), true, 768.0f * 1180 / 820},
      {Size(768, 1024), false, 1024},
      {Size(1920, 1080), false, 1024},
  };
  engine::Director::reset();
  View::setLetterbox(true);
  // 110 is the height of the host's row in design units; it is added to the top inset.
  View::setTallLayout(true, 110);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
    View* view = View::createWithFrameSize("test", c.frame);
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_EQ(view->isTall(), c.tall);
    EXPECT_FLOAT_EQ(view->getVisibleSize().width, 768);
    EXPECT_NEAR(view->getVisibleSize().height, c.visibleHeight, 0.01f);
    EXPECT_FLOAT_EQ(view->getScaleX(), view->getScaleY());
    if (c.tall) {
      EXPECT_EQ(view->getViewportRect().size, c.frame);
      // Insets are given in view pixels. Multiplying by the scale makes them worth 47 and 34
      // design units, so the layout has to divide it out again, and the top gets the row as well:
      // 157.
      view->setSafeAreaInsets(
          engine::EdgeInsets{47 * view->getScaleY(), 0, 34 * view->getScaleY(), 0});
      const engine::EdgeInsets in = view->getLayoutInsets();
      EXPECT_NEAR(in.top, 47 + 110, 1e-3f);
      EXPECT_NEAR(in.bottom, 34, 1e-3f);
    } else {
      // Not even the host's 110 counts when the layout is not tall.
      EXPECT_FLOAT_EQ(view->getLayoutInsets().top, 0);
    }
  }
  // Nonsense insets are nothing.
  View* view = View::createWithFrameSize("test", Size(390, 844));
  view->setDesignResolutionSize(768, 1024, ResolutionPolicy::FIXED_HEIGHT);
  // The negative top counts as 0 and leaves just the row's 110, not-a-number counts as 0, and the
  // huge bottom is held to at most a third of the visible height, here about 554.
  view->setSafeAreaInsets(engine::EdgeInsets{-5, std::nanf(""), 1e30f, 0});
  EXPECT_FLOAT_EQ(view->getLayoutInsets().top, 110);
  EXPECT_FLOAT_EQ(view->getLayoutInsets().right, 0);
  EXPECT_LE(view->getLayoutInsets().bottom, view->getVisibleSize().height / 3);
  // This reaches a view that was never handed to the director; with the letterbox still on, it
  // falls back to 768 x 1024.
  View::setTallLayout(false);
  EXPECT_FALSE(view->isTall());
  EXPECT_EQ(view->getVisibleSize(), Size(768, 1024));
  View::setLetterbox(false);
  engine::Director::reset();
}

// Scenes hear of a change of the view on the next frame, once; and on the first frame, for a
// view that changed after they were set up.
TEST(GLViewTallTest, ScenesHearOfAViewChangeOnTheNextFrame) {
  class Listening : public engine::Node {
   public:
    void onViewChanged() override { ++heard; }
    int heard = 0;
  };
  engine::Director::reset();
  engine::Director* d = engine::Director::getInstance();
  View::setLetterbox(true);
  View::setTallLayout(true, 0);
  View* view = View::createWithFrameSize("test", Size(768, 1024));
  view->setDesignResolutionSize(768, 1024, ResolutionPolicy::FIXED_HEIGHT);
  d->setView(view);
  engine::Scene* scene = engine::Scene::create();
  auto* node = engine::createWithInit<Listening>();
  scene->addChild(node);
  d->runWithScene(scene);
  // The change comes after the scene is set up but before the first frame, and turns the 768 x
  // 1024 design frame into a tall one, so the scene is told on that frame.
  view->setFrameSize(Size(390, 844));
  d->mainLoop(1.0f / 60);
  EXPECT_EQ(node->heard, 1);
  d->mainLoop(1.0f / 60);
  EXPECT_EQ(node->heard, 1);
  view->setFrameSize(Size(1920, 1080));
  view->setFrameSize(Size(844, 390));
  d->mainLoop(1.0f / 60);
  EXPECT_EQ(node->heard, 2) << "two changes between frames are one";
  view->setFrameSize(Size(1000, 700));  // the same 3:4 frame, letterboxed: nothing to hear
  d->mainLoop(1.0f / 60);
  EXPECT_EQ(node->heard, 2);
  // These settings are static and are not the director's, so they are put back by hand; a later
  // test could inherit them otherwise.
  View::setTallLayout(false);
  View::setLetterbox(false);
  engine::Director::reset();
}

}  // namespace
