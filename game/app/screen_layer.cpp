// Screen_Layer: visible size, design points, touch point and listener wiring shared by screens.
#include "game/app/screen_layer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/announce.h"
#include "engine/director/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener.h"
#include "engine/scene/scene.h"
#include "game/app/keyboard_play.h"

namespace {
// Every live screen, so that hosts can ask the running one whether it takes letters.
std::vector<Screen_Layer*> g_screens;
}  // namespace

// Registration starts before a derived init runs, so g_screens can hold a screen that has no
// parent yet or whose scene is not running. Readers of the list must filter for that, as
// runningScreenTakesLetters does.
Screen_Layer::Screen_Layer() { g_screens.push_back(this); }

// The list holds plain pointers, so an entry left behind would be dereferenced the next time a
// host asks about letters.
Screen_Layer::~Screen_Layer() {
  g_screens.erase(std::remove(g_screens.begin(), g_screens.end(), this), g_screens.end());
}

// During a fade the answer is false, even if the incoming screen will take letters. Otherwise the
// screen that counts is the one whose direct parent is the running scene; other live screens are
// skipped.
bool Screen_Layer::runningScreenTakesLetters() {
  engine::Director* director = engine::Director::getInstance();
  if (director->isTransitionRunning()) return false;
  engine::Scene* running = director->getRunningScene();
  for (Screen_Layer* screen : g_screens) {
    // Without the null check, a screen with no parent would match when no scene is running.
    if (running != nullptr && screen->getParent() == running && screen->takesLetters()) return true;
  }
  return false;
}

bool Screen_Layer::keyTouchPoint(const engine::Node* node, engine::Vec2* point) const {
  if (node == nullptr) return false;
  engine::Rect box = node->getBoundingBox();
  // getBoundingBox is in the parent's coordinates. For a deeper node two opposite corners go
  // through world space into the layer's, and min and abs rebuild a proper box even if a flip
  // swapped them.
  if (node->getParent() != nullptr && node->getParent() != this) {
    engine::Vec2 a = convertToNodeSpace(node->getParent()->convertToWorldSpace(box.origin));
    engine::Vec2 b = convertToNodeSpace(
        node->getParent()->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY())));
    box = engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                       std::abs(b.y - a.y));
  }
  // The box is clipped to the screen before its centre is taken. A button spanning y -40 to 60 is
  // touched at y 30, not at 10.
  const float x0 = std::max(box.getMinX(), 0.0f), y0 = std::max(box.getMinY(), 0.0f);
  const float x1 = std::min(box.getMaxX(), Visible_Size.width);
  const float y1 = std::min(box.getMaxY(), Visible_Size.height);
  if (!(box.size.width > 0 && box.size.height > 0) || x1 <= x0 || y1 <= y0) return false;
  *point = engine::Vec2((x0 + x1) / 2, (y0 + y1) / 2);
  return true;
}

void Screen_Layer::readVisibleSize() {
  engine::Director* director = engine::Director::getInstance();
  Visible_Size = director->getVisibleSize();
  const engine::View* view = director->getView();
  Tall_Layout = view != nullptr && view->isTall();
  // Tall_Layout is true only with a non-null view, so the view may be dereferenced here.
  Layout_Insets = Tall_Layout ? view->getLayoutInsets() : engine::EdgeInsets();
  Scale_X = Visible_Size.width / kDesignWidth;
  Scale_Y = Tall_Layout ? Scale_X : Visible_Size.height / kDesignHeight;
}

// The old size, layout kind and margins are kept before readVisibleSize overwrites them, so
// layOutAgain runs only on a real difference. Leaving or entering the tall layout counts as one.
void Screen_Layer::onViewChanged() {
  engine::Layer::onViewChanged();
  if (!engine::View::isTallLayoutOn()) return;
  const engine::Size before = Visible_Size;
  const bool wasTall = Tall_Layout;
  const engine::EdgeInsets insets = Layout_Insets;
  readVisibleSize();
  if (Visible_Size == before && Tall_Layout == wasTall && Layout_Insets == insets) return;
  layOutAgain();
}

// A top margin of 100 pushes the top band down by 28; one of 72 or less does not move it.
float Screen_Layer::topDrop() const { return std::max(0.0f, Layout_Insets.top - kTopHeadroom); }

// The ratio of the height left between the two outer bands to their design distance of 544, held
// to 0.75 to 1.5. With no margins, a height of 1124 gives 644 / 544, about 1.18, while 1664 gives
// 2.18 and is cut to 1.5.
float Screen_Layer::middleStretch() const {
  if (!Tall_Layout) return 1.0f;
  const float band = kTopBand - kBottomBand;
  const float room =
      band + (Visible_Size.height - kDesignHeight) - topDrop() - Layout_Insets.bottom;
  // Beyond half as far again the screen looks empty between its parts; the rest is margin.
  return std::min(1.5f, std::max(0.75f, room / band));
}

// Example for a tall height of 1664 without margins: lift is 640, so y 844 goes to 1484 and y 300
// stays. The middle band is centred on 892, so y 512 becomes 892 - 60 * 1.5 = 802. While the
// stretch is not clamped, the middle band meets both outer bands exactly at their edges.
engine::Vec2 Screen_Layer::designPoint(float x, float y) const {
  if (!Tall_Layout) {
    return engine::Vec2(Visible_Size.width / kDesignWidth * x,
                        Visible_Size.height / kDesignHeight * y);
  }
  const float lift = Visible_Size.height - kDesignHeight - topDrop();
  if (y <= kBottomBand) return engine::Vec2(x, y + Layout_Insets.bottom);
  if (y >= kTopBand) return engine::Vec2(x, y + lift);
  const float middle = (kBottomBand + kTopBand) / 2;
  const float centre = (kBottomBand + Layout_Insets.bottom + kTopBand + lift) / 2;
  return engine::Vec2(x, centre + (y - middle) * middleStretch());
}

void Screen_Layer::scaleNode(engine::Node* node, float factor) const {
  const float k = tallFactor(factor);
  node->setScale(Scale_X * k, Scale_Y * k);
}

// In the tall layout the larger of the two ratios is used, so no edge is left bare and the excess
// is cut off. Art of 768 x 1024 on 768 x 1664 is scaled by 1.625 to a width of 1248, 240 over on
// each side. Art without extent keeps scale 1.
void Screen_Layer::placeBackground(engine::Node* node, const engine::Vec2& framed) const {
  if (!Tall_Layout) {
    node->setPosition(framed);
    node->setScale(Scale_X, Scale_Y);
    return;
  }
  const engine::Size art = node->getContentSize();
  float cover = 1;
  if (art.width > 0 && art.height > 0) {
    cover = std::max(Visible_Size.width / art.width, Visible_Size.height / art.height);
  }
  node->setPosition(Visible_Size.width / 2, Visible_Size.height / 2);
  node->setScale(cover);
}

// The node must be anchored at its top centre. A bar 100 high with a drop of 28 is scaled by 1.28,
// so its lower edge moves down by the same 28 as the top band's controls. A height of zero skips
// the division.
void Screen_Layer::hangFromTop(engine::Node* node) const {
  const float h = node->getContentSize().height;
  const float k = Tall_Layout && h > 0 ? (h + topDrop()) / h : 1.0f;
  node->setPosition(Tall_Layout ? engine::Vec2(Visible_Size.width / 2, Visible_Size.height)
                                : designPoint(384, 1024));
  node->setScale(Scale_X * k, Scale_Y * k);
}

void Screen_Layer::standOnBottom(engine::Node* node) const {
  const float h = node->getContentSize().height;
  const float k = Tall_Layout && h > 0 ? (h + Layout_Insets.bottom) / h : 1.0f;
  node->setPosition(Tall_Layout ? engine::Vec2(Visible_Size.width / 2, 0) : designPoint(384, 0));
  node->setScale(Scale_X * k, Scale_Y * k);
}

// With factor 1.2 in the tall layout, x 484 lies 100 from the centre and lands 120 from it.
engine::Vec2 Screen_Layer::groupPoint(float x, float y, float factor) const {
  if (!Tall_Layout) return designPoint(x, y);
  const engine::Vec2 centre = designPoint(384, 512);
  return engine::Vec2(centre.x + (x - 384) * factor, centre.y + (y - 512) * factor);
}

void Screen_Layer::trackTouch(engine::Touch* touch) {
  Touch_Location = convertTouchToNodeSpace(touch);
}

void Screen_Layer::listenToKeys() {
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
    onKeyReleased(key, event);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
  // The switch is read here, so keyboard play has to be on before the screen is set up. The
  // listener below is the only caller of playKey, which can therefore rely on keyNode_.
  if (!game::isKeyboardPlay() || keyNode_ != nullptr) return;
  keyNode_ = engine::Node::create();
  addChild(keyNode_);
  auto* playKeys = engine::EventListenerKeyboard::create();
  playKeys->onKeyPressed = [this](engine::KeyCode key, engine::Event*) { playKey(key); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(playKeys, keyNode_);
}

bool Screen_Layer::shownAlone() const {
  engine::Director* director = engine::Director::getInstance();
  return !director->isTransitionRunning() && getParent() == director->getRunningScene();
}

void Screen_Layer::announceOnceShown(const std::string& text) {
  if (!engine::isAnnouncing()) return;
  shownText_ = text;
  announceWhenShown();
}

// Tries again through the scheduler until the fade is over. The text is read from shownText_ at
// that moment, so a later announceOnceShown replaces one still waiting.
void Screen_Layer::announceWhenShown() {
  if (shownAlone()) {
    engine::announce(shownText_);
  } else {
    scheduleOnce([this](float) { announceWhenShown(); }, 0.0f, "announce_shown");
  }
}

bool Screen_Layer::takesTaps() const { return touches_ != nullptr && !touches_->isPaused(); }

void Screen_Layer::playKey(engine::KeyCode key) {
  // Asked again because the host may have switched keyboard play off since the listener was made.
  if (!game::isKeyboardPlay()) return;
  switch (keyTiming(key)) {
    case KeyTiming::Now:
      onPlayKey(key);
      break;
    case KeyTiming::Later:
      // One key waits at a time: pressing it again meanwhile must not make it act twice.
      if (heldKey_ != engine::KeyCode::KEY_NONE) break;
      // A different key pressed meanwhile is dropped as well, since there is a single slot.
      heldKey_ = key;
      keyNode_->scheduleOnce([this](float) { retryHeldKey(); }, 0.0f, "held_key");
      break;
    case KeyTiming::Never:
      break;
  }
}

void Screen_Layer::retryHeldKey() {
  const engine::KeyCode key = heldKey_;
  const KeyTiming timing = keyTiming(key);
  if (timing == KeyTiming::Later) {
    keyNode_->scheduleOnce([this](float) { retryHeldKey(); }, 0.0f, "held_key");
    return;
  }
  // The slot is freed for Never too, or no later key could ever be held. It is freed before
  // onPlayKey, which may act on the screen or leave it.
  heldKey_ = engine::KeyCode::KEY_NONE;
  if (timing == KeyTiming::Now) onPlayKey(key);
}

void Screen_Layer::listenToTouches() {
  auto* touches = engine::EventListenerTouchOneByOne::create();
  touches->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    return onTouchBegan(touch, event);
  };
  touches->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) {
    onTouchMoved(touch, event);
  };
  touches->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) {
    onTouchEnded(touch, event);
  };
  // Converts the point without storing it, so a pointer passing over the screen leaves
  // Touch_Location alone.
  touches->takesTapAt = [this](engine::Touch* touch) {
    return tapActsAt(convertTouchToNodeSpace(touch));
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
  // Kept so that takesTaps can ask whether the listener is paused; until this is set, the default
  // keyTiming drops every key.
  touches_ = touches;
}
