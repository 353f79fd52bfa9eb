// Application: the game's application object. Constructing it registers it with the engine; the
// platform calls its hooks (launch finished, background, foreground, GL attributes).
#pragma once

namespace engine {

class Application {
 public:
  Application();
  virtual ~Application();
  // Called once on the rendering thread when the surface exists; returns true.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  // Seconds per frame.
  virtual void setAnimationInterval(float interval);
  // Called before the view is created; the game hands its GL context attributes to View.
  virtual void initGLContextAttrs() {}

  // The registered application, or nullptr.
  static Application* getInstance();

 private:
  static Application* instance_;
};

}  // namespace engine

// The start hook the game defines: the platform calls it once when the library is loaded, before
// the launch. It creates the application object.
extern "C" void engine_start_hook();
