// Touch: one finger's locations in view pixels, converted to GL coordinates through the director.
#include "engine/input/touch.h"

#include <new>

#include "engine/director/director.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& viewPoint) {
  Touch* touch = new (std::nothrow) Touch();
  if (touch == nullptr) return nullptr;
  touch->id_ = id;
  touch->viewPoint_ = touch->previousViewPoint_ = touch->startViewPoint_ = viewPoint;
  touch->autorelease();
  return touch;
}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(viewPoint_); }

Vec2 Touch::getPreviousLocation() const {
  return Director::getInstance()->convertToGL(previousViewPoint_);
}

Vec2 Touch::getStartLocation() const {
  return Director::getInstance()->convertToGL(startViewPoint_);
}

void Touch::moveTo(const Vec2& viewPoint) {
  previousViewPoint_ = viewPoint_;
  viewPoint_ = viewPoint;
}

}  // namespace engine
