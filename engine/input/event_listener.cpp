// Event listeners: factories for the touch and keyboard listeners.
#include "engine/input/event_listener.h"

#include <new>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return createWithInit<EventListenerTouchOneByOne>(
      initWith([](EventListenerTouchOneByOne*) { return true; }));
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  return createWithInit<EventListenerKeyboard>(
      initWith([](EventListenerKeyboard*) { return true; }));
}

}  // namespace engine
