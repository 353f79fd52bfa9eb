// The title screen: its layout and timeline, the play button (hit, miss, tap while rising), the
// back key reaching the host, its inspection names, and its layout on a narrow screen.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/string_format.h"
#include "engine/director/scheduler.h"
#include "engine/input/key_code.h"
#include "engine/scene/inspector.h"
#include "engine/scene/sprite.h"
#include "fake_host_vm.h"
#include "game/menus/hello_world.h"
#include "game_test_support.h"

namespace {

// Collects what a screen reports by name.
class CollectingInspector : public engine::Inspector {
 public:
  void node(const std::string& name, const engine::Node* n) override { nodes[name] = n; }
  // The overloads for int, bool, string and array record just the name, while nodes, floats,
  // points and sizes keep their values for comparison. A name reported twice keeps its last value.
  void member(const std::string& name, int) override { names.insert(name); }
  void member(const std::string& name, float v) override { floats[name] = v; }
  void member(const std::string& name, bool) override { names.insert(name); }
  void member(const std::string& name, const std::string&) override { names.insert(name); }
  void member(const std::string& name, const engine::Vec2& v) override { points[name] = v; }
  void member(const std::string& name, const engine::Size& v) override { sizes[name] = v; }
  void member(const std::string& name, const std::vector<int>&) override { names.insert(name); }
  std::map<std::string, const engine::Node*> nodes;
  std::map<std::string, float> floats;
  std::map<std::string, engine::Vec2> points;
  std::map<std::string, engine::Size> sizes;
  std::set<std::string> names;
};

class TitleTest : public gametest::GameTest {
 protected:
  // Casts only after the class name matches, so any other screen gives nullptr rather than a
  // wrongly typed pointer. A pointer obtained before a screen change must be fetched again
  // afterwards.
  HelloWorld* title() const {
    engine::Node* s = screen();
    return s && screenClass() == "HelloWorld" ? static_cast<HelloWorld*>(s) : nullptr;
  }
  // Steps frames until the platform clock reads the given number of seconds.
  void stepTo(double seconds) {
    // Both times are rounded to whole frames at 60 per second before subtracting, so
    // floating-point error in the clock cannot add or lose a frame. With the clock at 59/60 s,
    // stepTo(1.0) gives 60 - 59 = 1 frame.
    int frames =
        static_cast<int>(seconds * 60.0 + 0.5) - static_cast<int>(platform->time() * 60.0 + 0.5);
    // The target is an absolute clock reading, not a duration; one that is already reached steps
    // nothing.
    if (frames > 0) platform->stepFrames(frames);
  }
  void expectAt(const engine::Node* node, float x, float y) const {
    EXPECT_NEAR(node->getPositionX(), x, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), y, 1e-3f);
  }
};

TEST_F(TitleTest, SetsUpItsSpritesWhereTheTimelineStarts) {
  launch();
  HelloWorld* t = title();
  ASSERT_NE(t, nullptr);
  struct Expected {
    const engine::Sprite* sprite;
    const char* file;
    float x, y;
    int z;
  };
  const Expected table[] = {{t->BG_Sprite, "mainscreen_bg.png", 384, 512, 0},
                            {t->Title_Sprite, "mainscreen_title.png", 384, 1824, 5},
                            {t->Title2_Sprite, "mainscreen_title2.png", 384, 550, 4},
                            {t->Play_Btn, "Play_BTN.png", 384, -674, 5}};
  for (const Expected& e : table) {
    SCOPED_TRACE(e.file);
    ASSERT_NE(e.sprite, nullptr);
    EXPECT_EQ(e.sprite->getParent(), t);
    EXPECT_EQ(e.sprite->getFileName(), e.file);
    EXPECT_EQ(e.sprite->getLocalZOrder(), e.z);
    EXPECT_FLOAT_EQ(e.sprite->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(e.sprite->getScaleY(), 1.0f);
  }
  // The first frame has run, so only the still sprites are exactly at their start.
  expectAt(t->BG_Sprite, 384, 512);
  expectAt(t->Title2_Sprite, 384, 550);
  expectAt(t->Play_Btn, 384, -674);
  // The first title has already begun to fall from y 1824, so its exact height depends on how far
  // one frame moves it. A lower bound is checked instead.
  EXPECT_GT(t->Title_Sprite->getPositionY(), 1700.0f);
}

TEST_F(TitleTest, TitleDropsSecondTitleSwingsAndPlayButtonRisesAtOneSecond) {
  launch();
  HelloWorld* t = title();
  ASSERT_NE(t, nullptr);

  // This is the last frame before load_btn is due: the button must still wait at y -674, with the
  // callback pending. One frame more and the callback has run and is no longer scheduled.
  stepTo(59.0 / 60);
  expectAt(t->Play_Btn, 384, -674);
  EXPECT_TRUE(t->isScheduled("load_btn"));
  stepTo(1.0);
  EXPECT_FALSE(t->isScheduled("load_btn")) << "load_btn runs in the frame ending at 1.0 s";
  // The title has come down by 1824 - 800 = 1024 units, which is one visible height.
  expectAt(t->Title_Sprite, 384, 800);
  // The swing is sampled at its two ends: 5 degrees at 1.0 s and 3.0 s, -10 degrees at 2.0 s and
  // 4.0 s, so a full cycle takes 2 s.
  EXPECT_NEAR(t->Title2_Sprite->getRotation(), 5.0f, 1e-3f);

  stepTo(1.5);
  // Half a second after load_btn the button has risen from -674 to 350, again 1024 units. The
  // later check at 4.0 s shows that it stays there.
  expectAt(t->Play_Btn, 384, 350);
  stepTo(2.0);
  EXPECT_NEAR(t->Title2_Sprite->getRotation(), -10.0f, 1e-3f);
  stepTo(3.0);
  EXPECT_NEAR(t->Title2_Sprite->getRotation(), 5.0f, 1e-3f) << "the swing repeats without end";
  stepTo(4.0);
  EXPECT_NEAR(t->Title2_Sprite->getRotation(), -10.0f, 1e-3f);
  expectAt(t->Title_Sprite, 384, 800);
  expectAt(t->Play_Btn, 384, 350);
}

TEST_F(TitleTest, PlayButtonHitClicksPulsesAndFadesToCategoryScreen) {
  // This frame shape gives a Scale_X of 0.75, so a pulse that used absolute scales instead of the
  // button's own would fail below. On a 768x1024 screen, where both scales are 1, the mistake
  // would go unnoticed.
  launch(engine::Size(1080, 1920));
  stepTo(2.0);
  HelloWorld* t = title();
  ASSERT_NE(t, nullptr);
  engine::Sprite* button = t->Play_Btn;
  engine::Vec2 centre = worldCentre(button);

  tapNode(button);
  EXPECT_NEAR(t->Touch_Location.x, centre.x, 0.01f);
  EXPECT_NEAR(t->Touch_Location.y, centre.y, 0.01f);
  ASSERT_EQ(sound.effectCount("Click_1.mp3"), 1u);
  // Takes the last recorded sound call as the click, so a sound played after the click in the
  // tap's frame would be the one examined here.
  const auto& click = sound.calls().back();
  EXPECT_FALSE(click.loop);
  EXPECT_FLOAT_EQ(click.pitch, 1.0f);
  EXPECT_FLOAT_EQ(click.pan, 0.0f);
  EXPECT_FLOAT_EQ(click.gain, 1.0f);
  // The fade has to start in the same frame as the tap. The next scene is a container whose first
  // child is the actual screen, hence the look at its front child.
  EXPECT_TRUE(engine::Director::getInstance()->isTransitionRunning());
  EXPECT_EQ(
      std::string(
          engine::Director::getInstance()->getNextScene()->getChildren().front()->getClassName()),
      "Level_Screen");

  // Tap frame + 11 frames = 0.2 s: the pulse is at its smallest, relative to Scale_X/Scale_Y.
  platform->stepFrames(11);
  EXPECT_NEAR(button->getScaleX(), 0.8f * 0.75f, 1e-3f);
  EXPECT_NEAR(button->getScaleY(), 0.8f, 1e-3f);
  // The tap frame, 11 frames and these 12 make 24 frames, or 0.4 s: 0.2 s shrinking and 0.2 s
  // growing back. The button must return to 0.75 by 1.0, not to 1.0 by 1.0.
  platform->stepFrames(12);
  EXPECT_FLOAT_EQ(button->getScaleX(), 0.75f);
  EXPECT_FLOAT_EQ(button->getScaleY(), 1.0f);
  EXPECT_EQ(screenClass(), "HelloWorld") << "the fade takes 0.5 s";

  // Brings the count to 31 frames since the tap, just past the 30 frames of the 0.5 s fade. The
  // click count is read again to show that the screen change played no second click.
  platform->stepFrames(7);
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());
  EXPECT_EQ(screenClass(), "Level_Screen");
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 1u);
}

TEST_F(TitleTest, TapWhileThePlayButtonRisesStartsTheFadeAndLeavesItsNormalScale) {
  launch();
  // The button rises between 1.0 s and 1.5 s, so at 1.3 s it is still moving. The two assertions
  // below make sure of that and that there is something on screen to tap.
  stepTo(1.3);
  HelloWorld* t = title();
  ASSERT_NE(t, nullptr);
  engine::Sprite* button = t->Play_Btn;
  ASSERT_EQ(button->getNumberOfRunningActions(), 1u) << "still rising";
  ASSERT_GT(button->getBoundingBox().getMaxY(), 0.0f) << "partly on screen";

  tapNode(button);
  EXPECT_TRUE(engine::Director::getInstance()->isTransitionRunning());
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 1u);
  // With the tap frame this is 25 frames, which covers the 24-frame pulse and carries the clock
  // past 1.5 s, the end of the rise. Scale and position are then both final, showing that the
  // pulse neither stops the rise nor keeps a wrong scale.
  platform->stepFrames(24);
  EXPECT_FLOAT_EQ(button->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(button->getScaleY(), 1.0f);
  expectAt(button, 384, 350);
  platform->stepFrames(6);
  EXPECT_EQ(screenClass(), "Level_Screen");
}

TEST_F(TitleTest, MissOnlyTracksTheTouchAndLogsWhereItEnded) {
  launch();
  stepTo(2.0);
  HelloWorld* t = title();
  ASSERT_NE(t, nullptr);

  // The point (100, 900) is far from the button, which rests at (384, 350). Down, move and up use
  // different points so that a handler that failed to update Touch_Location would show.
  platform->touchDown(toView(engine::Vec2(100, 900)));
  platform->stepFrames(1);
  EXPECT_NEAR(t->Touch_Location.x, 100.0f, 0.01f);
  EXPECT_NEAR(t->Touch_Location.y, 900.0f, 0.01f);
  platform->touchMove(toView(engine::Vec2(120, 880)));
  platform->stepFrames(1);
  EXPECT_NEAR(t->Touch_Location.x, 120.0f, 0.01f);
  EXPECT_NEAR(t->Touch_Location.y, 880.0f, 0.01f);
  // Cleared just before the release, so the exact comparison below covers the release's output
  // alone and fails on an extra line too.
  logs.clear();
  platform->touchUp(toView(engine::Vec2(140, 860)));
  platform->stepFrames(1);
  EXPECT_NEAR(t->Touch_Location.x, 140.0f, 0.01f);
  // Built from the stored floats, because the trip through view pixels can leave a small rounding
  // error that %f would print.
  std::string expected =
      engine::stringFormat("x==>%f,y==>%f", t->Touch_Location.x, t->Touch_Location.y);
  EXPECT_EQ(logs.lines(), std::vector<std::string>{expected});
  // Guards the expectation itself: if Touch_Location had kept the move's x of 120, the text built
  // from it could still equal the log line.
  EXPECT_EQ(expected.rfind("x==>140.", 0), 0u) << expected;

  // Twice the length of the fade, so a screen change started by mistake would have finished by
  // now.
  platform->wait(1.0);
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 0u);
  EXPECT_EQ(screenClass(), "HelloWorld");
  EXPECT_FLOAT_EQ(t->Play_Btn->getScaleX(), 1.0f);
}

TEST_F(TitleTest, HitWithSoundOffIsSilentButStillLeaves) {
  // Set before launch so that the title screen runs with sound off from its first frame. The 0.6 s
  // wait below outlasts the 0.5 s fade.
  MUSIC = 0;
  launch();
  stepTo(2.0);
  tapNode(title()->Play_Btn);
  platform->wait(0.6);
  EXPECT_EQ(sound.effectCount("Click_1.mp3"), 0u);
  EXPECT_EQ(screenClass(), "Level_Screen");
}

TEST_F(TitleTest, BackKeyCallsTheHostOncePerReleaseAndTheScreenStays) {
  // The fake host is given the method by name and JNI signature, ()V meaning no arguments and no
  // result; its call list holds names without signatures.
  gametest::FakeHostVm jvm({"BackButtonClicked ()V"});
  launch();
  stepTo(2.0);
  HelloWorld* t = title();
  ASSERT_NE(t, nullptr);

  platform->keyPress(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  EXPECT_TRUE(jvm.calls().empty()) << "the press alone does nothing";
  platform->keyRelease(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  EXPECT_EQ(jvm.calls(), std::vector<std::string>{"BackButtonClicked"});
  platform->key(engine::KeyCode::KEY_A);
  platform->key(engine::KeyCode::KEY_ENTER);
  platform->stepFrames(1);
  EXPECT_EQ(jvm.calls().size(), 1u) << "other keys are ignored";
  // key() is a press followed by a release, so this single line must add exactly one more call.
  platform->key(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  EXPECT_EQ(jvm.calls(), (std::vector<std::string>{"BackButtonClicked", "BackButtonClicked"}));
  EXPECT_EQ(jvm.liveLocalRefs(), 0) << "each call deletes its class reference";

  platform->wait(1.0);
  // Comparing the pointer as well as the class shows that the screen was not replaced by another
  // title screen.
  EXPECT_EQ(title(), t);
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());
}

// No FakeHostVm exists here, so the back key finds no Java side to call. It must then do nothing,
// without even a log line.
TEST_F(TitleTest, BackKeyWithoutAHostIsANoOp) {
  launch();
  logs.clear();
  platform->key(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_EQ(screenClass(), "HelloWorld");
}

TEST_F(TitleTest, CategoryScreenBackKeyReturnsToANewTitleScreen) {
  launch();
  stepTo(2.0);
  HelloWorld* first = title();
  tapNode(first->Play_Btn);
  platform->wait(0.6);
  ASSERT_EQ(screenClass(), "Level_Screen");
  platform->key(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  platform->wait(0.6);
  ASSERT_EQ(screenClass(), "HelloWorld");
  HelloWorld* second = title();
  // The new screen runs its own timeline from the start: its button is back below the screen,
  // although the clock is well past the first screen's rise.
  expectAt(second->Play_Btn, 384, -674);
  // Adds the current time because stepTo takes an absolute reading. A further 1.6 s exceeds the
  // 1.0 s delay plus the 0.5 s rise, whatever part of the fade the new screen has already run
  // through.
  stepTo(platform->time() + 1.6);
  expectAt(second->Play_Btn, 384, 350);
}

TEST_F(TitleTest, ReportsItsNodesAndMembersByName) {
  launch();
  HelloWorld* t = title();
  ASSERT_NE(t, nullptr);
  CollectingInspector found;
  t->inspect(found);
  EXPECT_EQ(found.nodes["BG_Sprite"], t->BG_Sprite);
  EXPECT_EQ(found.nodes["Title_Sprite"], t->Title_Sprite);
  EXPECT_EQ(found.nodes["Title2_Sprite"], t->Title2_Sprite);
  EXPECT_EQ(found.nodes["Play_Btn"], t->Play_Btn);
  // Shows that no further node is reported. The lookups above use operator[], which would insert a
  // null entry for a missing name, but those comparisons would already have failed.
  EXPECT_EQ(found.nodes.size(), 4u);
  EXPECT_EQ(found.floats["Scale_X"], t->Scale_X);
  EXPECT_EQ(found.floats["Scale_Y"], t->Scale_Y);
  EXPECT_EQ(found.sizes["Visible_Size"], t->Visible_Size);
  EXPECT_EQ(found.points.count("Touch_Location"), 1u);
}

// One device shape: frame is in pixels, visibleWidth in design units with the visible height fixed
// at 1024, and scaleX is visibleWidth / 768.
struct ScreenCase {
  engine::Size frame;
  float visibleWidth, scaleX;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ScreenCase's namespace.
// The text also becomes the test's name, so it may hold only letters, digits and underscores.
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.frame.width << "x" << c.frame.height;
}

// Uses WithParamInterface because TitleTest already descends from testing::Test; TestWithParam
// would bring in that base a second time.
class TitleOnScreenTest : public TitleTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(TitleOnScreenTest, ScalesHorizontallyWithTheVisibleWidth) {
  const ScreenCase& c = GetParam();
  launch(c.frame);
  stepTo(2.0);
  HelloWorld* t = title();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Visible_Size, engine::Size(c.visibleWidth, 1024));
  EXPECT_FLOAT_EQ(t->Scale_X, c.scaleX);
  EXPECT_FLOAT_EQ(t->Scale_Y, 1.0f);
  for (const engine::Sprite* s : {t->BG_Sprite, t->Title_Sprite, t->Title2_Sprite, t->Play_Btn}) {
    EXPECT_FLOAT_EQ(s->getScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
  }
  // For the narrow case both formulas agree: 576 / 2 = 288 and 384 * 0.75 = 288. Heights are the
  // same in all cases because Scale_Y stays 1.
  expectAt(t->BG_Sprite, c.visibleWidth / 2, 512);
  expectAt(t->Title_Sprite, 384 * c.scaleX, 800);
  expectAt(t->Title2_Sprite, 384 * c.scaleX, 550);
  expectAt(t->Play_Btn, 384 * c.scaleX, 350);
}

// The first two frames share the 3:4 shape and must give the same layout whatever their pixel
// count. For 1080x1920 the width is 1024 * 1080 / 1920 = 576, and 576 / 768 = 0.75.
INSTANTIATE_TEST_SUITE_P(Screens, TitleOnScreenTest,
                         ::testing::Values(ScreenCase{engine::Size(768, 1024), 768, 1.0f},
                                           ScreenCase{engine::Size(1536, 2048), 768, 1.0f},
                                           ScreenCase{engine::Size(1080, 1920), 576, 0.75f}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return ::testing::PrintToString(info.param);
                         });

}  // namespace
