// AppLifecycle: the launch, background and foreground sequence that every platform backend
// (headless, desktop, web, phone) runs, so the application's hooks are called in one order under
// one set of conditions everywhere. What differs stays with the platform: the frame size, whether
// it makes the view before the launch (the phone's surface) and when it reports a change. The
// application registers itself when constructed; this is the one place that reads the
// registration, and ends the application for hosts that restart in one process.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/director/application.h"

namespace engine {

class AppLifecycle {
 public:
  // platform names the backend in log lines ("desktop", "web", ...).
  explicit AppLifecycle(std::string platform);

  // The registered application; nullptr, with one error line, when there is none.
  Application* application() const;
  // Whether an application is registered (no log line).
  static bool hasApplication();
  // Its configuration (empty when there is no application).
  static AppConfig config();
  // Destroys the registered application (hosts and tests that start the game again in one
  // process; a phone's process simply ends).
  static void endApplication();

  // Before the platform makes its GL context: the application states the attributes it wants.
  // False (one error line) without an application.
  bool prepare();

  enum class ViewMaker {
    Game,      // the application makes its view in its launch hook (a fallback view otherwise)
    Platform,  // the platform's surface exists first: its view is made before the launch hook
  };
  // Sets the default frame size (framePixels, or the design size when it is 0 x 0), makes the
  // view as maker says (named after the product), and calls the launch hook once. Returns the
  // hook's result; false (one error line) without an application. A second call does nothing
  // and returns the first result.
  bool launch(const Size& framePixels, ViewMaker maker);
  bool isLaunched() const { return launched_; }

  // The application's background and foreground hooks, once it has launched (before that they
  // are dropped). Every call reaches the hook: platforms that hear one change twice filter it.
  void enterBackground();
  void enterForeground();

 private:
  // The frame size to use: framePixels, or the design size when that is 0 x 0.
  Size frameOrDesign(const Size& framePixels) const;
  std::string platform_;
  bool launched_ = false;
  bool launchResult_ = false;
};

}  // namespace engine
