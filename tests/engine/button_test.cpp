// Button: when a touch becomes a click, the pressed image while the finger is on it, and that it
// keeps its touch from the nodes below.
#include "engine/ui/button.h"

#include <string>
#include <vector>

#include "engine/input/event_listener.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "widget_harness.h"

namespace {

using engine::Button;
using engine::Vec2;
using widgettest::WidgetTest;

// Every button made by addButton reports to the same counter and the same clickedNode, so a test
// with several buttons tells them apart by clickedNode.
class ButtonTest : public WidgetTest {
 protected:
  // A 100 x 40 button centred on (300, 500).
  Button* addButton(engine::Node* parent = nullptr) {
    Button* b = Button::create("widget_button.png", "widget_button_pressed.png");
    b->setPosition(300, 500);
    b->addClickEventListener([this](engine::Node* n) {
      ++clicks;
      clickedNode = n;
    });
    // Without a parent given, the button goes straight into the fixture's scene.
    if (parent == nullptr) parent = scene;
    parent->addChild(b);
    return b;
  }
  int clicks = 0;
  engine::Node* clickedNode = nullptr;
};

TEST_F(ButtonTest, SizedToItsNormalImageAndCentredOnItsPosition) {
  Button* b = addButton();
  EXPECT_EQ(b->getContentSize(), engine::Size(100, 40));
  EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_TRUE(b->isTouchEnabled());
}

// A path needs at least two points, since the first is always the down and the last always the up.
// With exactly two there are no moves.
struct ClickCase {
  const char* name;
  std::vector<Vec2> path;  // down at the first point, moves through the middle, up at the last
  int clicks;
};

TEST_F(ButtonTest, ClickNeedsATouchThatBeginsAndEndsOnTheButton) {
  // The button covers x from 250 to 350 and y from 480 to 520, so (349, 519) lies just inside its
  // corner, while x = 351 and y = 521 each miss by one unit.
  const ClickCase cases[] = {
      {"tap in the middle", {{300, 500}, {300, 500}}, 1},
      {"tap just inside the right and top edges", {{349, 519}, {349, 519}}, 1},
      {"tap just outside the right edge", {{351, 500}, {351, 500}}, 0},
      {"tap just above the top edge", {{300, 521}, {300, 521}}, 0},
      {"begin inside, end outside", {{300, 500}, {330, 500}, {420, 500}}, 0},
      {"begin outside, end inside", {{420, 500}, {330, 500}, {300, 500}}, 0},
      {"slide out and back in", {{300, 500}, {420, 500}, {310, 505}}, 1},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter belongs to this fixture and the inherited SetUp() does not know it, so it has to
    // be cleared by hand or clicks would add up across cases.
    clicks = 0;
    SetUp();  // a fresh engine for each case
    Button* b = addButton();
    run();
    down(c.path.front());
    // Writing i + 1 < size() keeps the last point for up(), without subtracting from an unsigned
    // size.
    for (size_t i = 1; i + 1 < c.path.size(); ++i) move(c.path[i]);
    up(c.path.back());
    frames(1);
    EXPECT_EQ(clicks, c.clicks);
    // clickedNode is not cleared between cases and may still point to an earlier case's button, so
    // it is compared only where a click is due.
    if (c.clicks > 0) {
      EXPECT_EQ(clickedNode, b);
    }
    EXPECT_FALSE(b->isHighlighted());
  }
}

// All three buttons lie on the same spot, so one tap at (300, 500) tries them together and a click
// from any one of them would show in the counter.
TEST_F(ButtonTest, HiddenDisabledOrUnderAHiddenParentIsNotTappable) {
  Button* hidden = addButton();
  hidden->setVisible(false);
  engine::Node* parent = engine::Node::create();
  scene->addChild(parent);
  addButton(parent);
  parent->setVisible(false);
  Button* disabled = addButton();
  disabled->setTouchEnabled(false);
  run();
  down(Vec2(300, 500));
  up(Vec2(300, 500));
  EXPECT_EQ(clicks, 0);

  disabled->setTouchEnabled(true);
  down(Vec2(300, 500));
  up(Vec2(300, 500));
  EXPECT_EQ(clicks, 1);
  // The other two are still hidden, so enabling this one must give exactly one click, and it must
  // come from this button.
  EXPECT_EQ(clickedNode, disabled);
}

TEST_F(ButtonTest, PressedImageShowsWhileTheFingerIsOnIt) {
  Button* b = addButton();
  run();
  engine::Sprite* normal = nullptr;
  engine::Sprite* pressed = nullptr;
  for (engine::Node* child : b->getChildren()) {
    // The cast is unchecked and relies on the button's children all being sprites. The two images
    // are told apart by file name, not by child order.
    auto* s = static_cast<engine::Sprite*>(child);
    if (s->getFileName() == "widget_button.png") normal = s;
    if (s->getFileName() == "widget_button_pressed.png") pressed = s;
  }
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(pressed, nullptr);
  EXPECT_TRUE(normal->isVisible());
  EXPECT_FALSE(pressed->isVisible());

  down(Vec2(300, 500));
  EXPECT_TRUE(b->isHighlighted());
  EXPECT_TRUE(pressed->isVisible());
  EXPECT_FALSE(normal->isVisible());
  // x = 500 is well past the right edge at 350. Leaving drops the highlight but not the touch, so
  // coming back to x = 320 lights it again and the release there still counts as a click.
  move(Vec2(500, 500));
  EXPECT_FALSE(b->isHighlighted());
  EXPECT_FALSE(pressed->isVisible());
  move(Vec2(320, 500));
  EXPECT_TRUE(b->isHighlighted());
  up(Vec2(320, 500));
  EXPECT_FALSE(b->isHighlighted());
  EXPECT_TRUE(normal->isVisible());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ButtonWithoutPressedImageKeepsItsNormalImage) {
  Button* b = Button::create("widget_button.png");
  scene->addChild(b);
  b->setPosition(300, 500);
  run();
  ASSERT_EQ(b->getChildrenCount(), 1u);
  down(Vec2(300, 500));
  // The highlight state is set even with no second image to swap in, so the only child must stay
  // visible or the button would vanish while held.
  EXPECT_TRUE(b->isHighlighted());
  EXPECT_TRUE(b->getChildren()[0]->isVisible());
  up(Vec2(300, 500));
}

TEST_F(ButtonTest, SwallowsItsTouchSoTheLayerBelowDoesNotSeeIt) {
  engine::Layer* layer = engine::Layer::create();
  scene->addChild(layer);
  int layerBegan = 0;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
    ++layerBegan;
    return true;
  };
  // The listener is tied to the layer, which is the button's parent, so the button on top is
  // offered the touch first.
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
  addButton(layer);
  run();

  down(Vec2(300, 500));
  up(Vec2(300, 500));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(layerBegan, 0);
  // This point is outside the button, so the layer gets the touch. It proves the listener works,
  // without which the zero above would mean nothing.
  down(Vec2(600, 800));
  up(Vec2(600, 800));
  EXPECT_EQ(layerBegan, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ATouchWhoseEndWasNeverDeliveredDoesNotBlockTheNextTap) {
  Button* b = addButton();
  run();
  down(Vec2(300, 500));
  // Pausing the button's listeners makes it miss the release, leaving it with a touch that never
  // ended. The next down has to start a new press all the same.
  director()->getEventDispatcher()->pauseEventListenersForTarget(b);
  up(Vec2(300, 500));  // lost: the button never hears of it
  director()->getEventDispatcher()->resumeEventListenersForTarget(b);
  EXPECT_EQ(clicks, 0);
  down(Vec2(300, 500), 1);
  up(Vec2(300, 500), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->isHighlighted());
}

TEST_F(ButtonTest, ClickListenerMayReplaceTheSceneThatHoldsTheButton) {
  Button* b = addButton();
  // This listener takes the place of the one set in addButton: both raise clicks, yet the total
  // expected below is 1.
  b->addClickEventListener([this](engine::Node*) {
    ++clicks;
    director()->replaceScene(engine::Scene::create());
  });
  run();
  down(Vec2(300, 500));
  up(Vec2(300, 500));
  // Running frames after the click lets the scene change take effect and shows that the button's
  // touch handling survives the loss of its scene.
  frames(3);
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(director()->getRunningScene(), scene);
}

TEST_F(ButtonTest, MissingImageGivesAnUntappableButtonAndALogLine) {
  Button* b = Button::create("widget_no_such_image.png");
  ASSERT_NE(b, nullptr);
  scene->addChild(b);
  b->setPosition(300, 500);
  run();
  // Creation still returns a button, but with no image its size is 0 x 0, so a tap exactly on its
  // position does not count as a click.
  EXPECT_EQ(b->getContentSize(), engine::Size(0, 0));
  down(Vec2(300, 500));
  up(Vec2(300, 500));
  EXPECT_EQ(clicks, 0);
  size_t mentions = 0;
  for (const std::string& line : logs.lines()) {
    if (line.find("widget_no_such_image.png") != std::string::npos) ++mentions;
  }
  // The missing file is logged exactly once, and neither the frames nor the tap repeat the line.
  EXPECT_EQ(mentions, 1u);
}

}  // namespace
