// Level_Screen: the category screen's set-up, its press handlers, the ways back to the title
// screen and the layer's own touch bookkeeping.
#include "game/menus/level_screen.h"

#include <algorithm>
#include <string>

#include "engine/actions/action_intervals.h"
#include "engine/audio/sound_engine.h"
#include "engine/core/announce.h"
#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/string_format.h"
#include "engine/scene/inspector.h"
#include "engine/scene/label.h"
#include "engine/scene/particle_effect.h"
#include "engine/scene/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "game/app/category_table.h"
#include "game/app/game_state.h"
#include "game/app/routes.h"

namespace {

// The press handler of each category's play button, in category order.
void (Level_Screen::*const kOpen[kCategoryCount])() = {
    &Level_Screen::Level_Method_1, &Level_Screen::Level_Method_2, &Level_Screen::Level_Method_3,
    &Level_Screen::Level_Method_4, &Level_Screen::Level_Method_5,
};

// The list view is the visible height / 1.19 tall and its content 1.85 times that.
constexpr double kViewDivisor = 1.19;
constexpr double kContentFactor = 1.85;
constexpr float kPulse = 0.9f;
// The packs' play buttons (70 units tall) in the tall layout: 95 units, for a finger.
constexpr float kPlayFinger = 1.36f;
constexpr float kTallListMargin = 20;

}  // namespace

engine::Scene* Level_Screen::createScene() {
  return engine::Scene::createWithLayer<Level_Screen>();
}

// Goes through createWithInit, a friend of the class, because the constructor is protected.
Level_Screen* Level_Screen::create() { return engine::createWithInit<Level_Screen>(); }

// The scene graph owns the nodes, so the handles and button arrays need no clean-up.
Level_Screen::~Level_Screen() = default;

bool Level_Screen::init() {
  if (!engine::Layer::init()) return false;

  listenToKeys();
  readVisibleSize();
  addBackdrop();
  addPackList();
  addHeading();
  placeNodes();
  listenToTouches();
  announce();
  return true;
}

void Level_Screen::announce() {
  if (!engine::isAnnouncing()) return;
  std::string text = engine::stringFormat("PACKS, %d coins.", COIN_STORE);
  for (int i = 0; i < kCategoryCount; ++i) {
    const Category_Row& row = categoryRow(i + 1);
    text += engine::stringFormat(" %s, %d of %d, key %d.", row.category, *row.progress - 1,
                                 *row.level_count, i + 1);
  }
  announceOnceShown(text);
}

void Level_Screen::addBackdrop() {
  BG_Sprite = engine::Sprite::create("playscreen_bg.png");
  addChild(BG_Sprite, 0);

  // Hangs from the top edge.
  Top_Frame = engine::Sprite::create("Top_Frame.png");
  Top_Frame->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  addChild(Top_Frame, 0);

  // Same z as the sprites but added after them, so the bubbles float above both.
  Bubble_Effect = engine::ParticleEffect::create("Bubble_BG_Part.plist");
  addChild(Bubble_Effect, 0);
}

// The scrolling list: each pack's button, its play button and its progress (placeNodes sizes
// and places them).
void Level_Screen::addPackList() {
  Pack_Scroll = engine::ScrollView::create();
  Pack_Scroll->setAnchorPoint(engine::Vec2(0, 0));
  Pack_Scroll->setDirection(engine::ScrollView::Direction::Vertical);
  Pack_Scroll->setBounceEnabled(true);
  Pack_Scroll->setTouchEnabled(true);
  Pack_Scroll->setScrollBarEnabled(false);
  // A wheel's notch moves the list by a third of a pack card (cards are 300 design units apart).
  Pack_Scroll->setWheelStep(100 * Scale_Y);
  Pack_Scroll->setClippingEnabled(true);
  addChild(Pack_Scroll, 3);

  for (int i = 0; i < 5; ++i) {
    const Category_Row& row = categoryRow(i + 1);
    engine::Button* pack = engine::Button::create(row.pack_image, row.pack_image, "");
    pack->setTouchEnabled(true);
    Pack_Scroll->addChild(pack);
    Pack_Btns_[i] = pack;
  }

  // The small play button is the pack's only way in; its press pulses the big pack button.
  for (int i = 0; i < 5; ++i) {
    const char* image = categoryRow(i + 1).play_image;
    engine::Button* play = engine::Button::create(image, image, "");
    play->setTouchEnabled(true);
    Pack_Btns_[i]->addChild(play, 0);
    engine::Button* pack = Pack_Btns_[i];
    void (Level_Screen::*open)() = kOpen[i];
    play->addClickEventListener([this, pack, open](engine::Node*) {
      pressPulse(pack);
      (this->*open)();
    });
    Pack_Play_Btns_[i] = play;
  }

  for (int i = 0; i < 5; ++i) {
    const Category_Row& row = categoryRow(i + 1);
    const std::string progress = engine::stringFormat("%d/%d", *row.progress - 1, *row.level_count);
    Progress_Labels[i] = engine::Label::createWithTTF(progress, "arial.ttf", 50);
    Pack_Btns_[i]->addChild(Progress_Labels[i], 3);
  }
}

// The heading row: the way back, the title and the balance.
void Level_Screen::addHeading() {
  engine::Button* back = engine::Button::create("BACK_BTN.png", "BACK_BTN.png", "");
  back->setTouchEnabled(true);
  addChild(back, 5);
  back->addClickEventListener([this, back](engine::Node*) {
    pressPulse(back, kBackFinger);
    Home_Method();
  });
  Back_Btn_ = back;

  Coin_Frame = engine::Sprite::create("Coin_frame.png");
  addChild(Coin_Frame, 5);

  Packs_Label = engine::Label::createWithTTF("PACKS", "arial.ttf", 50);
  Packs_Label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2), 0);
  addChild(Packs_Label, 5);

  // Shows the balance at set-up; the screen never spends or earns.
  Coin_Label =
      engine::Label::createWithTTF(engine::stringFormat("%d", COIN_STORE), "arial.ttf", 40);
  addChild(Coin_Label, 5);
}

void Level_Screen::placeNodes() {
  placeBackground(BG_Sprite, engine::Vec2(Visible_Size.width / 2, Visible_Size.height / 2));
  hangFromTop(Top_Frame);
  if (Tall_Layout) {
    placeBackground(Bubble_Effect, designPoint(384, 512));
  } else {
    Bubble_Effect->setPosition(designPoint(384, 512));
    Bubble_Effect->setScale(Scale_X, Scale_Y);
  }

  // The view stops below the heading row; sizes are worked out in double and kept as float. In
  // the tall layout it reaches from the bottom margin to the heading, and the list is never
  // shorter than the view: the packs close below its top, then room above them.
  double viewHeight = static_cast<double>(Visible_Size.height) / kViewDivisor;
  double listHeight = viewHeight * kContentFactor;
  float listLift = 0;
  if (Tall_Layout) {
    // The packs from kTallListMargin below the list's top (the phone's list leaves 57 units).
    float top = 0;
    for (int i = 0; i < 5; ++i) {
      top = std::max(top, categoryRow(i + 1).list_y + Pack_Btns_[i]->getContentSize().height / 2);
    }
    const double content = static_cast<double>(top) + kTallListMargin;
    viewHeight =
        designPoint(0, static_cast<float>(kDesignHeight / kViewDivisor)).y - designPoint(0, 0).y;
    listHeight = std::max(viewHeight, content);
    listLift = static_cast<float>(listHeight - content);
  }
  Pack_Scroll->setPosition(designPoint(0, 0));
  Pack_Scroll->setContentSize(engine::Size(Visible_Size.width, static_cast<float>(viewHeight)));
  Pack_Scroll->setInnerContainerSize(
      engine::Size(Visible_Size.width, static_cast<float>(listHeight)));

  for (int i = 0; i < 5; ++i) {
    const Category_Row& row = categoryRow(i + 1);
    engine::Button* pack = Pack_Btns_[i];
    pack->setScale(Scale_X, Scale_Y);
    // Inside the list the units are the screen's, never its bands.
    pack->setPosition(Tall_Layout ? engine::Vec2(384, row.list_y + listLift)
                                  : designPoint(384, row.list_y));
    Pack_Play_Btns_[i]->setPosition(engine::Vec2(200, 120));
    Pack_Play_Btns_[i]->setScale(tallFactor(kPlayFinger));
    Progress_Labels[i]->setPosition(engine::Vec2(200, 50));
  }

  Back_Btn_->setPosition(designPoint(60, 900));
  scaleNode(Back_Btn_, kBackFinger);
  Coin_Frame->setPosition(designPoint(Tall_Layout ? kTallCoinX : 660, 900));
  scaleNode(Coin_Frame, kCoinFinger);
  Packs_Label->setPosition(designPoint(384, 900));
  scaleNode(Packs_Label);
  Coin_Label->setPosition(designPoint(Tall_Layout ? kTallCoinX + 45 : 690, 900));
  scaleNode(Coin_Label, kCoinFinger);
}

void Level_Screen::layOutAgain() {
  Back_Btn_->stopAllActions();
  for (engine::Button* pack : Pack_Btns_) pack->stopAllActions();
  placeNodes();
}

void Level_Screen::pressPulse(engine::Node* button, float factor) const {
  // Ends at the button's scale, so the button is left exactly as it was.
  const float k = tallFactor(factor);
  button->runAction(engine::Sequence::create(
      engine::ScaleTo::create(0.2f, kPulse * Scale_X * k, kPulse * Scale_Y * k),
      engine::ScaleTo::create(0.2f, Scale_X * k, Scale_Y * k)));
}

void Level_Screen::openCategory(int pack) {
  if (MUSIC == 1) {
    engine::SoundEngine::getInstance()->playEffect("magic_effect.mp3", false, 1.0f, 0.0f, 1.0f);
  }
  // The category number travels with the route and picks the play screen's class when the scene is
  // created.
  game::follow(game::Route::PacksPlay, pack);
}

// These take no arguments so that kOpen can hold them as pointers of a single type; the category
// number is fixed in each body.
void Level_Screen::Level_Method_1() { openCategory(1); }
void Level_Screen::Level_Method_2() { openCategory(2); }
void Level_Screen::Level_Method_3() { openCategory(3); }
void Level_Screen::Level_Method_4() { openCategory(4); }
void Level_Screen::Level_Method_5() { openCategory(5); }

void Level_Screen::Home_Method() {
  if (MUSIC == 1) {
    engine::SoundEngine::getInstance()->playEffect("Click_1.mp3", false, 1.0f, 0.0f, 1.0f);
  }
  game::follow(game::Route::PacksBackButton);
}

// Takes its own route instead of calling Home_Method, which is why it has a shorter fade and no
// click sound.
void Level_Screen::onKeyReleased(engine::KeyCode key, engine::Event* /*event*/) {
  if (key == engine::KeyCode::KEY_BACK) game::follow(game::Route::PacksBackKey);
}

void Level_Screen::onPlayKey(engine::KeyCode key) {
  const int digit = engine::digitForKeyCode(key);
  // Keys that do not give 1 to 5 are dropped, which keeps the index within 0 to 4. The null test
  // covers a button that has not been made.
  if (digit >= 1 && digit <= 5 && Pack_Play_Btns_[digit - 1] != nullptr) {
    // Clicking the button runs the listener set in init, so a key gets the same pulse, sound and
    // route as a tap. No touch point is worked out, unlike on the title screen, so the pack's
    // place in the list is not looked at.
    Pack_Play_Btns_[digit - 1]->click();
  }
}

bool Level_Screen::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
  trackTouch(touch);
  // Claiming the touch lets the move and end handlers below go on recording it.
  return true;
}

void Level_Screen::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
  trackTouch(touch);
}

void Level_Screen::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
  trackTouch(touch);
  engine::log("x==>%f,y==>%f", Touch_Location.x, Touch_Location.y);
}

void Level_Screen::inspect(engine::Inspector& inspector) const {
  // Builds the reported name from the array index, so the pack button of category 3 appears as
  // "Pack_Btn[2]".
  auto indexed = [](const char* name, int i) {
    return std::string(name) + "[" + std::to_string(i) + "]";
  };
  inspector.member("Touch_Location", Touch_Location);
  inspector.member("Visible_Size", Visible_Size);
  inspector.member("Scale_X", Scale_X);
  inspector.member("Scale_Y", Scale_Y);
  inspector.node("BG_Sprite", BG_Sprite);
  inspector.node("Top_Frame", Top_Frame);
  inspector.node("Coin_Frame", Coin_Frame);
  inspector.node("Coin_Label", Coin_Label);
  inspector.node("Packs_Label", Packs_Label);
  inspector.node("Pack_Scroll", Pack_Scroll);
  for (int i = 0; i < 5; ++i) inspector.node(indexed("Progress_Labels", i), Progress_Labels[i]);
  inspector.node("Bubble_Effect", Bubble_Effect);
  for (int i = 0; i < 5; ++i) inspector.node(indexed("Pack_Btn", i), Pack_Btns_[i]);
  for (int i = 0; i < 5; ++i) inspector.node(indexed("Pack_Play_Btn", i), Pack_Play_Btns_[i]);
  inspector.node("Back_Btn", Back_Btn_);
}
