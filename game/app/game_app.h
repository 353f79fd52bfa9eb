// Game_App: the application object the engine calls at launch, on going to the background and on
// returning to the foreground. It keeps no state of its own; all game state is global.
#pragma once

#include "engine/director/application.h"

class Game_App : public engine::Application {
 public:
  Game_App();
  ~Game_App() override;
  // Configures the view, writes the first-run defaults, loads the stored state, starts the music,
  // counts the levels and runs the title screen. Returns true.
  bool applicationDidFinishLaunching() override;
  // Stops the frame loop and pauses all sound.
  void applicationDidEnterBackground() override;
  // Restarts the frame loop and resumes all sound.
  void applicationWillEnterForeground() override;
  // RGBA 8-8-8-8, depth 24, stencil 8.
  void initGLContextAttrs() override;
  // "picname", its "settings.txt", and the design size the screens are laid out in.
  engine::AppConfig getConfig() const override;
};
