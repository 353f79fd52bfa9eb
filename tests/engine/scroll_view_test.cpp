// ScrollView: opening at the top, dragging (vertical only), clamping and bouncing at the ends,
// gliding after a release, clipping of drawing and taps, and the hand-over of drags from the
// buttons inside it.
#include "engine/ui/scroll_view.h"

#include <cmath>
#include <vector>

#include "engine/scene/sprite.h"
#include "engine/ui/button.h"
#include "widget_harness.h"

namespace {

using engine::Button;
using engine::ScrollView;
using engine::Size;
using engine::Vec2;

// A 768 x 500 view at (0, 200) over 768 x 1500 of content: inner y runs from -1000 (top end
// showing) to 0 (bottom end showing).
class ScrollViewTest : public widgettest::WidgetTest {
 protected:
  ScrollView* addView(bool bounce) {
    ScrollView* v = ScrollView::create();
    v->setPosition(0, 200);
    v->setContentSize(Size(768, 500));
    v->setInnerContainerSize(Size(768, 1500));
    v->setBounceEnabled(bounce);
    scene->addChild(v);
    return v;
  }
  // A button at a position of the content, counting its clicks.
  Button* addButton(ScrollView* v, const Vec2& contentPos) {
    Button* b = Button::create("widget_button.png", "widget_button_pressed.png");
    b->setPosition(contentPos);
    b->addClickEventListener([this](engine::Node*) { ++clicks; });
    v->addChild(b);
    return b;
  }
  static float innerY(ScrollView* v) { return v->getInnerContainerPosition().y; }
  int clicks = 0;
};

TEST_F(ScrollViewTest, OpensAtTheTopEndOfItsContent) {
  ScrollView* v = addView(false);
  run();
  EXPECT_FLOAT_EQ(innerY(v), -1000);
  EXPECT_FLOAT_EQ(v->getTopEndY(), -1000);
  EXPECT_FLOAT_EQ(v->getBottomEndY(), 0);
  // The content's top edge is at the view's top edge.
  EXPECT_FLOAT_EQ(v->getInnerContainer()->convertToWorldSpace(Vec2(0, 1500)).y, 700);
  EXPECT_FALSE(v->isScrolling());

  // Resizing the content opens it at its (new) top again.
  v->setInnerContainerSize(Size(768, 900));
  EXPECT_FLOAT_EQ(innerY(v), -400);
  // Content shorter than the view sits at the top and cannot move.
  v->setInnerContainerSize(Size(768, 300));
  EXPECT_FLOAT_EQ(innerY(v), 200);
  drag(Vec2(384, 450), Vec2(384, 600), 5);
  frames(30);
  EXPECT_FLOAT_EQ(innerY(v), 200);
}

TEST_F(ScrollViewTest, DragMovesTheContentWithTheFingerVerticallyOnly) {
  ScrollView* v = addView(false);
  run();
  // Finger up by 200 (diagonally): the content follows by 200 up and not at all sideways.
  drag(Vec2(200, 300), Vec2(500, 500), 10, /*lift=*/false);
  EXPECT_FLOAT_EQ(innerY(v), -800);
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, 0);
  EXPECT_TRUE(v->isScrolling());
  // Purely sideways: nothing moves.
  move(Vec2(100, 500));
  move(Vec2(700, 500));
  EXPECT_FLOAT_EQ(innerY(v), -800);
  EXPECT_FLOAT_EQ(v->getInnerContainerPosition().x, 0);
  up(Vec2(700, 500));
}

TEST_F(ScrollViewTest, SmallMovesDoNotScroll) {
  ScrollView* v = addView(false);
  run();
  down(Vec2(384, 400));
  move(Vec2(384, 406));
  move(Vec2(390, 394));
  up(Vec2(390, 394));
  frames(10);
  EXPECT_FLOAT_EQ(innerY(v), -1000);
}

TEST_F(ScrollViewTest, WithoutBounceTheContentStopsAtBothEnds) {
  struct Case {
    const char* name;
    bool startAtBottom;
    Vec2 from, to;
    int steps;
    float end;
  };
  const Case cases[] = {
      {"pulled down past the top end", false, Vec2(384, 650), Vec2(384, 250), 4, -1000},
      {"pushed up past the bottom end", true, Vec2(384, 250), Vec2(384, 650), 4, 0},
      {"flung into the bottom end", false, Vec2(384, 210), Vec2(384, 690), 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh engine for each case
    ScrollView* v = addView(false);
    if (c.startAtBottom) v->jumpToBottom();
    run();
    drag(c.from, c.to, c.steps);
    for (int i = 0; i < 120; ++i) {
      frames(1);
      ASSERT_GE(innerY(v), -1000);
      ASSERT_LE(innerY(v), 0);
    }
    EXPECT_FLOAT_EQ(innerY(v), c.end);
    EXPECT_FALSE(v->isScrolling());
  }
}

TEST_F(ScrollViewTest, WithBounceAnOverscrolledEndSpringsBackSmoothly) {
  struct Case {
    const char* name;
    Vec2 from, to;
    float end;
  };
  const Case cases[] = {
      {"top end", Vec2(384, 650), Vec2(384, 450), -1000},
      {"bottom end", Vec2(384, 250), Vec2(384, 450), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh engine for each case
    ScrollView* v = addView(true);
    if (c.end == 0) v->jumpToBottom();
    run();
    drag(c.from, c.to, 4, /*lift=*/false);
    // Past the end, but by less than the finger travelled (resistance).
    const float over = std::fabs(innerY(v) - c.end);
    EXPECT_GT(over, 20);
    EXPECT_LT(over, 200);
    frames(30);  // holding still keeps it there
    EXPECT_FLOAT_EQ(std::fabs(innerY(v) - c.end), over);
    up(c.to);

    // Returns monotonically, without jumping, and comes to rest exactly on the end.
    float previous = over;
    for (int i = 0; i < 60; ++i) {
      frames(1);
      const float now = std::fabs(innerY(v) - c.end);
      EXPECT_LE(now, previous);
      if (i == 0) {
        EXPECT_GT(now, 0.8f * over);
      }
      previous = now;
    }
    EXPECT_FLOAT_EQ(innerY(v), c.end);
    EXPECT_FALSE(v->isScrolling());
  }
}

TEST_F(ScrollViewTest, ReleaseKeepsTheVelocityAndDecelerates) {
  ScrollView* v = addView(false);
  v->setInnerContainerSize(Size(768, 20000));
  run();
  const float start = innerY(v);
  drag(Vec2(384, 250), Vec2(384, 450), 5);  // 40 units a frame: 2400 units/s upwards
  const float released = innerY(v);
  EXPECT_FLOAT_EQ(released - start, 200);
  std::vector<float> steps;
  float last = released;
  for (int i = 0; i < 600 && v->isScrolling(); ++i) {
    frames(1);
    steps.push_back(innerY(v) - last);
    last = innerY(v);
  }
  ASSERT_GT(steps.size(), 10u);
  EXPECT_NEAR(steps.front(), 40.0f, 4.0f);  // the finger's speed carries on
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1]);
  EXPECT_FALSE(v->isScrolling());
  EXPECT_GT(last - released, 300);  // glides well beyond where the finger let go

  // A finger that rests before lifting gives no glide.
  const float before = innerY(v);
  drag(Vec2(384, 250), Vec2(384, 450), 5, /*lift=*/false);
  frames(20);
  up(Vec2(384, 450));
  frames(30);
  EXPECT_FLOAT_EQ(innerY(v) - before, 200);
}

TEST_F(ScrollViewTest, DraggingFromAButtonScrollsAndCancelsItsClick) {
  struct Case {
    const char* name;
    std::vector<Vec2> moves;
    int clicks;
    float scrolled;
  };
  const Case cases[] = {
      {"tap", {}, 1, 0},
      {"jitter under the threshold", {{305, 450}, {296, 446}, {303, 457}}, 1, 0},
      {"drag down", {{300, 430}, {300, 410}, {300, 390}}, 0, 60},
      {"drag away and back to the start", {{300, 420}, {300, 450}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh engine for each case
    clicks = 0;
    ScrollView* v = addView(false);
    v->jumpToBottom();  // content y == world y - 200
    Button* b = addButton(v, Vec2(300, 250));
    run();
    down(Vec2(300, 450));
    EXPECT_TRUE(b->isHighlighted());
    for (const Vec2& p : c.moves) {
      move(p);
      frames(1);
    }
    EXPECT_EQ(b->isHighlighted(), c.clicks == 1);
    up(c.moves.empty() ? Vec2(300, 450) : c.moves.back());
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FLOAT_EQ(innerY(v), -c.scrolled);
  }
}

TEST_F(ScrollViewTest, AButtonOutsideTheViewCannotBeTapped) {
  ScrollView* v = addView(false);
  // At the top end the content's y 950 is at world y 150, under the view's bottom edge (200).
  addButton(v, Vec2(384, 950));
  run();
  down(Vec2(384, 150));
  up(Vec2(384, 150));
  EXPECT_EQ(clicks, 0);

  // Scrolled up by 100 it is inside the view, and taps reach it.
  dragAndRest(Vec2(600, 300), Vec2(600, 400), 5);
  ASSERT_FLOAT_EQ(innerY(v), -900);
  down(Vec2(384, 250));
  up(Vec2(384, 250));
  EXPECT_EQ(clicks, 1);

  // Half in, half out (world y 180 to 220): only the inside half responds.
  dragAndRest(Vec2(600, 400), Vec2(600, 350), 5);
  ASSERT_FLOAT_EQ(innerY(v), -950);
  down(Vec2(384, 190));
  up(Vec2(384, 190));
  EXPECT_EQ(clicks, 1);
  down(Vec2(384, 205));
  up(Vec2(384, 205));
  EXPECT_EQ(clicks, 2);
}

TEST_F(ScrollViewTest, ContentIsDrawnClippedToTheViewAndTheScrollBarCanBeHidden) {
  widgettest::RecordingRenderer renderer;
  director()->setRenderer(&renderer);
  ScrollView* v = addView(false);
  addButton(v, Vec2(384, 1400));
  engine::Sprite* outside = engine::Sprite::create("widget_button.png");
  outside->setPosition(384, 900);
  scene->addChild(outside);
  run();

  frames(1);
  // The button image and the scroll bar are clipped to the view; the sibling is not.
  ASSERT_EQ(renderer.quads.size(), 3u);
  int clipped = 0;
  for (const widgettest::DrawnQuad& q : renderer.quads) {
    if (!q.clipped) continue;
    ++clipped;
    EXPECT_FLOAT_EQ(q.clip.getMinX(), 0);
    EXPECT_FLOAT_EQ(q.clip.getMinY(), 200);
    EXPECT_FLOAT_EQ(q.clip.getMaxX(), 768);
    EXPECT_FLOAT_EQ(q.clip.getMaxY(), 700);
  }
  EXPECT_EQ(clipped, 2);

  v->setScrollBarEnabled(false);
  frames(1);
  EXPECT_EQ(renderer.quads.size(), 2u);
}

TEST_F(ScrollViewTest, DisabledViewDoesNotScrollAndLeavesClicksAlone) {
  ScrollView* v = addView(false);
  v->jumpToBottom();
  addButton(v, Vec2(300, 250));
  v->setTouchEnabled(false);
  run();
  drag(Vec2(600, 400), Vec2(600, 300), 5);
  frames(10);
  EXPECT_FLOAT_EQ(innerY(v), 0);
  // A move past the threshold that ends on the button is still a click.
  drag(Vec2(300, 450), Vec2(300, 435), 3);
  EXPECT_FLOAT_EQ(innerY(v), 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, AFingerOnAGlidingListStopsItWithoutClicking) {
  ScrollView* v = addView(false);
  v->setInnerContainerSize(Size(768, 20000));
  // Button under the finger once the list has glided a little: place it along the whole path.
  for (int y = 0; y < 20000; y += 40) addButton(v, Vec2(384, static_cast<float>(y)));
  run();
  drag(Vec2(600, 250), Vec2(600, 450), 5);
  frames(5);
  ASSERT_TRUE(v->isScrolling());
  down(Vec2(384, 450));
  const float held = innerY(v);
  frames(10);
  EXPECT_FLOAT_EQ(innerY(v), held);
  up(Vec2(384, 450));
  EXPECT_EQ(clicks, 0);
  frames(10);
  EXPECT_FLOAT_EQ(innerY(v), held);
}

}  // namespace

// The wheel over the view: notches move the content by the wheel step, a touchpad's fractions by
// their share of it, within the ends (clamped, or given and sprung back with bounce). Over
// another part of the screen, or while a finger holds the content, the wheel does nothing.
TEST_F(ScrollViewTest, WheelNotchesAndTouchpadFractionsScrollWithinTheEnds) {
  struct Case {
    const char* what;
    bool bounce;
    std::vector<float> notches;
    float afterTurn;  // inner y right after the turns
    float atRest;     // and once it has settled
  } cases[] = {
      {"one notch", false, {1}, -900, -900},
      {"a touchpad's fine steps add up without steps", false, {0.25f, 0.25f, 0.1f}, -940, -940},
      {"back up past the top end stops there", false, {1, -3}, -1000, -1000},
      {"down past the bottom end stops there", false, {12}, 0, 0},
      {"past the top with bounce gives, then springs back", true, {-1}, -1e9f, -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene->removeAllChildren();
    ScrollView* v = addView(c.bounce);
    v->setWheelStep(100);
    run();
    frames(1);
    for (float n : c.notches)
      director()->getEventDispatcher()->dispatchScroll(toView(Vec2(384, 450)), n);
    if (c.afterTurn > -1e8f) {
      EXPECT_NEAR(innerY(v), c.afterTurn, 0.01);
    } else {
      EXPECT_LT(innerY(v), -1000);
      EXPECT_GT(innerY(v), -1100) << "the rubber band gives less than the wheel asked";
    }
    frames(60);
    EXPECT_NEAR(innerY(v), c.atRest, 0.01);
  }

  scene->removeAllChildren();
  ScrollView* v = addView(false);
  v->setWheelStep(100);
  frames(1);
  director()->getEventDispatcher()->dispatchScroll(toView(Vec2(384, 100)), 1);  // below the view
  EXPECT_FLOAT_EQ(innerY(v), -1000);
  down(Vec2(384, 450));
  director()->getEventDispatcher()->dispatchScroll(toView(Vec2(384, 450)), 1);
  EXPECT_FLOAT_EQ(innerY(v), -1000) << "a finger holds it";
  up(Vec2(384, 450));
}

// A host with a pointer asks whether a tap would act where it is: over a button in the view,
// yes; over the view's empty part or a button scrolled out of it, no.
TEST_F(ScrollViewTest, ATapActsOverAButtonInTheViewOnly) {
  ScrollView* v = addView(false);
  addButton(v, Vec2(384, 1300));  // near the content's top: shown at world y 1300 - 1000 + 200
  addButton(v, Vec2(384, 100));   // near its bottom: scrolled out of the view
  run();
  frames(1);
  engine::EventDispatcher* input = director()->getEventDispatcher();
  EXPECT_TRUE(input->takesTapAt(toView(Vec2(384, 500))));
  EXPECT_FALSE(input->takesTapAt(toView(Vec2(100, 300))));
  EXPECT_FALSE(input->takesTapAt(toView(Vec2(384, 100 - 1000 + 200))));
}
