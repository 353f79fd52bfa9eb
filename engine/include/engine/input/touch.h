// Touch: one finger, with its location in view pixels (origin top left) and in GL coordinates.
#pragma once

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

class Touch : public Ref {
 public:
  // A touch of finger id that began at viewPoint (pixels, origin top left). Autoreleased.
  static Touch* create(int id, const Vec2& viewPoint);
  // The finger's id, as the platform numbers them.
  int getId() const { return id_; }
  // View pixels, origin top left.
  Vec2 getLocationInView() const { return viewPoint_; }
  // Where it was before its last move, and where it began.
  Vec2 getPreviousLocationInView() const { return previousViewPoint_; }
  Vec2 getStartLocationInView() const { return startViewPoint_; }
  // GL coordinates (design units, origin bottom left) through the director.
  Vec2 getLocation() const;
  // The previous and the start location, the same way.
  Vec2 getPreviousLocation() const;
  Vec2 getStartLocation() const;
  // The finger moved to viewPoint (pixels); the current location becomes the previous one.
  void moveTo(const Vec2& viewPoint);

 private:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Touch() = default;
  int id_ = 0;
  Vec2 viewPoint_, previousViewPoint_, startViewPoint_;
};

}  // namespace engine
