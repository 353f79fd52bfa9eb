// AppLifecycle: the one launch / background / foreground sequence of the platform backends.
#include "engine/director/app_lifecycle.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/director/view.h"

namespace engine {

// Drives the registered application through its hooks: GL attributes, a single launch, then
// background and foreground changes. The application is looked up afresh at each step, so a step
// without one calls no hook. The launched_ flag links the steps: it holds back the later hooks
// until launch and makes a repeated launch return the stored result.
AppLifecycle::AppLifecycle(std::string platform) : platform_(std::move(platform)) {}

Application* AppLifecycle::application() const {
  Application* app = Application::getInstance();
  if (app == nullptr)
    logError("%s: no application object registered; nothing to launch", platform_.c_str());
  return app;
}

bool AppLifecycle::hasApplication() { return Application::getInstance() != nullptr; }

AppConfig AppLifecycle::config() {
  Application* app = Application::getInstance();
  return app != nullptr ? app->getConfig() : AppConfig();
}

void AppLifecycle::endApplication() { Director::getInstance()->endApplication(); }

bool AppLifecycle::prepare() {
  Application* app = application();
  if (app == nullptr) return false;
  app->initGLContextAttrs();
  return true;
}

// One side of zero or less discards both: 800 x 0 gives the whole design size.
Size AppLifecycle::frameOrDesign(const Size& framePixels) const {
  if (framePixels.width > 0 && framePixels.height > 0) return framePixels;
  return config().designSize;
}

bool AppLifecycle::launch(const Size& framePixels, ViewMaker maker) {
  if (launched_) return launchResult_;
  Application* app = application();
  // launched_ is still false here, so a later call can launch once an application is registered.
  if (app == nullptr) return false;
  AppConfig cfg = app->getConfig();
  Size frame = frameOrDesign(framePixels);
  // Must come before any view is made, since the fallback view below reads this default back.
  View::setDefaultFrameSize(frame);
  Director* director = Director::getInstance();
  if (maker == ViewMaker::Platform) director->setView(View::createWithFrameSize(cfg.name, frame));
  // Set before the hook runs, so a launch call from inside it returns at once, with false, instead
  // of running the hook again.
  launched_ = true;
  launchResult_ = app->applicationDidFinishLaunching();
  // Reached even when the hook returned false, so the director has been given a view either way.
  if (director->getView() == nullptr) {
    director->setView(View::createWithFrameSize(cfg.name, View::getDefaultFrameSize()));
  }
  return launchResult_;
}

void AppLifecycle::enterBackground() {
  Application* app = Application::getInstance();
  if (launched_ && app != nullptr) app->applicationDidEnterBackground();
}

void AppLifecycle::enterForeground() {
  Application* app = Application::getInstance();
  if (launched_ && app != nullptr) app->applicationWillEnterForeground();
}

}  // namespace engine
