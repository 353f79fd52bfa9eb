// A game session for the benchmarks, on the shipped assets: the harness's game process with a
// temporary settings file, a seeded random source, a log sink that only counts and the silent
// sound engine, brought to one of the screens a player sits on.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench_support.h"
#include "engine/core/random.h"
#include "engine/director/director.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "game/app/game_state.h"
#include "game/menus/level_screen.h"
#include "game/play/play_scenes.h"
#include "game/play/play_screen.h"
#include "host/harness/game_process.h"

namespace bench {

// The longest answer the play screen takes: every one of its fourteen tiles is a letter of it.
constexpr const char* kLongestAnswer = "HIPPOPOTAMUSES";

// An asset folder that links to every shipped asset, except that the first level of the Animal
// list is the fourteen-letter answer (no shipped level is that long; it is the fullest screen).
// With animalEntries > 0 the Animal list has that many entries instead of the shipped ones (the
// rest are the shipped answers over again; only the first level's picture exists).
inline bool makeLongAnswerAssets(const std::string& dir, size_t animalEntries = 0) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(PICNAME_ASSETS_DIR, ec)) {
    if (entry.path().filename() == "Animal.plist") continue;
    fs::create_symlink(entry.path(), fs::path(dir) / entry.path().filename(), ec);
    if (ec) return false;
  }
  if (ec) return false;
  std::string list = readFile(std::string(PICNAME_ASSETS_DIR) + "/Animal.plist");
  const std::string key = "<key>ANIMAL_1</key>";
  size_t at = list.find(key);
  size_t open = at == std::string::npos ? at : list.find("<string>", at);
  size_t close = open == std::string::npos ? open : list.find("</string>", open);
  if (close == std::string::npos) return false;
  open += 8;
  list.replace(open, close - open, kLongestAnswer);
  if (animalEntries > 0) {
    std::vector<std::string> answers;
    for (size_t from = list.find("<string>"); from != std::string::npos;
         from = list.find("<string>", from + 1)) {
      size_t end = list.find("</string>", from);
      if (end == std::string::npos) return false;
      answers.push_back(list.substr(from + 8, end - from - 8));
    }
    if (answers.empty()) return false;
    list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (size_t i = 0; i < animalEntries; ++i)
      list += "  <key>ANIMAL_" + std::to_string(i + 1) + "</key><string>" +
              answers[i % answers.size()] + "</string>\n";
    list += "</dict>\n</plist>\n";
  }
  std::ofstream(fs::path(dir) / "Animal.plist", std::ios::binary) << list;
  return true;
}

// One launched game on a headless platform. The caller attaches a renderer (or none) and picks
// the screen; frames are stepped with frame().
class GameSession {
 public:
  enum class Screen { Title, Category, PlayLongAnswer };

  // renderer may be nullptr (no draw step). Check ok() before use; error() says what failed.
  // animalEntries > 0: the Animal list has that many entries (makeLongAnswerAssets).
  GameSession(engine::Size framePixels, engine::Renderer* renderer, size_t animalEntries = 0) {
    if (!data_.ok() || !assets_.ok()) {
      error_ = "cannot create a temporary folder";
      return;
    }
    if (!makeLongAnswerAssets(assets_.path(), animalEntries)) {
      error_ = "cannot lay out the asset folder from " PICNAME_ASSETS_DIR;
      return;
    }
    harness::GameSetup setup;
    setup.assetsDir = assets_.path();
    setup.storePath = data_.path() + "/settings.txt";
    setup.log = &log_;
    setup.random = &random_;
    process_ = std::make_unique<harness::GameProcess>(setup);
    engine::Director::getInstance()->setRenderer(renderer);
    if (!process_->launch(framePixels)) {
      error_ = "the game did not launch";
      return;
    }
    platform_ = process_->platform();
    launched_ = true;
  }

  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  bool ok() const { return launched_ && error_.empty(); }
  const std::string& error() const { return error_; }

  // Brings the session to a screen and lets its entrance animations settle, the way a player
  // sees it after a few seconds. False (with error()) when another screen is running.
  bool show(Screen screen) {
    if (!ok()) return false;
    engine::Director* director = engine::Director::getInstance();
    const char* want = "HelloWorld";
    if (screen == Screen::Category) {
      director->replaceScene(Level_Screen::createScene(), 0);
      want = "Level_Screen";
    } else if (screen == Screen::PlayLongAnswer) {
      CURRENT_STEP_1 = 1;
      director->replaceScene(Play_Scene_1::createScene(), 0);
      want = "Play_Scene_1";
    }
    platform_->wait(3.0);
    if (screenClass() != want) {
      error_ = "running screen is '" + screenClass() + "', expected " + want;
      return false;
    }
    if (screen == Screen::PlayLongAnswer) {
      // The class name was checked: the running screen is a play screen.
      auto* play =
          static_cast<const Play_Screen*>(director->getRunningScene()->getChildren().front());
      if (play->Name_Text != kLongestAnswer) {
        error_ = "the play screen shows '" + play->Name_Text + "', not " + kLongestAnswer;
        return false;
      }
    }
    return true;
  }

  void frame() { platform_->stepFrames(1); }
  engine::HeadlessPlatform& platform() { return *platform_; }
  unsigned long logLines() const { return log_.lines; }

  std::string screenClass() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) return "";
    return scene->getChildren().front()->getClassName();
  }

 private:
  TempDir data_{"picname-bench"}, assets_{"picname-bench"};
  CountingLogSink log_;
  engine::SeededRandomSource random_{20240601};
  std::unique_ptr<harness::GameProcess> process_;
  engine::HeadlessPlatform* platform_ = nullptr;  // the process's
  bool launched_ = false;
  std::string error_;
};

}  // namespace bench
