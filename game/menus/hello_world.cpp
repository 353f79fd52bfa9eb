// HelloWorld: the title screen's set-up, its timeline, its touch handling and its back key.
#include "game/menus/hello_world.h"

#include "engine/actions/action_intervals.h"
#include "engine/actions/easing.h"
#include "engine/audio/sound_engine.h"
#include "engine/core/announce.h"
#include "engine/core/log.h"
#include "engine/scene/inspector.h"
#include "engine/scene/sprite.h"
#include "game/app/game_state.h"
#include "game/app/routes.h"
#include "game/bridge/ad_call_jni.h"

// Builds the title screen and leads from it to the category screen. init places the nodes, starts
// their entrances and schedules load_btn, which sends the play button up. Touches and play keys
// meet in pressAtTouch: both first store a point in Touch_Location, which is then tested against
// the button's box. The "load_btn" schedule also serves as state, telling layOutAgain and
// keyTiming whether the button has yet to set off.
engine::Scene* HelloWorld::createScene() { return engine::Scene::createWithLayer<HelloWorld>(); }

HelloWorld* HelloWorld::create() { return engine::createWithInit<HelloWorld>(); }

HelloWorld::~HelloWorld() = default;

bool HelloWorld::init() {
  if (!engine::Layer::init()) return false;

  // Must come before any placing, since designPoint and scaleNode work from the size and scales it
  // reads.
  readVisibleSize();
  listenToKeys();

  BG_Sprite = engine::Sprite::create("mainscreen_bg.png");
  placeBackground(BG_Sprite, engine::Vec2(Visible_Size.width / 2, Visible_Size.height / 2));
  addChild(BG_Sprite, 0);

  // Starts above the top edge and drops in.
  Title_Sprite = engine::Sprite::create("mainscreen_title.png");
  Title_Sprite->setPosition(designPoint(384, 1824));
  scaleNode(Title_Sprite);
  addChild(Title_Sprite, 5);
  Title_Sprite->runAction(
      engine::EaseBackInOut::create(engine::MoveTo::create(1.0f, designPoint(384, 800))));

  Title2_Sprite = engine::Sprite::create("mainscreen_title2.png");
  Title2_Sprite->setPosition(designPoint(384, 550));
  scaleNode(Title2_Sprite);
  addChild(Title2_Sprite, 4);
  // RotateTo takes absolute angles, so after the first turn the title swings between 5 and -10
  // degrees, one second each way.
  Title2_Sprite->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::RotateTo::create(1.0f, 5.0f), engine::RotateTo::create(1.0f, -10.0f))));

  // Waits below the bottom edge until load_btn.
  Play_Btn = engine::Sprite::create("Play_BTN.png");
  Play_Btn->setPosition(designPoint(384, -674));
  scaleNode(Play_Btn);
  addChild(Play_Btn, 5);

  listenToTouches();

  // The name is looked up by isScheduled in layOutAgain and keyTiming, so all three must agree.
  scheduleOnce([this](float dt) { load_btn(dt); }, 1.0f, "load_btn");
  announceOnceShown("picname: Name the Picture! PLAY: Enter.");
  return true;
}

void HelloWorld::load_btn(float /*dt*/) {
  Play_Btn->runAction(
      engine::EaseBackInOut::create(engine::MoveTo::create(0.5f, designPoint(384, 350))));
}

void HelloWorld::layOutAgain() {
  placeBackground(BG_Sprite, engine::Vec2(Visible_Size.width / 2, Visible_Size.height / 2));
  // A drop still running would go on towards the point worked out for the old view, so it is ended
  // and the title put at its resting place.
  Title_Sprite->stopAllActions();
  Title_Sprite->setPosition(designPoint(384, 800));
  scaleNode(Title_Sprite);
  // The swing goes on: it turns the title, it does not move it.
  Title2_Sprite->setPosition(designPoint(384, 550));
  scaleNode(Title2_Sprite);
  Play_Btn->stopAllActions();
  // Before load_btn has run, the button stays below the screen and load_btn later works out its
  // target from the new layout. After that it goes straight to its resting place, even from the
  // middle of its rise.
  Play_Btn->setPosition(designPoint(384, isScheduled("load_btn") ? -674 : 350));
  scaleNode(Play_Btn);
}

bool HelloWorld::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
  trackTouch(touch);
  pressAtTouch();
  return true;
}

void HelloWorld::onPlayKey(engine::KeyCode key) {
  if (key != engine::KeyCode::KEY_ENTER && key != engine::KeyCode::KEY_SPACE) return;
  // The point found is the centre of the visible part of the button, so it passes the box test in
  // pressAtTouch just as a finger would.
  if (keyTouchPoint(Play_Btn, &Touch_Location)) pressAtTouch();
}

Screen_Layer::KeyTiming HelloWorld::keyTiming(engine::KeyCode key) const {
  // Other keys are answered with Now because onPlayKey ignores them; Later would let them occupy
  // the one held slot.
  if (key != engine::KeyCode::KEY_ENTER && key != engine::KeyCode::KEY_SPACE) {
    return KeyTiming::Now;
  }
  engine::Vec2 point;
  // Uses a local point, as asking about timing must not change Touch_Location.
  if (keyTouchPoint(Play_Btn, &point)) return KeyTiming::Now;
  // Below the screen until load_btn, then rising.
  const bool coming = isScheduled("load_btn") || Play_Btn->getNumberOfRunningActions() > 0;
  return coming ? KeyTiming::Later : KeyTiming::Never;
}

bool HelloWorld::tapActsAt(const engine::Vec2& point) const {
  return Play_Btn->getBoundingBox().containsPoint(point);
}

// The press acts on touch-down, without waiting for the release. A point outside the button does
// nothing.
void HelloWorld::pressAtTouch() {
  if (Play_Btn->getBoundingBox().containsPoint(Touch_Location)) {
    if (MUSIC == 1) {
      engine::SoundEngine::getInstance()->playEffect("Click_1.mp3", false, 1.0f, 0.0f, 1.0f);
    }
    // The pulse returns to the normal scale, so it leaves the button as it found it.
    Play_Btn->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.8f * Scale_X, 0.8f * Scale_Y),
                                 engine::ScaleTo::create(0.2f, Scale_X, Scale_Y)));
    // The pulse takes 0.4 s in all, less than the 0.5 s fade of this route.
    game::follow(game::Route::TitlePlay);
  }
}

void HelloWorld::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) { trackTouch(touch); }

void HelloWorld::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
  trackTouch(touch);
  engine::log("x==>%f,y==>%f", Touch_Location.x, Touch_Location.y);
}

// Arrives through the layer's own release listener, so the back key works with keyboard play off
// too.
void HelloWorld::onKeyReleased(engine::KeyCode key, engine::Event* /*event*/) {
  if (key == engine::KeyCode::KEY_BACK) AdCall_Jni::BackButtonClicked();
}

void HelloWorld::inspect(engine::Inspector& inspector) const {
  inspector.member("Touch_Location", Touch_Location);
  inspector.member("Visible_Size", Visible_Size);
  inspector.member("Scale_X", Scale_X);
  inspector.member("Scale_Y", Scale_Y);
  inspector.node("BG_Sprite", BG_Sprite);
  inspector.node("Title_Sprite", Title_Sprite);
  inspector.node("Title2_Sprite", Title2_Sprite);
  inspector.node("Play_Btn", Play_Btn);
}
