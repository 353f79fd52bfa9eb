// The route table and the one place that creates screens by kind.
#include "game/app/routes.h"

#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "game/menus/hello_world.h"
#include "game/menus/level_screen.h"
#include "game/play/play_scenes.h"

namespace game {

namespace {

// One line of the route table: the kind of screen to open and the fade to open it under.
struct Route_Row {
  Route route;
  Screen to;
  float fade;  // seconds; 0 for none
};

// Rows are found by their route value, not by position, so they can stand in a different order
// from the enum.
const Route_Row kRoutes[] = {
    {Route::Launch, Screen::Title, 0.0f},       {Route::TitlePlay, Screen::Packs, 0.5f},
    {Route::PacksPlay, Screen::Play, 1.0f},     {Route::PacksBackButton, Screen::Title, 1.0f},
    {Route::PacksBackKey, Screen::Title, 0.5f}, {Route::PlayBack, Screen::Packs, 0.5f},
    {Route::PlayNext, Screen::Play, 0.5f},      {Route::PlayHome, Screen::Title, 0.5f},
};

// The play screen class of each category, in category order.
engine::Scene* (*const kPlayScenes[])() = {
    &Play_Scene_1::createScene, &Play_Scene_2::createScene, &Play_Scene_3::createScene,
    &Play_Scene_4::createScene, &Play_Scene_5::createScene,
};

}  // namespace

engine::Scene* createScreen(Screen screen, int pack) {
  switch (screen) {
    case Screen::Title:
      return HelloWorld::createScene();
    case Screen::Packs:
      return Level_Screen::createScene();
    case Screen::Play:
      break;
  }
  // The count comes from the table itself, so the range check below follows when a play screen
  // class is added.
  const int count = static_cast<int>(sizeof kPlayScenes / sizeof kPlayScenes[0]);
  // Pack numbers start at 1 and indexes at 0: pack 3 takes index 2. A pack outside the range, such
  // as the default 0 or 6, falls back to index 0, which keeps the read inside the table.
  return kPlayScenes[pack >= 1 && pack <= count ? pack - 1 : 0]();
}

// Acts on the first row that matches and stops there; a route without a row would leave the
// running scene as it is.
void follow(Route route, int pack) {
  for (const Route_Row& row : kRoutes) {
    if (row.route != route) continue;
    engine::Director* director = engine::Director::getInstance();
    // At launch there is no running scene to replace, so the row's fade is not read.
    if (route == Route::Launch) {
      director->runWithScene(createScreen(row.to, pack));
    } else {
      director->replaceScene(createScreen(row.to, pack), row.fade);
    }
    return;
  }
}

}  // namespace game
