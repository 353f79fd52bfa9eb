// Application: registers the single application object and forwards the frame rate.
#include "engine/director/application.h"

#include "engine/core/log.h"
#include "engine/director/director.h"

namespace engine {

Application* Application::instance_ = nullptr;

Application::Application() {
  if (instance_ != nullptr)
    logWarning("Application: a second application object replaces the first");
  instance_ = this;
}

Application::~Application() {
  if (instance_ == this) instance_ = nullptr;
}

void Application::setAnimationInterval(float interval) {
  Director::getInstance()->setAnimationInterval(interval);
}

Application* Application::getInstance() { return instance_; }

}  // namespace engine
