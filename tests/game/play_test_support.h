// Fixture for the play-screen tests: opens a category's play screen on the launched game, with
// helpers to find tiles by letter, spell words, buy hints and script the random source.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/director/director.h"
#include "engine/director/scheduler.h"
#include "engine/input/event_dispatcher.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/inspector.h"
#include "engine/store/settings_store.h"
#include "fake_host_vm.h"
#include "game/app/category_table.h"
#include "game/app/game_state.h"
#include "game/play/play_scenes.h"
#include "game/play/play_screen.h"
#include "game_test_support.h"

namespace playtest {

// A random source whose arc4random values are scripted (then 0) and whose lrand48 returns the
// running call number, so the shuffle swaps every entry with itself and leaves the pool in order.
class ScriptedRandom : public engine::RandomSource {
 public:
  explicit ScriptedRandom(std::vector<uint32_t> arc4) : arc4_(std::move(arc4)) {}
  // Fillers drawn in order: letter code - 65 gives that letter.
  static ScriptedRandom fillers(const std::string& letters) {
    std::vector<uint32_t> values;
    for (char c : letters) values.push_back(static_cast<uint32_t>(c - 'A'));
    return ScriptedRandom(values);
  }
  uint32_t arc4random() override { return next_ < arc4_.size() ? arc4_[next_++] : 0; }
  long lrand48() override { return ++shuffleCalls_; }

 private:
  std::vector<uint32_t> arc4_;
  size_t next_ = 0;
  long shuffleCalls_ = 0;
};

// The host methods the play screens call, for a gametest::FakeHostVm.
inline std::set<std::string> playHostMethods() {
  return {"showInterstitial ()V", "showChartBoostRewardVideo ()V"};
}

// Collects what a screen reports through inspect().
class Snapshot : public engine::Inspector {
 public:
  void node(const std::string& name, const engine::Node* n) override { nodes[name] = n; }
  void member(const std::string& name, int v) override { ints[name] = v; }
  void member(const std::string& name, float v) override { floats[name] = v; }
  void member(const std::string& name, bool v) override { bools[name] = v; }
  void member(const std::string& name, const std::string& v) override { strings[name] = v; }
  void member(const std::string& name, const engine::Vec2& v) override { points[name] = v; }
  void member(const std::string& name, const engine::Size& v) override { sizes[name] = v; }
  void member(const std::string& name, const std::vector<int>& v) override { arrays[name] = v; }

  std::map<std::string, const engine::Node*> nodes;
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::map<std::string, bool> bools;
  std::map<std::string, std::string> strings;
  std::map<std::string, engine::Vec2> points;
  std::map<std::string, engine::Size> sizes;
  std::map<std::string, std::vector<int>> arrays;
};

class PlayTest : public gametest::GameTest {
 protected:
  // Launches the game (title screen) on a screen of the given pixels, once per test.
  void launchOnce(engine::Size screen = engine::Size(768, 1024)) {
    if (!platform) launch(screen);
  }

  // Opens category n's play screen at once (no fade) and steps one frame so it runs. The level
  // played is the one CURRENT_STEP_n holds now.
  Play_Screen* open(int n, engine::RandomSource* random = nullptr) {
    launchOnce();
    if (random != nullptr) engine::setRandomSource(random);
    engine::Director::getInstance()->replaceScene(game::createScreen(game::Screen::Play, n), 0);
    platform->stepFrames(1);
    return play();
  }

  // The running play screen, or nullptr when another screen runs.
  Play_Screen* play() const {
    std::string name = screenClass();
    if (name.rfind("Play_Scene_", 0) != 0) return nullptr;
    return static_cast<Play_Screen*>(screen());
  }

  static bool isFar(const engine::Node* node) {
    return node->getPositionX() > 100000 && node->getPositionY() > 100000;
  }

  // Lowest-numbered tile in the pool (state 0) with the letter, or -1.
  int poolTile(char letter) const {
    Play_Screen* p = play();
    for (int i = 0; i < Play_Screen::kTiles; ++i) {
      if (p->Letter_State[i] == 0 && p->Pool_Letters[i] == letter) return i;
    }
    return -1;
  }
  // Lowest-numbered pool tile whose letter is not in the answer, or -1.
  int wrongPoolTile() const {
    Play_Screen* p = play();
    for (int i = 0; i < Play_Screen::kTiles; ++i) {
      if (p->Letter_State[i] == 0 &&
          p->Name_Text.find(static_cast<char>(p->Pool_Letters[i])) == std::string::npos) {
        return i;
      }
    }
    return -1;
  }

  void tapTile(int i) { tapNode(play()->Letter_Tile[i]); }
  // Taps the pool tiles that spell word, letter by letter.
  void spell(const std::string& word) {
    for (char c : word) {
      int i = poolTile(c);
      ASSERT_GE(i, 0) << "no pool tile for " << c;
      tapTile(i);
    }
  }

  // Slot that tile i sits in, or -1.
  int slotOf(int i) const {
    Play_Screen* p = play();
    return p->Letter_State[i] == 1 ? p->Letter_Label[i]->getTag() : -1;
  }

  std::vector<int> labelColours() const {
    std::vector<int> out;
    Play_Screen* p = play();
    for (int i = 0; i < Play_Screen::kTiles; ++i) {
      const engine::Color3B& c = p->Letter_Label[i]->getColor();
      out.push_back(c.r << 16 | c.g << 8 | c.b);
    }
    return out;
  }

  // The value a fresh load of the settings file gives for key (what survives a crash).
  int storedOnDisk(const std::string& key) const {
    engine::FileStoreBackend file(dataDir + "/settings.txt");
    std::map<std::string, int> values;
    if (!file.load(values)) return -1;
    auto it = values.find(key);
    return it == values.end() ? -1 : it->second;
  }

  size_t logCount(const std::string& line) const { return logs.count(line); }
  // Index of the first log line equal to line, or -1.
  int logIndex(const std::string& line) const {
    auto all = logs.lines();
    auto it = std::find(all.begin(), all.end(), line);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
  }

  void seconds(double s) { platform->wait(s); }

  // Spells the answer from the pool and lets the completion run (1.0 s later).
  void solve() {
    spell(play()->Name_Text);
    ASSERT_FALSE(play()->Input_Open);
    seconds(1.0);
  }
};

}  // namespace playtest
