// Touch: one finger's locations in view pixels, converted to GL coordinates through the hooks the
// director installs.
#include "engine/input/touch.h"

#include <new>

#include "engine/scene/node_hooks.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& viewPoint) {
  return createWithInit<Touch>(initWith([&](Touch* touch) {
    touch->id_ = id;
    touch->viewPoint_ = touch->previousViewPoint_ = touch->startViewPoint_ = viewPoint;
    return true;
  }));
}

namespace {
Vec2 toGL(const Vec2& viewPoint) {
  NodeHooks* hooks = NodeHooks::current();
  return hooks != nullptr ? hooks->convertToGL(viewPoint) : viewPoint;
}
}  // namespace

Vec2 Touch::getLocation() const { return toGL(viewPoint_); }

Vec2 Touch::getPreviousLocation() const { return toGL(previousViewPoint_); }

Vec2 Touch::getStartLocation() const { return toGL(startViewPoint_); }

void Touch::moveTo(const Vec2& viewPoint) {
  previousViewPoint_ = viewPoint_;
  viewPoint_ = viewPoint;
}

}  // namespace engine
