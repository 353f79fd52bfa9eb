// Game_App: the launch sequence (view, frame rate, design resolution, first-run defaults, stored
// state, music, level counts, first scene) and the background / foreground handling.
#include "game/app/game_app.h"

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/store/settings_store.h"
#include "game/app/category_lists.h"
#include "game/app/category_table.h"
#include "game/app/game_state.h"
#include "game/app/routes.h"
#include "game/app/screen_layer.h"

namespace {

// Every write is flushed at once, so a crash never loses more than the write in progress.
void storeInteger(const char* key, int value) {
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  store->setIntegerForKey(key, value);
  store->flush();
}

// A stored level outside the category's levels (0 after an interrupted first launch, negative
// after an edit, beyond a list an update made shorter) would give a level that cannot be solved:
// it becomes level 1. A category without levels has no level 1 and is left as it is.
void correctStoredLevels() {
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  bool corrected = false;
  for (int n = 1; n <= kCategoryCount; ++n) {
    const Category_Row& row = categoryRow(n);
    const int count = *row.level_count;
    const int old = *row.progress;
    if (count < 1 || (old >= 1 && old <= count)) continue;
    engine::log("%s: stored level %d is outside 1..%d; level 1 instead", *row.progress_key, old,
                count);
    *row.progress = 1;
    store->setIntegerForKey(*row.progress_key, 1);
    corrected = true;
  }
  if (corrected) store->flush();
}

}  // namespace

Game_App::Game_App() = default;

Game_App::~Game_App() = default;

engine::AppConfig Game_App::getConfig() const {
  engine::AppConfig config;
  config.name = "picname";
  config.settingsFile = "settings.txt";
  config.designSize = engine::Size(kDesignWidth, kDesignHeight);
  // What the title screen shows.
  config.firstImages = {"mainscreen_bg.png", "mainscreen_title.png", "mainscreen_title2.png",
                        "Play_BTN.png"};
  return config;
}

void Game_App::initGLContextAttrs() {
  engine::GLContextAttrs attrs;
  attrs.redBits = 8;
  attrs.greenBits = 8;
  attrs.blueBits = 8;
  attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  engine::View::setGLContextAttrs(attrs);
}

bool Game_App::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  // On the phone the platform has made the view already; other hosts may not have.
  if (director->getView() == nullptr) {
    director->setView(engine::View::create("My Game"));
  }
  engine::View* view = director->getView();

  director->setDisplayStats(false);
  director->loadImageAtlas("images.atlas");
  director->setAnimationInterval(1.0f / 60);
  if (view != nullptr) {
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
  }

  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  ONE_TIME_LOAD = store->getIntegerForKey(ONE_TIME_LOAD_KEY);
  if (ONE_TIME_LOAD == 0) {
    // The defaults are the globals' initial values. The marker goes last: a first launch
    // interrupted before it simply runs again.
    ONE_TIME_LOAD = 1;
    storeInteger(COIN_STORE_KEY, COIN_STORE);
    for (int n = 1; n <= kCategoryCount; ++n) {
      storeInteger(*categoryRow(n).progress_key, *categoryRow(n).progress);
    }
    storeInteger(ONE_TIME_LOAD_KEY, ONE_TIME_LOAD);
  }
  COIN_STORE = store->getIntegerForKey(COIN_STORE_KEY);
  for (int n = 1; n <= kCategoryCount; ++n) {
    *categoryRow(n).progress = store->getIntegerForKey(*categoryRow(n).progress_key);
  }

  if (MUSIC == 1) {
    engine::SoundEngine::getInstance()->playBackgroundMusic("BG.mp3", true);
  }

  for (int n = 1; n <= kCategoryCount; ++n) {
    const Category_Row& row = categoryRow(n);
    *row.level_count = static_cast<int>(game::categoryList(row).count());
  }
  correctStoredLevels();

  game::follow(game::Route::Launch);
  return true;
}

void Game_App::applicationDidEnterBackground() {
  engine::Director::getInstance()->stopAnimation();
  if (MUSIC == 1) {
    engine::SoundEngine::getInstance()->pauseBackgroundMusic();
    engine::SoundEngine::getInstance()->pauseAllEffects();
  }
}

void Game_App::applicationWillEnterForeground() {
  engine::Director::getInstance()->startAnimation();
  if (MUSIC == 1) {
    engine::SoundEngine::getInstance()->resumeBackgroundMusic();
    engine::SoundEngine::getInstance()->resumeAllEffects();
  }
}
