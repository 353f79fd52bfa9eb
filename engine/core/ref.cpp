// Reference counting and the autorelease pool the director drains after every frame.
#include "engine/core/ref.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {
AutoreleasePool* g_currentPool = nullptr;
}  // namespace

Ref::~Ref() = default;

void Ref::retain() { ++refCount_; }

void Ref::release() {
  if (refCount_ == 0) return;  // already dying; a second release must not delete twice
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  if (g_currentPool != nullptr) {
    g_currentPool->addObject(this);
  } else {
    logError("Ref: autorelease with no pool (no director yet); the object is kept");
  }
  return this;
}

AutoreleasePool::~AutoreleasePool() {
  if (g_currentPool == this) g_currentPool = nullptr;
  clear();
}

AutoreleasePool* AutoreleasePool::current() { return g_currentPool; }

void AutoreleasePool::setCurrent(AutoreleasePool* pool) { g_currentPool = pool; }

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
