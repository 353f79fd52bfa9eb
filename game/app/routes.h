// The route table: which screen opens which, under which fade. Screens ask for a route by name
// instead of including each other's headers; only the table knows the screens' classes.
#pragma once

namespace engine {
class Scene;
}

namespace game {

enum class Screen { Title, Packs, Play };

enum class Route {
  Launch,           // -> title screen, no fade (the first scene)
  TitlePlay,        // title screen, play button -> category screen, 0.5 s
  PacksPlay,        // category screen, a pack's play button -> that pack's play screen, 1.0 s
  PacksBackButton,  // category screen, back button -> title screen, 1.0 s
  PacksBackKey,     // category screen, back key -> title screen, 0.5 s
  PlayBack,         // play screen, back button or back key -> category screen, 0.5 s
  PlayNext,         // solved play screen, Next -> a new play screen of the same pack, 0.5 s
  PlayHome,         // solved play screen, Home -> title screen, 0.5 s
};

// A new scene holding a new screen of that kind; pack (1..5) chooses the play screen's category.
engine::Scene* createScreen(Screen screen, int pack = 0);
// Makes the route's screen and hands it to the director: run as the first scene for Launch,
// otherwise replacing the running scene under the route's fade.
void follow(Route route, int pack = 0);

}  // namespace game
