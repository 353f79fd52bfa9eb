// Reference counting and the autorelease pool the director drains after every frame.
#include "engine/core/ref.h"

#include <algorithm>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() { ++refCount_; }

void Ref::release() {
  if (refCount_ == 0) return;  // already dying; a second release must not delete twice
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance()->addObject(this);
  return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
  // Never destroyed: objects may still be autoreleased while static objects are torn down.
  static AutoreleasePool* pool = new AutoreleasePool();
  return pool;
}

void AutoreleasePool::addObject(Ref* object) {
  if (object != nullptr) objects_.push_back(object);
}

void AutoreleasePool::clear() {
  // Take the list first: releasing may autorelease more objects, which wait for the next drain.
  std::vector<Ref*> pending;
  pending.swap(objects_);
  for (Ref* object : pending) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
