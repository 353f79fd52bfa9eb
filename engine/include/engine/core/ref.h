// Intrusive reference counting and the autorelease pool drained at the end of every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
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
  // Owners now (1 when made; the pool's counts until it drains).
  unsigned int getReferenceCount() const { return refCount_; }

 protected:
  Ref() = default;
  virtual ~Ref();

 private:
  unsigned int refCount_ = 1;
};

// One owner of a Ref held as a member: retains what it is given, releases it when it is reset,
// given another object or destroyed. A copy is one more owner (it retains again); a move hands
// the reference over. For what an object keeps; the autoreleased factories stay as they are.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}  // NOLINT: converts, as a null pointer does
  explicit RefPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->retain();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  ~RefPtr() {
    if (object_ != nullptr) object_->release();
  }
  // Takes the new owner before letting the old one go, so assigning an object to itself, or one
  // the old object alone keeps alive, is safe.
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  void reset(T* object = nullptr) { *this = RefPtr(object); }
  // Gives the reference up unreleased: the caller now holds it (to autorelease it, say).
  T* detach() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const T* object) const { return object_ == object; }
  bool operator!=(const T* object) const { return object_ != object; }
  friend bool operator==(const T* object, const RefPtr& p) { return p == object; }
  friend bool operator!=(const T* object, const RefPtr& p) { return p != object; }

 private:
  T* object_ = nullptr;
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
  // Takes one owner of object, released at the next clear().
  void addObject(Ref* object);
  // Releases every pending object (objects autoreleased while draining wait for the next drain).
  void clear();
  // True when object waits in the pool.
  bool contains(const Ref* object) const;
  // Objects waiting (one entry per autorelease).
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
};

// A set-up step in place of init() for createWithInit: a callable taking the new object and
// returning false when it cannot be used. Made by initWith.
template <class F>
struct InitWith {
  F setup;
};
// Wraps setup for createWithInit<T>(initWith(setup)).
template <class F>
InitWith<F> initWith(F setup) {
  return InitWith<F>{std::move(setup)};
}

template <class T>
struct IsInitWith : std::false_type {};
template <class F>
struct IsInitWith<InitWith<F>> : std::true_type {};

// The one way engine objects are made: allocates without throwing, runs init() and hands the
// object to the autorelease pool. createWithInit<T>(args...) passes args to T's constructor;
// createWithInit<T>(initWith(setup)) default-constructs T and runs setup(object) instead of
// init(). Returns nullptr (and destroys the half-built object) when allocation or the set-up
// fails. Classes with a non-public constructor befriend it.
template <class T, class... Args>
T* createWithInit(Args&&... args) {
  constexpr bool kSetUp = (IsInitWith<std::decay_t<Args>>::value || ...);
  static_assert(!kSetUp || sizeof...(Args) == 1, "initWith(...) is the only argument");
  T* object = nullptr;
  if constexpr (kSetUp) {
    object = new (std::nothrow) T();
  } else {
    object = new (std::nothrow) T(std::forward<Args>(args)...);
  }
  if (object == nullptr) return nullptr;
  bool ok = false;
  if constexpr (kSetUp) {
    ok = (args.setup(object) && ...);
  } else {
    ok = object->init();
  }
  if (!ok) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace engine
