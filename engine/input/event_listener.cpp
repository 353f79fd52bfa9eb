// Event listeners: factories for the touch and keyboard listeners.
#include "engine/input/event_listener.h"

#include <new>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
  if (listener != nullptr) listener->autorelease();
  return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* listener = new (std::nothrow) EventListenerKeyboard();
  if (listener != nullptr) listener->autorelease();
  return listener;
}

}  // namespace engine
