// The category screen: its layout (on two screen shapes), the progress and coin labels, the two
// ways back, opening each category, taps and drags on the list, the list's top edge for drawing
// and taps, the layer's own touch bookkeeping and its inspection names.
#include "game/menus/level_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/string_format.h"
#include "engine/director/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/key_code.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/inspector.h"
#include "engine/scene/label.h"
#include "engine/scene/particle_effect.h"
#include "engine/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "fake_host_vm.h"
#include "game/menus/hello_world.h"
#include "game_test_support.h"

namespace {

using engine::Vec2;

// Records every batch the screen draws: its texture, its quads and the clip it was drawn under.
class RecordingRenderer : public engine::Renderer {
 public:
  // One submit call as the screen made it. The texture pointer is only borrowed and serves as an
  // identity to compare; clip has meaning only while clipped is true and is a default Rect
  // otherwise.
  struct Batch {
    engine::Texture* texture;
    std::vector<engine::Quad> quads;
    bool clipped;
    engine::Rect clip;
  };
  std::vector<Batch> batches;

 protected:
  void submit(engine::Texture* texture, const engine::BlendFunc&,
              const std::vector<engine::Quad>& quads, const engine::Rect* clip) override {
    // Quads and clip are copied by value, so a test can go through the batches after the frame has
    // ended. A null clip pointer means the batch was drawn unclipped.
    batches.push_back(Batch{texture, quads, clip != nullptr, clip ? *clip : engine::Rect()});
  }
};

// Collects what the screen reports by name.
class CollectingInspector : public engine::Inspector {
 public:
  // A second report under the same name replaces the first, so the size of nodes counts distinct
  // names, which the last inspection check relies on.
  void node(const std::string& name, const engine::Node* n) override { nodes[name] = n; }
  // Ints, bools, strings and int lists leave just their name in others; their values are dropped.
  void member(const std::string& name, int) override { others.insert(name); }
  void member(const std::string& name, float v) override { floats[name] = v; }
  void member(const std::string& name, bool) override { others.insert(name); }
  void member(const std::string& name, const std::string&) override { others.insert(name); }
  void member(const std::string& name, const Vec2& v) override { points[name] = v; }
  void member(const std::string& name, const engine::Size& v) override { sizes[name] = v; }
  void member(const std::string& name, const std::vector<int>&) override { others.insert(name); }
  std::map<std::string, const engine::Node*> nodes;
  std::map<std::string, float> floats;
  std::map<std::string, Vec2> points;
  std::map<std::string, engine::Size> sizes;
  std::set<std::string> others;
};

// The list's view height and content height for a visible height of 1024.
const float kViewHeight = static_cast<float>(1024.0 / 1.19);
const float kContentHeight = static_cast<float>(1024.0 / 1.19 * 1.85);

// Tests call open() for a category screen, then recordScenes() and sound.clear(), so that what
// they check afterwards comes from their own taps and not from the launch. Touch helpers take
// design units and step a frame after each event. Buttons are looked up by inspection name, the
// other nodes through the screen's members.
class LevelScreenTest : public gametest::GameTest {
 protected:
  void TearDown() override {
    // Done before the base class ends the process, while the director is still there to be told.
    // Renderers here are locals of a test body, which has already returned by now.
    engine::Director::getInstance()->setRenderer(nullptr);
    gametest::GameTest::TearDown();
  }

  // Launches and replaces the title with a fresh category screen at once.
  Level_Screen* open(engine::Size frame = engine::Size(768, 1024)) {
    // launch() has to come first, since it starts the engine and runs the title's first frame. The
    // change with fade 0 then needs one more frame before the new screen is the running one.
    launch(frame);
    engine::Director::getInstance()->replaceScene(Level_Screen::createScene(), 0);
    platform->stepFrames(1);
    return current();
  }
  // The class name is checked before the cast, so the result is null while another screen runs.
  // During a fade the old screen still counts as current, which the tests use to see that a fade
  // has not finished.
  Level_Screen* current() const {
    return screenClass() == "Level_Screen" ? static_cast<Level_Screen*>(screen()) : nullptr;
  }
  // The scenes the director accepts from now on: first screen class and fade.
  void recordScenes() {
    // The entry is made when the director accepts the change, not when the fade ends, so a test
    // can check the target and the fade length right after the tap. Call this after open(), or the
    // opening change would be recorded as well.
    engine::Director::getInstance()->setSceneObserver([this](engine::Scene* scene, float fade) {
      auto& children = scene->getChildren();
      replaced.push_back({children.empty() ? "" : children.front()->getClassName(), fade});
    });
  }
  struct Replace {
    std::string screen;
    float fade;
  };
  std::vector<Replace> replaced;

  // The tap played exactly one effect, file, once at pitch 1, pan 0, gain 1, and asked for one
  // scene change to screen with a fade of fade seconds.
  void expectEffectAndFade(const std::string& file, const std::string& screen, float fade) {
    // A fatal assertion in a helper leaves just the helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test too. This one also makes sure that calls() is not
    // empty before back() is read.
    ASSERT_EQ(sound.effectCount(file), 1u);
    EXPECT_EQ(effects(), 1u);
    const auto& effect = sound.calls().back();
    EXPECT_FALSE(effect.loop);
    EXPECT_FLOAT_EQ(effect.pitch, 1.0f);
    EXPECT_FLOAT_EQ(effect.pan, 0.0f);
    EXPECT_FLOAT_EQ(effect.gain, 1.0f);
    // Must stay fatal: replaced[0] below would read an empty vector if no scene change had been
    // asked for.
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].screen, screen);
    EXPECT_FLOAT_EQ(replaced[0].fade, fade);
  }

  // Runs a full inspection and picks one name, giving null if the screen did not report it. The
  // cast to Button is unchecked, so name must be that of a button. The const_cast is needed
  // because the inspector hands out const nodes while the tests call non-const methods on them.
  static engine::Button* button(const Level_Screen* s, const std::string& name) {
    CollectingInspector found;
    s->inspect(found);
    auto it = found.nodes.find(name);
    return it == found.nodes.end()
               ? nullptr
               : static_cast<engine::Button*>(const_cast<engine::Node*>(it->second));
  }
  // The index is zero-based as in the screen's arrays: pack 0 is the one with Level_1.png, which
  // leads to Play_Scene_1.
  static engine::Button* pack(const Level_Screen* s, int i) {
    return button(s, "Pack_Btn[" + std::to_string(i) + "]");
  }
  static engine::Button* play(const Level_Screen* s, int i) {
    return button(s, "Pack_Play_Btn[" + std::to_string(i) + "]");
  }
  // The file of a button's normal image (its first sprite child).
  static std::string imageOf(engine::Node* b) {
    for (engine::Node* child : b->getChildren()) {
      // Other children, such as labels, are skipped by class name, which also makes the cast below
      // valid. A button without a sprite child gives an empty string.
      if (std::string(child->getClassName()) == "Sprite") {
        return static_cast<engine::Sprite*>(child)->getFileName();
      }
    }
    return "";
  }
  size_t effects() const {
    size_t n = 0;
    // Counts effects of whatever file, so together with effectCount(file) it shows that no other
    // effect was played. The comparison adds 1 or 0.
    for (const auto& c : sound.calls()) n += c.op == "effect";
    return n;
  }

  void touchDown(const Vec2& gl) {
    platform->touchDown(toView(gl));
    platform->stepFrames(1);
  }
  void touchMove(const Vec2& gl) {
    platform->touchMove(toView(gl));
    platform->stepFrames(1);
  }
  void touchUp(const Vec2& gl) {
    platform->touchUp(toView(gl));
    platform->stepFrames(1);
  }
  // A slow drag in steps of at most 20 units, resting before the release so nothing glides.
  void drag(Vec2 from, Vec2 to) {
    touchDown(from);
    // Rounded up so that no step exceeds 20 units: a drag of 207 units takes 11 steps of about
    // 18.8. The last step lands on the end point. With equal end points there are no moves, just a
    // press, a rest and a release.
    const int steps = static_cast<int>(std::ceil(from.distance(to) / 20.0f));
    for (int k = 1; k <= steps; ++k) {
      touchMove(Vec2(from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps));
    }
    platform->stepFrames(12);
    touchUp(to);
  }
  static float innerY(const Level_Screen* s) {
    // The container's offset inside the view: about -731.43 at the top end, rising to 0 at the
    // bottom end. Moving the content up makes it larger.
    return s->Pack_Scroll->getInnerContainerPosition().y;
  }
};

TEST_F(LevelScreenTest, FirstLaunchShowsEveryPackAtZeroOfItsCountAndTheStartingCoins) {
  // Five different counts, so a label that took its total from another pack's list would fail. The
  // largest, 7, is the length of words below; a larger one would read past that array.
  const int counts[5] = {4, 7, 2, 5, 3};
  const char* const words[7] = {"CAT", "DOG", "OWL", "EMU", "YAK", "ELK", "APE"};
  // The lists are written before launch() so the game starts with them. They replace the
  // three-level lists from SetUp.
  for (int n = 1; n <= 5; ++n) writeList(n, std::vector<std::string>(words, words + counts[n - 1]));
  launch();
  // This test takes the player's way in through the title instead of open(). The PLAY button has
  // to finish rising before it can be tapped, and the wait after the tap covers the fade.
  platform->wait(1.6);
  tapNode(static_cast<HelloWorld*>(screen())->Play_Btn);
  platform->wait(0.6);
  Level_Screen* s = current();
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(s->Progress_Labels[i], nullptr);
    EXPECT_EQ(s->Progress_Labels[i]->getString(), "0/" + std::to_string(counts[i]))
        << "pack " << i + 1;
  }
  EXPECT_EQ(s->Coin_Label->getString(), "1000");
}

TEST_F(LevelScreenTest, ProgressShowsOnItsOwnPackOnlyAndCoinsAsTheyStand) {
  launch();
  // Set after the launch but before createScene(), because the labels take their text while the
  // screen is set up.
  CURRENT_STEP_2 = 4;
  COIN_STORE = 1240;
  engine::Director::getInstance()->replaceScene(Level_Screen::createScene(), 0);
  platform->stepFrames(1);
  Level_Screen* s = current();
  ASSERT_NE(s, nullptr);
  // Step 4 in a list of three levels means that three are done, hence 3/3 for the second pack. The
  // other packs stay at 0 of the fixture's three levels.
  const char* const expected[5] = {"0/3", "3/3", "0/3", "0/3", "0/3"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s->Progress_Labels[i]->getString(), expected[i]) << i;
  EXPECT_EQ(s->Coin_Label->getString(), "1240");

  // Read once at set-up: a change while the screen lives does not show.
  COIN_STORE = 5;
  CURRENT_STEP_2 = 1;
  platform->stepFrames(2);
  EXPECT_EQ(s->Coin_Label->getString(), "1240");
  EXPECT_EQ(s->Progress_Labels[1]->getString(), "3/3");
}

// A frame in pixels with the design width and horizontal scale it should give. The visible height
// is 1024 in both cases, so 1080x1920 shows 1080 * 1024 / 1920 = 576 units, and 576 / 768 = 0.75.
struct ScreenCase {
  engine::Size frame;
  float width, scaleX;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// ScreenCase. The instance names below are built from its output, so it may write just letters,
// digits and underscores, as in 1080x1920.
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.frame.width << "x" << c.frame.height;
}

class LevelScreenLayoutTest : public LevelScreenTest,
                              public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LevelScreenLayoutTest, PlacesEveryNodeInDesignOrLocalCoordinates) {
  const ScreenCase& c = GetParam();
  Level_Screen* s = open(c.frame);
  ASSERT_NE(s, nullptr);
  const float sx = c.scaleX;
  EXPECT_EQ(s->Visible_Size, engine::Size(c.width, 1024));
  EXPECT_FLOAT_EQ(s->Scale_X, sx);
  EXPECT_FLOAT_EQ(s->Scale_Y, 1.0f);

  // Expected place of a direct child of the layer, in the layer's coordinates.
  struct Placed {
    const engine::Node* node;
    const char* name;
    Vec2 at;
    int z;
  };
  engine::Button* back = button(s, "Back_Btn");
  // The x positions are those of the 768-wide design times the horizontal scale: on the narrow
  // frame the back button goes from 60 to 45 and the coin label from 690 to 517.5. The y positions
  // stay as they are because the vertical scale is 1 in both cases.
  const Placed onLayer[] = {
      {s->BG_Sprite, "BG_Sprite", {c.width / 2, 512}, 0},
      {s->Top_Frame, "Top_Frame", {384 * sx, 1024}, 0},
      {s->Bubble_Effect, "Bubble_Effect", {384 * sx, 512}, 0},
      {back, "Back_Btn", {60 * sx, 900}, 5},
      {s->Coin_Frame, "Coin_Frame", {660 * sx, 900}, 5},
      {s->Packs_Label, "Packs_Label", {384 * sx, 900}, 5},
      {s->Coin_Label, "Coin_Label", {690 * sx, 900}, 5},
  };
  for (const Placed& p : onLayer) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.node, nullptr);
    EXPECT_EQ(p.node->getParent(), s);
    EXPECT_NEAR(p.node->getPositionX(), p.at.x, 1e-3f);
    EXPECT_NEAR(p.node->getPositionY(), p.at.y, 1e-3f);
    EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    EXPECT_FLOAT_EQ(p.node->getScaleX(), sx);
    EXPECT_FLOAT_EQ(p.node->getScaleY(), 1.0f);
  }
  EXPECT_EQ(s->BG_Sprite->getFileName(), "playscreen_bg.png");
  EXPECT_EQ(s->Top_Frame->getFileName(), "Top_Frame.png");
  // Anchored at the middle of its top edge, so at y 1024 the frame hangs down from the top of the
  // screen.
  EXPECT_EQ(s->Top_Frame->getAnchorPoint(), Vec2(0.5f, 1.0f));
  EXPECT_EQ(s->Coin_Frame->getFileName(), "Coin_frame.png");
  EXPECT_EQ(s->Bubble_Effect->getFileName(), "Bubble_BG_Part.plist");
  EXPECT_EQ(imageOf(back), "BACK_BTN.png");
  EXPECT_EQ(back->getContentSize(), engine::Size(90, 90));
  // The bubbles share z 0 with the two sprites and are drawn after them.
  auto& order = s->getChildren();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], s->BG_Sprite);
  EXPECT_EQ(order[1], s->Top_Frame);
  EXPECT_EQ(order[2], s->Bubble_Effect);

  EXPECT_EQ(s->Packs_Label->getString(), "PACKS");
  EXPECT_EQ(s->Packs_Label->getFontFile(), "arial.ttf");
  EXPECT_FLOAT_EQ(s->Packs_Label->getFontSize(), 50);
  EXPECT_TRUE(s->Packs_Label->isShadowEnabled());
  EXPECT_EQ(s->Packs_Label->getShadowColor(), engine::Color4B::BLACK);
  EXPECT_EQ(s->Packs_Label->getShadowOffset(), engine::Size(2, -2));
  EXPECT_EQ(s->Packs_Label->getShadowBlurRadius(), 0);
  EXPECT_EQ(s->Coin_Label->getFontFile(), "arial.ttf");
  EXPECT_FLOAT_EQ(s->Coin_Label->getFontSize(), 40);

  engine::ScrollView* list = s->Pack_Scroll;
  EXPECT_EQ(list->getParent(), s);
  EXPECT_EQ(list->getLocalZOrder(), 3);
  EXPECT_EQ(list->getPosition(), Vec2(0, 0));
  EXPECT_EQ(list->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(list->getContentSize(), engine::Size(c.width, kViewHeight));
  EXPECT_EQ(list->getInnerContainerSize(), engine::Size(c.width, kContentHeight));
  // Pins the computed constant to a plain number, 1024 / 1.19, so that the size checks above do
  // not rest on the formula alone.
  EXPECT_NEAR(kViewHeight, 860.504f, 1e-3f);
  EXPECT_FLOAT_EQ(innerY(s), kViewHeight - kContentHeight) << "opens at the top end";
  EXPECT_TRUE(list->isBounceEnabled());
  EXPECT_TRUE(list->isTouchEnabled());
  EXPECT_FALSE(list->isScrollBarEnabled());
  EXPECT_TRUE(list->isClippingEnabled());

  const char* const packImages[5] = {"Level_1.png", "Level_2.png", "Level_3.png", "Level_4.png",
                                     "Level_5.png"};
  const char* const playImages[5] = {"LVL_Play.png", "LVL_Play2.png", "LVL_Play.png",
                                     "LVL_Play.png", "LVL_Play2.png"};
  // From the first pack at the top of the content to the fifth at the bottom. The step of 300
  // leaves 30 units between images 270 high.
  const float listY[5] = {1400, 1100, 800, 500, 200};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(packImages[i]);
    engine::Button* p = pack(s, i);
    engine::Button* small = play(s, i);
    engine::Label* progress = s->Progress_Labels[i];
    ASSERT_NE(p, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(progress, nullptr);
    // Being children of the inner container, not of the list itself, is what makes the packs move
    // when the list scrolls.
    EXPECT_EQ(p->getParent(), list->getInnerContainer());
    EXPECT_EQ(imageOf(p), packImages[i]);
    EXPECT_EQ(p->getContentSize(), engine::Size(640, 270));
    EXPECT_NEAR(p->getPositionX(), 384 * sx, 1e-3f);
    EXPECT_NEAR(p->getPositionY(), listY[i], 1e-3f);
    EXPECT_FLOAT_EQ(p->getScaleX(), sx);
    EXPECT_FLOAT_EQ(p->getScaleY(), 1.0f);
    EXPECT_TRUE(p->isTouchEnabled());

    // Local children: plain numbers in the pack's own space, unscaled.
    EXPECT_EQ(small->getParent(), p);
    EXPECT_EQ(imageOf(small), playImages[i]);
    EXPECT_EQ(small->getContentSize(), engine::Size(170, 70));
    // The same numbers hold on both frames, since the pack's own scale already carries over to its
    // children. Scaling them here too would apply the 0.75 twice on the narrow frame.
    EXPECT_EQ(small->getPosition(), Vec2(200, 120));
    EXPECT_EQ(small->getLocalZOrder(), 0);
    EXPECT_EQ(small->getScaleX(), 1.0f);
    EXPECT_TRUE(small->isTouchEnabled());
    EXPECT_EQ(progress->getParent(), p);
    EXPECT_EQ(progress->getPosition(), Vec2(200, 50));
    EXPECT_EQ(progress->getLocalZOrder(), 3);
    EXPECT_EQ(progress->getFontFile(), "arial.ttf");
    EXPECT_FLOAT_EQ(progress->getFontSize(), 50);
    EXPECT_EQ(progress->getScaleX(), 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelScreenLayoutTest,
                         ::testing::Values(ScreenCase{engine::Size(768, 1024), 768, 1.0f},
                                           ScreenCase{engine::Size(1080, 1920), 576, 0.75f}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return ::testing::PrintToString(info.param);
                         });

TEST_F(LevelScreenTest, BackButtonClicksPulsesAndFadesHomeInOneSecond) {
  gametest::FakeHostVm host;
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  recordScenes();
  sound.clear();
  engine::Button* back = button(s, "Back_Btn");

  tapNode(back);
  ASSERT_NO_FATAL_FAILURE(expectEffectAndFade("Click_1.mp3", "HelloWorld", 1.0f));

  // Tap frame + 11 frames = 0.2 s: the button is at 0.9 of its scale, then back.
  platform->stepFrames(11);
  EXPECT_NEAR(back->getScaleX(), 0.9f, 1e-3f);
  EXPECT_NEAR(back->getScaleY(), 0.9f, 1e-3f);
  // 24 frames after the touch, 0.4 s: the pulse is over while the fade still has 0.6 s to run.
  platform->stepFrames(12);
  EXPECT_FLOAT_EQ(back->getScaleX(), 1.0f);
  platform->stepFrames(20);
  EXPECT_EQ(current(), s) << "still fading at 0.7 s";
  // 44 frames, about 0.73 s, have passed, so this wait goes beyond the one-second fade.
  platform->wait(0.4);
  EXPECT_EQ(screenClass(), "HelloWorld");
  EXPECT_TRUE(host.classLookups().empty());
  EXPECT_TRUE(host.lookups().empty());
}

TEST_F(LevelScreenTest, BackKeyFadesHomeInHalfASecondSilentlyWithoutPulseOrHostCall) {
  gametest::FakeHostVm host;
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  recordScenes();
  sound.clear();
  engine::Button* back = button(s, "Back_Btn");

  platform->key(engine::KeyCode::KEY_A);
  platform->key(engine::KeyCode::KEY_ENTER);
  // Press and release are sent apart to show that the screen acts on the release. platform->key(),
  // used for the other two keys, would not tell them apart.
  platform->keyPress(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  EXPECT_TRUE(replaced.empty()) << "other keys and the press alone do nothing";
  platform->keyRelease(engine::KeyCode::KEY_BACK);
  platform->stepFrames(1);
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].screen, "HelloWorld");
  EXPECT_FLOAT_EQ(replaced[0].fade, 0.5f);
  // Looks at each frame in the time a pulse would take, since a single check afterwards could find
  // the button back at its normal scale. These frames and the wait below add up to about 0.6 s,
  // past the half-second fade.
  for (int f = 0; f < 12; ++f) {
    platform->stepFrames(1);
    EXPECT_EQ(back->getScaleX(), 1.0f);
    EXPECT_EQ(back->getNumberOfRunningActions(), 0u);
  }
  platform->wait(0.4);
  EXPECT_EQ(screenClass(), "HelloWorld");
  EXPECT_EQ(effects(), 0u);
  EXPECT_TRUE(host.classLookups().empty()) << "the back key here is not the host's business";
  EXPECT_TRUE(host.lookups().empty());
}

class LevelScreenPackTest : public LevelScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelScreenPackTest, PlayButtonSoundsPulsesItsPackAndFadesIntoItsCategory) {
  const int i = GetParam();
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  recordScenes();
  sound.clear();
  // Packs 4 and 5 lie below the view until the list is scrolled.
  if (i >= 3) s->Pack_Scroll->jumpToBottom();
  // Fetched after any scrolling; tapNode() works out the position from where the button stands at
  // that moment. At the bottom end packs 4 and 5 are at 500 and 200 in the view, but pack 1 would
  // be at 1400, above the edge at 860.5, which is why the first three are tapped unscrolled.
  engine::Button* big = pack(s, i);
  engine::Button* small = play(s, i);
  const std::string category = "Play_Scene_" + std::to_string(i + 1);

  tapNode(small);
  ASSERT_NO_FATAL_FAILURE(expectEffectAndFade("magic_effect.mp3", category, 1.0f));

  platform->stepFrames(11);
  EXPECT_NEAR(big->getScaleX(), 0.9f, 1e-3f) << "the big pack button pulses";
  EXPECT_NEAR(big->getScaleY(), 0.9f, 1e-3f);
  EXPECT_EQ(small->getScaleX(), 1.0f) << "not the small one";
  platform->stepFrames(12);
  EXPECT_FLOAT_EQ(big->getScaleX(), 1.0f);
  platform->stepFrames(20);
  EXPECT_EQ(current(), s) << "still fading at 0.7 s";
  platform->wait(0.4);
  EXPECT_EQ(screenClass(), category);
}

// Range leaves out its upper bound, so the indices are 0 to 4 and the names Pack1 to Pack5.
INSTANTIATE_TEST_SUITE_P(Packs, LevelScreenPackTest, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Pack" + std::to_string(info.param + 1);
                         });

// The inspection name of the button to tap and the class of the screen it leads to. The class also
// names the test instance, so it has to differ from case to case.
struct SilentCase {
  const char* button;
  const char* to;
};

void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.button; }

class LevelScreenSilentTest : public LevelScreenTest,
                              public ::testing::WithParamInterface<SilentCase> {};

TEST_P(LevelScreenSilentTest, WithSoundOffTheWayOutIsSilentButStillLeaves) {
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  // Switched off after the screen has been built, so the setting must be looked at when the button
  // is tapped.
  MUSIC = 0;
  sound.clear();
  tapNode(button(s, GetParam().button));
  // A little longer than the one-second fade that both buttons start.
  platform->wait(1.1);
  EXPECT_EQ(effects(), 0u);
  EXPECT_EQ(screenClass(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Buttons, LevelScreenSilentTest,
                         ::testing::Values(SilentCase{"Pack_Play_Btn[1]", "Play_Scene_2"},
                                           SilentCase{"Back_Btn", "HelloWorld"}),
                         [](const ::testing::TestParamInfo<SilentCase>& info) {
                           return info.param.to;
                         });

TEST_F(LevelScreenTest, TapOnAPackImageOutsideItsPlayButtonStartsNothing) {
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  recordScenes();
  sound.clear();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    engine::Button* p = pack(s, i);
    // Right of the play button and clear of the progress label, inside the pack image.
    tapAt(p->convertToWorldSpace(Vec2(500, 200)));
    platform->stepFrames(30);
    EXPECT_EQ(p->getScaleX(), 1.0f);
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
  }
  EXPECT_TRUE(replaced.empty());
  EXPECT_EQ(effects(), 0u);
  EXPECT_EQ(current(), s);
}

TEST_F(LevelScreenTest, DragFromAPlayButtonScrollsVerticallyAndDoesNotOpenThePack) {
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  recordScenes();
  sound.clear();
  engine::Button* small = play(s, 0);
  // Taken once, before the drag: the button moves with the list, so asking again later would give
  // another point.
  const Vec2 start = worldCentre(small);
  const float top = innerY(s);

  // Up and to the right: the content follows the finger upwards and never sideways.
  touchDown(start);
  // Ten moves of 6 right and 15 up make 60 and 150 in all. The list has to follow the whole 150
  // and none of the 60.
  for (int k = 1; k <= 10; ++k) touchMove(Vec2(start.x + 6 * k, start.y + 15 * k));
  EXPECT_NEAR(innerY(s), top + 150, 1e-2f);
  EXPECT_EQ(s->Pack_Scroll->getInnerContainerPosition().x, 0.0f);
  EXPECT_FALSE(small->isHighlighted());
  // Back down to where it started and lifted there, on the play button: still no click.
  for (int k = 9; k >= 0; --k) touchMove(Vec2(start.x + 6 * k, start.y + 15 * k));
  platform->stepFrames(12);
  touchUp(start);
  EXPECT_NEAR(innerY(s), top, 1e-2f);

  // Longer than a one-second fade, so a scene change started late would show up as well.
  platform->wait(1.2);
  EXPECT_TRUE(replaced.empty());
  EXPECT_EQ(effects(), 0u);
  EXPECT_EQ(current(), s);
  EXPECT_EQ(pack(s, 0)->getScaleX(), 1.0f);
}

TEST_F(LevelScreenTest, ListBouncesAtBothEnds) {
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  const float top = innerY(s);
  // A blank strip left of the packs, inside the view.
  const Vec2 blank(30, 400);

  touchDown(blank);
  // The finger goes 200 units past the end. The checks ask for a give of more than 20 and leave
  // open how strongly the list resists.
  for (int k = 1; k <= 10; ++k) touchMove(Vec2(blank.x, blank.y - 20 * k));
  EXPECT_LT(innerY(s), top - 20) << "pulled past the top end";
  platform->stepFrames(12);
  touchUp(Vec2(blank.x, blank.y - 200));
  platform->wait(1.0);
  EXPECT_FLOAT_EQ(innerY(s), top) << "springs back";

  // Puts the inner container at 0, its highest resting place, so pushing further up makes the
  // offset positive.
  s->Pack_Scroll->jumpToBottom();
  touchDown(blank);
  for (int k = 1; k <= 10; ++k) touchMove(Vec2(blank.x, blank.y + 20 * k));
  EXPECT_GT(innerY(s), 20.0f) << "pushed past the bottom end";
  platform->stepFrames(12);
  touchUp(Vec2(blank.x, blank.y + 200));
  platform->wait(1.0);
  EXPECT_FLOAT_EQ(innerY(s), 0.0f);
  EXPECT_EQ(current(), s);
}

TEST_F(LevelScreenTest, ListNeitherDrawsNorTakesTapsAboveItsTopEdge) {
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  recordScenes();
  sound.clear();
  const float edge = s->Pack_Scroll->getContentSize().height;
  ASSERT_NEAR(edge, 860.504f, 1e-3f);

  // Scroll until the first play button sits across the edge.
  engine::Button* small = play(s, 0);
  // The distance that brings the centre of the button exactly onto the edge, leaving 35 of its 70
  // units on either side. The drag runs along x 30, left of the packs, so it starts on no button.
  const float rise = edge - worldCentre(small).y;
  drag(Vec2(30, 300), Vec2(30, 300 + rise));
  ASSERT_NEAR(worldCentre(small).y, edge, 0.05f);
  EXPECT_TRUE(replaced.empty());

  RecordingRenderer renderer;
  engine::Director::getInstance()->setRenderer(&renderer);
  // One frame is recorded, and the renderer is taken off again at once because it is a local.
  platform->stepFrames(1);
  engine::Director::getInstance()->setRenderer(nullptr);
  engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
  // The cache gives back the texture already loaded for a file, so comparing pointers picks out
  // the list's batches.
  const std::set<engine::Texture*> listTextures = {cache->addImage("Level_1.png"),
                                                   cache->addImage("LVL_Play.png")};
  int listQuads = 0;
  float highest = 0;
  for (const auto& batch : renderer.batches) {
    if (listTextures.count(batch.texture) == 0) continue;
    for (const auto& q : batch.quads) {
      ++listQuads;
      // Corners are taken before clipping, so highest tells how far the image would reach without
      // the clip.
      for (const auto* v : {&q.bl, &q.br, &q.tl, &q.tr}) highest = std::max(highest, v->y);
      ASSERT_TRUE(batch.clipped);
      EXPECT_NEAR(batch.clip.getMaxY(), edge, 1e-2f);
      EXPECT_NEAR(batch.clip.getMinY(), 0.0f, 1e-2f);
    }
  }
  // At least the pack image and its play button. Without this the loop would pass even if no batch
  // had matched.
  EXPECT_GE(listQuads, 2);
  // The button sits at 120 of the pack's 270 units, so with its centre on the edge the image's top
  // is 150 above it.
  EXPECT_GT(highest, edge + 20) << "the first pack reaches past the edge and is clipped there";

  // The half of the play button above the edge is not there for taps; the half below is.
  const float x = worldCentre(small).x;
  // 20 units to either side of the edge are both within the button's 35, so the different outcomes
  // come from the list's edge and not from missing the button.
  tapAt(Vec2(x, edge + 20));
  platform->stepFrames(5);
  EXPECT_TRUE(replaced.empty());
  EXPECT_EQ(effects(), 0u);
  EXPECT_NEAR(s->Touch_Location.y, edge + 20, 0.01f) << "the layer heard it instead";
  tapAt(Vec2(x, edge - 20));
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].screen, "Play_Scene_1");
  EXPECT_EQ(sound.effectCount("magic_effect.mp3"), 1u);
}

TEST_F(LevelScreenTest, LayerClaimsEveryTouchLogsItsEndAndOpensNothing) {
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  recordScenes();
  sound.clear();
  // In the heading row, and on a blank strip of the list (which the list does not swallow).
  for (const Vec2& start : {Vec2(200, 960), Vec2(30, 400)}) {
    SCOPED_TRACE(start.y);
    touchDown(start);
    EXPECT_NEAR(s->Touch_Location.x, start.x, 0.01f);
    EXPECT_NEAR(s->Touch_Location.y, start.y, 0.01f);
    touchMove(Vec2(start.x + 4, start.y - 3));
    EXPECT_NEAR(s->Touch_Location.x, start.x + 4, 0.01f);
    EXPECT_NEAR(s->Touch_Location.y, start.y - 3, 0.01f);
    // Clears what the press and the move may have logged, so the comparison below covers the
    // release alone.
    logs.clear();
    touchUp(Vec2(start.x + 7, start.y - 5));
    EXPECT_NEAR(s->Touch_Location.x, start.x + 7, 0.01f);
    EXPECT_NEAR(s->Touch_Location.y, start.y - 5, 0.01f);
    // Built from the stored location, not from the test's numbers, because the trip through view
    // pixels may change the last decimals that %f prints.
    const std::string expected =
        engine::stringFormat("x==>%f,y==>%f", s->Touch_Location.x, s->Touch_Location.y);
    EXPECT_EQ(logs.lines(), std::vector<std::string>{expected});
    // Checks the text against the test's own number too, as it was made from the screen's value: a
    // start at 200 must give a line beginning with x==>207.
    EXPECT_EQ(expected.rfind("x==>" + std::to_string(static_cast<int>(start.x) + 7) + ".", 0), 0u)
        << expected;
  }
  platform->wait(1.2);
  EXPECT_TRUE(replaced.empty());
  EXPECT_EQ(effects(), 0u);
  EXPECT_EQ(current(), s);
}

TEST_F(LevelScreenTest, ReportsItsNodesAndMembersByName) {
  Level_Screen* s = open();
  ASSERT_NE(s, nullptr);
  CollectingInspector found;
  s->inspect(found);
  std::map<std::string, const engine::Node*> expected = {
      {"BG_Sprite", s->BG_Sprite},        {"Top_Frame", s->Top_Frame},
      {"Coin_Frame", s->Coin_Frame},      {"Coin_Label", s->Coin_Label},
      {"Packs_Label", s->Packs_Label},    {"Pack_Scroll", s->Pack_Scroll},
      {"Bubble_Effect", s->Bubble_Effect}};
  for (int i = 0; i < 5; ++i) {
    expected["Progress_Labels[" + std::to_string(i) + "]"] = s->Progress_Labels[i];
  }
  // Compares the names known here and skips the buttons, which are checked through the tree below.
  for (const auto& [name, node] : found.nodes) {
    if (expected.count(name) == 0) continue;
    EXPECT_EQ(node, expected[name]) << name;
  }
  // The unnamed buttons, found through the tree: pack i holds play button i and label i.
  for (int i = 0; i < 5; ++i) {
    // operator[] adds a null entry for a missing name, so the null checks must come before the
    // entries are counted.
    const engine::Node* p = found.nodes["Pack_Btn[" + std::to_string(i) + "]"];
    const engine::Node* small = found.nodes["Pack_Play_Btn[" + std::to_string(i) + "]"];
    ASSERT_NE(p, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getParent(), p);
    EXPECT_EQ(s->Progress_Labels[i]->getParent(), p);
  }
  ASSERT_NE(found.nodes["Back_Btn"], nullptr);
  EXPECT_EQ(found.nodes["Back_Btn"]->getParent(), s);
  // 7 single nodes and 5 progress labels are expected, and the 11 more are 5 packs, 5 play buttons
  // and the back button: 23 names.
  EXPECT_EQ(found.nodes.size(), expected.size() + 11);
  EXPECT_EQ(found.floats["Scale_X"], s->Scale_X);
  EXPECT_EQ(found.floats["Scale_Y"], s->Scale_Y);
  EXPECT_EQ(found.sizes["Visible_Size"], s->Visible_Size);
  EXPECT_EQ(found.points.count("Touch_Location"), 1u);
}

}  // namespace

// The wheel over the pack list, on the window's and the page's hosts: a notch moves it a third of
// a pack card (cards are 300 design units apart), a touchpad's fraction its share, within the
// list's own ends; the hand shows over a pack's PLAY and not over the background.
class PackListWheelTest : public LevelScreenTest,
                          public ::testing::WithParamInterface<engine::Size> {};

TEST_P(PackListWheelTest, ANotchMovesTheListAThirdOfACardAndPlayTakesTaps) {
  Level_Screen* s = open(GetParam());
  engine::EventDispatcher* input = engine::Director::getInstance()->getEventDispatcher();
  // Cards are 300 units apart, so one notch is 100 units times the vertical scale.
  const float top = innerY(s), third = 100 * s->Scale_Y;
  // Turned into view pixels once. The point stays over the list while the packs move beneath it.
  const engine::Vec2 overList = toView(worldCentre(pack(s, 1)));
  // A positive notch raises the content towards the later packs. The 0.3 that follows adds 30
  // units, for 130 in all.
  input->dispatchScroll(overList, 1);
  EXPECT_NEAR(innerY(s), top + third, 0.01);
  input->dispatchScroll(overList, 0.3f);
  EXPECT_NEAR(innerY(s), top + 1.3f * third, 0.01);
  // Five notches back ask for 500 units where 130 are left.
  input->dispatchScroll(overList, -5);  // past the top: it gives, then springs back
  EXPECT_LT(innerY(s), top);
  platform->wait(1.0);
  EXPECT_NEAR(innerY(s), top, 0.5);
  EXPECT_TRUE(input->takesTapAt(toView(worldCentre(play(s, 0)))));
  // A point inside the list but left of the packs on both frames.
  EXPECT_FALSE(input->takesTapAt(toView(engine::Vec2(40, 40))));
}

INSTANTIATE_TEST_SUITE_P(Frames, PackListWheelTest,
                         ::testing::Values(engine::Size(768, 1024), engine::Size(1080, 1920)));
