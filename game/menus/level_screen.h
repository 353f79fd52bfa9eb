// Level_Screen: the category selection screen. A background, a top frame with the "PACKS"
// heading, the coin balance and a back button, floating bubbles, and a vertically scrolling list
// of the five pack buttons, each with a small play button and its progress label. A pack's play
// button opens that category's play screen; the back button and the back key go to the title.
#pragma once

#include "engine/core/ref.h"
#include "engine/scene/scene.h"
#include "game/app/screen_layer.h"

namespace engine {
class Button;
class Label;
class Node;
class ParticleEffect;
class ScrollView;
class Sprite;
}  // namespace engine

class Level_Screen : public Screen_Layer {
 public:
  // A new scene holding one new category screen.
  static engine::Scene* createScene();
  // Allocates, sets up and autoreleases a category screen; nullptr when set-up fails.
  static Level_Screen* create();
  const char* getClassName() const override { return "Level_Screen"; }
  bool init() override;

  // The layer's own touch handlers only record the touch (and log its end); the buttons and the
  // list handle their own touches. Touch down claims every touch.
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  // The back key fades to the title screen in 0.5 s, silently.
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

  // Click, then a 1.0 s fade to the title screen.
  void Home_Method();
  // Category n: the magic sound, then a 1.0 s fade to that category's play screen.
  void Level_Method_1();
  void Level_Method_2();
  void Level_Method_3();
  void Level_Method_4();
  void Level_Method_5();

  // Reports the fields below, plus the unnamed buttons as "Pack_Btn[i]", "Pack_Play_Btn[i]"
  // (i = 0..4 for categories 1..5) and "Back_Btn".
  void inspect(engine::Inspector& inspector) const override;

  // Touch_Location, Visible_Size, Scale_X and Scale_Y come from Screen_Layer.
  // Nodes of the scene graph; plain handles.
  engine::Sprite* BG_Sprite = nullptr;
  engine::Sprite* Top_Frame = nullptr;
  engine::Sprite* Coin_Frame = nullptr;
  engine::Label* Coin_Label = nullptr;
  engine::Label* Packs_Label = nullptr;
  engine::ScrollView* Pack_Scroll = nullptr;
  // Progress of categories 1 to 5; each a child of its pack button.
  engine::Label* Progress_Labels[5] = {};
  engine::ParticleEffect* Bubble_Effect = nullptr;

 protected:
  Level_Screen() = default;
  ~Level_Screen() override;
  // Keyboard play: 1-5 click the packs' play buttons, as a tap on them does.
  void onPlayKey(engine::KeyCode key) override;
  template <class T, class... Args>
  friend T* engine::createWithInit(Args&&... args);

 private:
  // init's parts, in the order their nodes are added (placeNodes then places them).
  void addBackdrop();
  void addPackList();
  void addHeading();
  // What the screen shows, for a host that reads it out: the heading, the balance, each card.
  void announce();
  // Scale to 0.9 of the button's scale and back, 0.2 s each way.
  void pressPulse(engine::Node* button, float factor = 1.0f) const;
  // Places and scales every node for the view the screen reads.
  void placeNodes();
  // After a change of view: pulses end at once, the list shows its top end again.
  void layOutAgain() override;
  // Shared body of Level_Method_1 .. Level_Method_5, for category 1..5.
  void openCategory(int pack);

  // For inspection only; the buttons are owned by the scene graph and reached by the handlers
  // through their captures.
  engine::Button* Pack_Btns_[5] = {};
  engine::Button* Pack_Play_Btns_[5] = {};
  engine::Button* Back_Btn_ = nullptr;
};
