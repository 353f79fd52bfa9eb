// Application: the game's application object. Constructing it hands it to the director, which
// owns it; the platform calls its hooks (launch finished, background, foreground, GL attributes)
// in one shared sequence, and takes the product's name, file names and design size from its
// configuration.
#pragma once

#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

// What the engine knows of the product: it has no names or sizes of its own.
struct AppConfig {
  // The product's name: its data folder in the user's data directory, the desktop window's
  // title, the prefix of the browser's storage item, the name of a view a platform makes.
  std::string name;
  // The settings file inside the data folder (its stem ends the browser's storage item name).
  std::string settingsFile;
  // The design resolution the screens are laid out in: also the frame size of views made before
  // the platform knows the device's, and the headless platform's default frame.
  Size designSize;
  // Image files the first screen draws. A platform that opens a window may decode them while
  // the window opens; a name not asked for, or one missing, costs nothing but that head start.
  std::vector<std::string> firstImages;
};

class Application {
 public:
  // Hands this object to the director as the application (a second one replaces the first,
  // logged); the director deletes it at the end of the game's process.
  Application();
  // Withdraws it from the director.
  virtual ~Application();
  // The product's name, settings file and design size (asked before the launch).
  virtual AppConfig getConfig() const = 0;
  // Called once on the rendering thread when the surface exists; returns true.
  virtual bool applicationDidFinishLaunching() = 0;
  // The app went to the background: the game stops its frames and pauses its sound.
  virtual void applicationDidEnterBackground() = 0;
  // The app is coming back: the game starts its frames and resumes its sound.
  virtual void applicationWillEnterForeground() = 0;
  // Seconds per frame.
  virtual void setAnimationInterval(float interval);
  // Called before the view is created; the game hands its GL context attributes to View.
  virtual void initGLContextAttrs() {}

  // The director's application object, or nullptr.
  static Application* getInstance();
};

}  // namespace engine

// The start hook the game defines: the platform calls it once when the library is loaded, before
// the launch. It creates the application object.
extern "C" void engine_start_hook();
