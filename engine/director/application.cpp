// Application: hands the single application object to the director and forwards the frame rate.
#include "engine/director/application.h"

#include "engine/core/log.h"
#include "engine/director/director.h"

namespace engine {

Application::Application() { Director::getInstance()->adoptApplication(this); }

Application::~Application() { Director::getInstance()->releaseApplication(this); }

void Application::setAnimationInterval(float interval) {
  Director::getInstance()->setAnimationInterval(interval);
}

Application* Application::getInstance() { return Director::getInstance()->getApplication(); }

}  // namespace engine
