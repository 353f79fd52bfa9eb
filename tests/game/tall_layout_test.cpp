// The framed hosts' fit over screens of every shape, read from the node tree: in the tall layout
// (portrait phones and tablets narrower than 3:4) nothing is stretched, the backgrounds reach
// every edge, everything that takes a tap is on screen, apart from the rest and, at 360 px
// across, at least 44 px each way; the 3:4 frame of wider screens is exactly as before; and a
// change of shape lays the running screen out again without losing its state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/scene/inspector.h"
#include "engine/ui/scroll_view.h"
#include "game/app/game_state.h"
#include "game/menus/level_screen.h"
#include "game/play/play_scenes.h"
#include "game_test_support.h"
#include "host/native/native_host.h"
#include "host/native/sound_toggle.h"
#include "play_test_support.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

struct Frame {
  int width, height;  // CSS px (on the desktop, window pixels)
  bool tall;          // narrower than 3:4
};

void PrintTo(const Frame& f, std::ostream* os) { *os << f.width << "x" << f.height; }

// The node's box in the screen's coordinates (the screen layer sits at the scene's origin).
Rect worldBox(const Node* node) {
  return node->getNodeToWorldTransform().applyToRect(
      Rect(0, 0, node->getContentSize().width, node->getContentSize().height));
}

bool overlaps(const Rect& a, const Rect& b) {
  return std::min(a.getMaxX(), b.getMaxX()) > std::max(a.getMinX(), b.getMinX()) &&
         std::min(a.getMaxY(), b.getMaxY()) > std::max(a.getMinY(), b.getMinY());
}

class TallLayoutTest : public gametest::GameTest {
 protected:
  void TearDown() override {
    gametest::GameTest::TearDown();
    engine::View::setTallLayout(false);
    engine::View::setLetterbox(false);
  }

  // The game as the desktop window and the page show it, on a screen of that shape.
  void launchFramed(const Frame& f, bool tall = true) {
    engine::View::setLetterbox(true, host::kBarColor);
    engine::View::setTallLayout(tall, host::kTallHostRow);
    launch(Size(static_cast<float>(f.width), static_cast<float>(f.height)));
  }
  engine::View* view() const { return engine::Director::getInstance()->getView(); }

  std::map<std::string, const Node*> nodes() const {
    playtest::Snapshot found;
    if (screen() != nullptr) screen()->inspect(found);
    return found.nodes;
  }
  const Node* named(const std::string& name) const {
    auto all = nodes();
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second;
  }
  // A tap at the centre of the node's box, through the view as a finger's would come.
  void tap(const std::string& name) {
    const Node* node = named(name);
    ASSERT_NE(node, nullptr) << name;
    Rect box = worldBox(node);
    Rect area = view()->getViewportRect();
    platform->tap(Vec2(area.getMinX() + box.getMidX() * view()->getScaleX(),
                       area.getMaxY() - box.getMidY() * view()->getScaleY()));
    platform->stepFrames(1);
  }
  void open(engine::Scene* scene) {
    engine::Director::getInstance()->replaceScene(scene, 0);
    platform->stepFrames(2);
  }
  Play_Screen* play() const { return static_cast<Play_Screen*>(screen()); }
  // Taps the pool tiles that spell the word.
  void spell(const std::string& word) {
    for (char c : word) {
      for (int i = 0; i < Play_Screen::kTiles; ++i) {
        if (play()->Letter_State[i] == Play_Screen::kInPool && play()->Pool_Letters[i] == c) {
          tap("Letter_Tile[" + std::to_string(i) + "]");
          break;
        }
      }
    }
  }

  // Points 1 to 3 on the screen shown now, where `tappable` names what takes a tap.
  void checkScreen(const Frame& f, const std::string& state,
                   const std::vector<std::string>& tappable) {
    SCOPED_TRACE(state);
    const Size visible = view()->getVisibleSize();
    const float px = view()->getScaleX();  // CSS px per design unit
    const Rect onScreen(-0.01f, -0.01f, visible.width + 0.02f, visible.height + 0.02f);
    ASSERT_EQ(view()->isTall(), f.tall);

    // Nothing stretched, anywhere in the tree.
    std::vector<const Node*> todo = {screen()};
    while (!todo.empty()) {
      const Node* n = todo.back();
      todo.pop_back();
      for (Node* child : const_cast<Node*>(n)->getChildren()) todo.push_back(child);
      const engine::AffineTransform t = n->getNodeToWorldTransform();
      const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
      if (sx == 0 && sy == 0) continue;  // a closed pop-up
      EXPECT_NEAR(sx / sy, 1.0f, 0.01f)
          << n->getClassName() << " at " << n->getPositionX() << "," << n->getPositionY();
    }

    if (f.tall) {
      // No bars: the backgrounds reach every edge, the bars of the art hang from the top and
      // stand on the bottom.
      const Node* bg = named("BG_Sprite");
      ASSERT_NE(bg, nullptr);
      const Rect b = worldBox(bg);
      EXPECT_TRUE(b.getMinX() <= 0 && b.getMinY() <= 0 && b.getMaxX() >= visible.width &&
                  b.getMaxY() >= visible.height);
      if (const Node* top = named("Top_Frame")) {
        EXPECT_NEAR(worldBox(top).getMaxY(), visible.height, 0.01f);
      }
      if (const Node* bottom = named("Bottom_Frame")) {
        EXPECT_NEAR(worldBox(bottom).getMinY(), 0, 0.01f);
      }
    }

    struct Hit {
      std::string name;
      Rect box;
    };
    std::vector<Hit> hits;
    for (const std::string& name : tappable) {
      const Node* node = named(name);
      ASSERT_NE(node, nullptr) << name;
      hits.push_back({name, worldBox(node)});
    }
    hits.push_back({"speaker", host::SoundToggle::hitRect()});
    for (const Hit& h : hits) {
      SCOPED_TRACE(h.name);
      EXPECT_TRUE(onScreen.containsPoint(h.box.origin) &&
                  onScreen.containsPoint(Vec2(h.box.getMaxX(), h.box.getMaxY())))
          << "box " << h.box.getMinX() << "," << h.box.getMinY() << " " << h.box.size.width << "x"
          << h.box.size.height << " on " << visible.width << "x" << visible.height;
      if (f.tall && f.width <= 360) {
        EXPECT_GE(h.box.size.width * px, 44.0f);
        EXPECT_GE(h.box.size.height * px, 44.0f);
      }
    }
    for (size_t i = 0; i < hits.size(); ++i) {
      for (size_t j = i + 1; j < hits.size(); ++j) {
        EXPECT_FALSE(overlaps(hits[i].box, hits[j].box)) << hits[i].name << " / " << hits[j].name;
      }
    }
    if (f.tall) {
      // The host's row across the top holds the speaker and the page's menu button (44 px at the
      // left end): nothing of the game's takes a tap there.
      const float row = engine::View::getTallHostRow();
      const Rect hostRow(0, visible.height - row, visible.width, row);
      EXPECT_GE(row * px, 44.0f + 4);
      for (const Hit& h : hits) {
        if (h.name == "speaker") {
          EXPECT_TRUE(hostRow.containsPoint(h.box.origin) &&
                      hostRow.containsPoint(Vec2(h.box.getMaxX(), h.box.getMaxY())));
          EXPECT_GE(h.box.getMinX(), 44.0f / px + 8) << "clear of the menu button";
        } else {
          EXPECT_FALSE(overlaps(h.box, hostRow)) << h.name;
        }
      }
    }
  }

  // The play buttons of the packs that show whole in the list's view, without scrolling.
  std::vector<std::string> packsInView() const {
    const auto* s = static_cast<const Level_Screen*>(screen());
    const Rect list = worldBox(s->Pack_Scroll);
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
      const std::string name = "Pack_Play_Btn[" + std::to_string(i) + "]";
      const Rect b = worldBox(named(name));
      if (b.getMinY() >= list.getMinY() && b.getMaxY() <= list.getMaxY()) shown.push_back(name);
    }
    return shown;
  }
};

class TallLayoutScreensTest : public TallLayoutTest, public ::testing::WithParamInterface<Frame> {};

TEST_P(TallLayoutScreensTest, EveryScreenFitsWithoutStretchingAndFingersFit) {
  const Frame f = GetParam();
  launchFramed(f);
  if (f.tall) {
    EXPECT_FLOAT_EQ(view()->getVisibleSize().width, 768);
    EXPECT_NEAR(view()->getVisibleSize().height, 768.0f * f.height / f.width, 0.01f);
    EXPECT_EQ(view()->getViewportRect().size,
              Size(static_cast<float>(f.width), static_cast<float>(f.height)));
  } else {
    EXPECT_EQ(view()->getVisibleSize(), Size(768, 1024));
  }
  platform->wait(2.0);
  checkScreen(f, "title", {"Play_Btn"});

  open(Level_Screen::createScene());
  const std::vector<std::string> packs = packsInView();
  std::vector<std::string> tappable = {"Back_Btn"};
  tappable.insert(tappable.end(), packs.begin(), packs.end());
  checkScreen(f, "packs", tappable);
  // The 3:4 frame shows three packs whole; a tall phone more, a tablet no fewer.
  const bool phone = f.height >= 2 * f.width;
  EXPECT_GE(packs.size(), phone ? 4u : 3u);
  if (!f.tall) {
    EXPECT_EQ(packs.size(), 3u);
  }

  open(Play_Scene_1::createScene());
  std::vector<std::string> board = {"Back_Btn", "Name_Hint_Btn", "Remove_Char_Btn", "Coin_Frame"};
  for (int i = 0; i < Play_Screen::kTiles; ++i)
    board.push_back("Letter_Tile[" + std::to_string(i) + "]");
  checkScreen(f, "play", board);
  // The answer boxes are as large as the tiles that land in them.
  for (int s = 0; s < play()->Name_Length; ++s) {
    const Rect box = worldBox(play()->Answer_Box[s]);
    EXPECT_NEAR(box.size.width, worldBox(play()->Letter_Tile[0]).size.width, 0.01f);
    if (f.tall && f.width <= 360) {
      EXPECT_GE(box.size.height * view()->getScaleX(), 44.0f);
    }
  }

  tap("Coin_Frame");
  platform->wait(1.1);
  ASSERT_FALSE(play()->Input_Open);
  checkScreen(f, "hint pop-up", {"Popup_Yes_Btn", "Popup_No_Btn"});
  tap("Popup_No_Btn");
  platform->wait(1.1);
  ASSERT_TRUE(play()->Input_Open);

  COIN_STORE = 5;
  play()->HINT_CHECK();
  tap("Remove_Char_Btn");
  platform->wait(1.1);
  checkScreen(f, "info pop-up", {"Popup_Ok_Btn"});
  tap("Popup_Ok_Btn");
  platform->wait(1.1);
  ASSERT_TRUE(play()->Input_Open);

  spell("CAT");
  platform->wait(1.2);
  ASSERT_TRUE(play()->Next_Btn->getPositionY() < view()->getVisibleSize().height);
  checkScreen(f, "completion", {"Next_Btn", "Home_Btn"});
}

INSTANTIATE_TEST_SUITE_P(Screens, TallLayoutScreensTest,
                         ::testing::Values(Frame{390, 844, true}, Frame{360, 780, true},
                                           Frame{412, 915, true}, Frame{1080, 1920, true},
                                           Frame{820, 1180, true}, Frame{760, 1020, true},
                                           Frame{768, 1024, false}, Frame{1920, 1080, false}),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// Every named node's place and scale on a screen, to compare two runs.
std::map<std::string, std::vector<float>> placesOf(const Node* screen) {
  playtest::Snapshot found;
  screen->inspect(found);
  std::map<std::string, std::vector<float>> out;
  for (const auto& [name, node] : found.nodes) {
    if (node == nullptr) continue;
    out[name] = {node->getPositionX(), node->getPositionY(), node->getScaleX(), node->getScaleY()};
  }
  return out;
}

class FrameUnchangedTest : public TallLayoutTest, public ::testing::WithParamInterface<Frame> {};

// At 3:4 and wider the tall layout changes nothing: every node where the letterbox alone puts it.
TEST_P(FrameUnchangedTest, ScreensMatchTheLetterboxAlone) {
  const Frame f = GetParam();
  std::map<std::string, std::vector<float>> runs[2][3];
  for (int tall = 0; tall < 2; ++tall) {
    if (tall == 1) restartProcess();
    launchFramed(f, tall == 1);
    platform->wait(2.0);
    runs[tall][0] = placesOf(screen());
    open(Level_Screen::createScene());
    runs[tall][1] = placesOf(screen());
    open(Play_Scene_1::createScene());
    runs[tall][2] = placesOf(screen());
  }
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(runs[0][s].empty());
    EXPECT_EQ(runs[0][s], runs[1][s]);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameUnchangedTest,
                         ::testing::Values(Frame{768, 1024, false}, Frame{1920, 1080, false},
                                           Frame{1024, 768, false}),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// Turning the phone (or resizing the window) across 3:4 lays the play screen out again on the
// next frame: placed letters stay in their boxes, an open pop-up stays open, coins and input as
// they were, and play goes on.
TEST_F(TallLayoutTest, TurningThePhoneKeepsTheBoardAndTheOpenPopup) {
  launchFramed(Frame{390, 844, true});
  open(Play_Scene_1::createScene());
  spell("CA");
  tap("Coin_Frame");
  platform->wait(0.5);  // the pop-up is still opening
  const int coins = COIN_STORE;
  const bool input = play()->Input_Open;
  for (const Size frame : {Size(1920, 1080), Size(390, 844), Size(360, 780)}) {
    SCOPED_TRACE(frame.width);
    view()->setFrameSize(frame);
    platform->stepFrames(1);
    Play_Screen* p = play();
    ASSERT_EQ(view()->isTall(), frame.width < frame.height);
    EXPECT_EQ(p->Visible_Size, view()->getVisibleSize());
    int placed = 0;
    for (int i = 0; i < Play_Screen::kTiles; ++i) {
      if (p->Letter_State[i] == Play_Screen::kPlaced) {
        ++placed;
        const int slot = p->Letter_Label[i]->getTag();
        EXPECT_EQ(p->Letter_Tile[i]->getPosition(), p->Answer_Box[slot]->getPosition());
        EXPECT_EQ(p->Letter_Label[i]->getPosition(), p->Answer_Box[slot]->getPosition());
      } else {
        EXPECT_EQ(p->Letter_Label[i]->getPosition(), p->Letter_Home[i]->getPosition());
      }
    }
    EXPECT_EQ(placed, 2);
    // The pop-up where it was going: open, at full size, in the middle of the screen.
    const Rect popup = worldBox(p->Hint_Popup);
    EXPECT_GT(popup.size.width, 500);
    EXPECT_NEAR(popup.getMidX(), 384, 0.5f);
    EXPECT_GT(popup.getMinY(), 0);
    EXPECT_LT(popup.getMaxY(), p->Visible_Size.height);
    EXPECT_EQ(p->Input_Open, input);
    EXPECT_EQ(COIN_STORE, coins);
    EXPECT_NEAR(p->Scale_X, p->Scale_Y, 1e-6f);
  }
  platform->wait(1.0);
  ASSERT_FALSE(play()->Input_Open) << "the pop-up opened and takes the taps";
  tap("Popup_No_Btn");
  platform->wait(1.1);
  ASSERT_TRUE(play()->Input_Open);
  spell("T");
  platform->wait(1.2);
  EXPECT_EQ(CURRENT_STEP_1, 2) << "the level was solved after the turns";
  EXPECT_LT(worldBox(play()->Next_Btn).getMaxY(), view()->getVisibleSize().height);
}

}  // namespace
