// Golden images of a small fixture scene drawn through the GLES2 renderer into the offscreen
// framebuffer: tinted, translucent, rotated and additive sprites, a label with its drop shadow, a
// clipping scroll view and the fade overlay of a scene transition.
#include <gtest/gtest.h>

#include "engine/director/director.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/ui/scroll_view.h"
#include "render_test_support.h"

namespace {

using namespace engine;
using rendertest::Image;

const Color3B kBackground(40, 60, 90);

// 480 x 640 design units. Drawn at 360 x 480 pixels (scale 0.75).
Scene* buildFixtureScene() {
  Scene* scene = Scene::create();
  Sprite* bg = Sprite::createSolid(Size(480, 640));
  bg->setAnchorPoint(Vec2(0, 0));
  bg->setColor(kBackground);
  scene->addChild(bg, -1);

  // Upper row: the plain image, a tinted translucent rotated copy, additive discs.
  Sprite* plain = Sprite::create("quads.png");
  plain->setPosition(80, 560);
  plain->setScale(2);
  scene->addChild(plain);

  Sprite* tinted = Sprite::create("quads.png");
  tinted->setPosition(210, 560);
  tinted->setScale(2);
  tinted->setRotation(30);
  tinted->setColor(Color3B(255, 160, 0));
  tinted->setOpacity(160);
  scene->addChild(tinted);

  const Color3B discColors[] = {Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(0, 0, 255)};
  const Vec2 discAt[] = {Vec2(350, 575), Vec2(385, 575), Vec2(368, 545)};
  for (int i = 0; i < 3; ++i) {
    Sprite* disc = Sprite::create("disc.png");
    disc->setPosition(discAt[i]);
    disc->setScale(2);
    disc->setColor(discColors[i]);
    disc->setBlendFunc(kBlendSrcAlpha, kBlendOne);
    scene->addChild(disc);
  }

  // A label with a hard drop shadow.
  Label* label = Label::createWithTTF("Picname 42", rendertest::fixtureFont(), 56);
  label->setPosition(240, 440);
  label->setAnchorPoint(Vec2(0.5f, 0.5f));
  label->setColor(Color3B(255, 240, 200));
  label->enableShadow(Color4B(0, 0, 0, 255), Size(4, -4), 0);
  scene->addChild(label);

  // A clipping scroll view, 400 x 240, over 600 units of striped content; it opens at the top
  // end. Stripes and a disc cross its edges, so the scissor shows.
  ScrollView* scroll = ScrollView::create();
  scroll->setDirection(ScrollView::Direction::Vertical);
  scroll->setContentSize(Size(400, 240));
  scroll->setInnerContainerSize(Size(400, 600));
  scroll->setClippingEnabled(true);
  scroll->setScrollBarEnabled(true);
  scroll->setPosition(40, 80);
  for (int i = 0; i < 6; ++i) {
    Sprite* stripe = Sprite::createSolid(Size(380, 70));
    stripe->setAnchorPoint(Vec2(0, 0));
    stripe->setPosition(10, 15 + i * 100);
    stripe->setColor(
        Color3B(static_cast<uint8_t>(60 + i * 35), 200, static_cast<uint8_t>(230 - i * 30)));
    scroll->addChild(stripe);
    Sprite* bar = Sprite::create("bar.png");
    bar->setPosition(-10, 50 + i * 100);
    bar->setScale(3);
    scroll->addChild(bar);
  }
  Sprite* edgeDisc = Sprite::create("disc.png");
  edgeDisc->setPosition(400, 590);
  edgeDisc->setScale(3);
  scroll->addChild(edgeDisc);
  scene->addChild(scroll);
  return scene;
}

class GoldenTest : public rendertest::RenderTest {};

TEST_F(GoldenTest, FixtureSceneMatchesGolden) {
  startEngine(360, 480, 480, 640);
  director()->runWithScene(buildFixtureScene());
  frames(2);
  Image img = frame();

  // A few facts that hold whatever the golden says. The plain image's top-left quadrant is red
  // and its bottom-right white (texture rows run top to bottom): centre (80,560) * 0.75.
  const uint8_t* topLeft = img.at(60 - 10, 480 - 420 - 10);
  EXPECT_GT(topLeft[0], 200);
  EXPECT_LT(topLeft[1], 60);
  const uint8_t* bottomRight = img.at(60 + 10, 480 - 420 + 10);
  EXPECT_GT(bottomRight[0], 200);
  EXPECT_GT(bottomRight[1], 200);
  EXPECT_GT(bottomRight[2], 200);
  // The disc on the view's top edge (centre (440,310), radius 48) is clipped at the view's top
  // (320 units, 240 pixels): 10 units above it there is only background.
  const uint8_t* aboveView = img.at(330, 480 - 248);
  EXPECT_NEAR(aboveView[0], kBackground.r, 3);
  EXPECT_NEAR(aboveView[1], kBackground.g, 3);
  EXPECT_NEAR(aboveView[2], kBackground.b, 3);

  rendertest::expectMatchesGolden(img, "fixture_scene");
}

TEST_F(GoldenTest, FadeOverlayHalfwayToBlackMatchesGolden) {
  startEngine(360, 480, 480, 640);
  director()->runWithScene(buildFixtureScene());
  frames(1);
  Scene* next = Scene::create();
  Sprite* red = Sprite::createSolid(Size(480, 640));
  red->setAnchorPoint(Vec2(0, 0));
  red->setColor(Color3B(255, 0, 0));
  next->addChild(red);
  director()->replaceScene(next, 1.0f);
  // A quarter of a one-second fade: the outgoing scene, half dark.
  frames(15);
  EXPECT_NEAR(director()->getFadeAlpha(), 0.5f, 0.05f);
  Image img = frame();
  const uint8_t* bgPixel = img.at(350, 470);
  EXPECT_NEAR(bgPixel[2], kBackground.b * (1 - director()->getFadeAlpha()), 4);

  rendertest::expectMatchesGolden(img, "fixture_fade_half");
}

}  // namespace
