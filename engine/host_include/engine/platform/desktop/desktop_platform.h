// DesktopPlatform: runs the game in an SDL2 window with a GL ES 2 context (or desktop GL with the
// same shaders), SDL2_mixer sound and the settings file in the user's data directory. It owns the
// clock and the loop and calls the application back: GL attributes, launch, background,
// foreground.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/input/key_code.h"

namespace engine {

class MutingSoundEngine;

struct DesktopOptions {
  // Window size in screen points; 0 x 0 fits a 3:4 portrait window to the desktop.
  int width = 0, height = 0;
  // Directory of the settings file; empty = the product's folder in the user's data directory.
  std::string dataDir;
  // Asset root; empty keeps FileUtils' default.
  std::string assetsDir;
  // Quit after this many frames (0 = run until the window is closed).
  long frames = 0;
  // PNG file that receives the last frame before quitting (empty = none).
  std::string screenshot;
  // Asset image shown as the window's icon (empty = none).
  std::string icon;
  // Keeps the window's size and place in window.txt beside the settings file when it closes,
  // and opens it so next time unless width x height is given.
  bool keepGeometry = false;
  // Window title; empty = the product's name.
  std::string title;
  // Asked first on every key press (without auto-repeat) the game could get, with whether Ctrl
  // (or the system key) is held; true keeps the press and its release from the game.
  std::function<bool(KeyCode key, bool ctrl)> onKeyDown;
  // Asked first on every touch-down on the game's frame (view pixels, origin top left); true
  // keeps the whole touch from the game (the host's own controls).
  std::function<bool(const Vec2& viewPoint)> onTouchDown;
  // Whether one of the host's own controls is under the point (the pointer shows a hand there,
  // as it does over whatever in the game takes a tap).
  std::function<bool(const Vec2& viewPoint)> hostControlAt;
  // Put in front of the sound device as the game's sound engine when set (the host's mute
  // switch); its output is set to the device. Not owned.
  MutingSoundEngine* soundFront = nullptr;
  // The caller ends the process as soon as run() returns (the window app): once the settings
  // and the window's geometry are written, the GL context, the window and SDL are left for the
  // process's end to take, instead of being closed one by one (about 9 ms).
  bool endsProcess = false;
  // A frame that would show what the window already shows is neither drawn nor swapped (the
  // game's logic still runs every frame); a resize, an expose, a return from the background and
  // the last frame of a limited run (the screenshot's) always draw.
  bool skipUnchangedFrames = false;
  // Called after every frame with the seconds this thread spent on the frame's own work (sound,
  // input, logic, drawing and texture uploads), before the swap and the wait for the next frame.
  std::function<void(double seconds)> onFrameWork;
};

class DesktopPlatform {
 public:
  explicit DesktopPlatform(DesktopOptions options);
  ~DesktopPlatform();
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  // Opens the window, launches the registered application and runs frames until the window is
  // closed (or the frame limit is reached). Returns the process exit status.
  int run();
  // The settings file run() opens: in options.dataDir, else in the user's data directory, named
  // as the registered application's configuration says.
  static std::string settingsPath(const DesktopOptions& options);
  // Ends the loop after the current frame, as closing the window does. Any thread.
  static void requestQuit();
  // Makes SIGTERM, SIGINT and SIGHUP end the game as closing the window does (what it holds is
  // saved), in every state: one that cannot get there within a second (a display that does not
  // answer while the window opens) ends the process at once. Called first thing in main.
  static void endOnQuitSignals();
  // Whether one of those signals came.
  static bool quitSignalled();

 private:
  struct State;
  DesktopOptions options_;
  std::unique_ptr<State> state_;
};

}  // namespace engine
