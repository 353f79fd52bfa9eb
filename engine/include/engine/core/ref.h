// Intrusive reference counting and the autorelease pool drained at the end of every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // Adds one owner.
  void retain();
  // Drops one owner; deletes the object when none is left.
  void release();
  // Hands one owner to the current autorelease pool, which releases it when drained. With no
  // pool (no director yet) the object keeps that owner and one error line says so.
  Ref* autorelease();
  unsigned int getReferenceCount() const { return refCount_; }

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  unsigned int refCount_ = 1;
};

// Objects waiting for their deferred release. The director owns the pool, makes it the current
// one while it lives and drains it after each frame.
class AutoreleasePool {
 public:
  AutoreleasePool() = default;
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;
  // Releases what is still pending.
  ~AutoreleasePool();
  // The pool Ref::autorelease hands objects to (nullptr before the director exists).
  static AutoreleasePool* current();
  // Makes pool the current one (nullptr: none); not owned.
  static void setCurrent(AutoreleasePool* pool);
  void addObject(Ref* object);
  // Releases every pending object (objects autoreleased while draining wait for the next drain).
  void clear();
  bool contains(const Ref* object) const;
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// Allocates without throwing, runs init() and hands the object to the autorelease pool.
// Returns nullptr (and destroys the half-built object) when allocation or init() fails.
template <class T, class... Args>
T* createWithInit(Args&&... args) {
  T* object = new (std::nothrow) T(std::forward<Args>(args)...);
  if (object == nullptr) return nullptr;
  if (!object->init()) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace engine
