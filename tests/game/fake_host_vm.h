// A stand-in Java VM for the game tests, built from JNI function tables. Its host class
// "org/gamehost/cpp/AppActivity" has the given "name signature" static methods; it records every
// class and method lookup, every call in order and the balance of class references, so a test
// sees exactly what a host activity would.
#pragma once

#include <jni.h>

#include <algorithm>
#include <cstdarg>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/jni/jni_helper.h"

namespace gametest {

class FakeHostVm {
 public:
  static constexpr const char* kHostClass = "org/gamehost/cpp/AppActivity";

  // Installs itself as the engine's Java VM until destroyed. methods: "name signature" entries,
  // e.g. "showInterstitial ()V"; with none, every method lookup fails (and is still recorded).
  explicit FakeHostVm(std::set<std::string> methods = {}) : methods_(std::move(methods)) {
    active_ = this;
    fns_.FindClass = &findClass;
    fns_.GetStaticMethodID = &getStaticMethodID;
    fns_.ExceptionCheck = &exceptionCheck;
    fns_.ExceptionClear = &exceptionClear;
    fns_.DeleteLocalRef = &deleteLocalRef;
    fns_.CallStaticVoidMethodV = &callStaticVoidMethodV;
    fns_.CallStaticBooleanMethodV = &callStaticBooleanMethodV;
    env_.functions = &fns_;
    vmFns_.GetEnv = &getEnv;
    vm_.functions = &vmFns_;
    engine::JniHelper::setJavaVM(&vm_);
  }
  ~FakeHostVm() {
    engine::JniHelper::setJavaVM(nullptr);
    active_ = nullptr;
  }
  FakeHostVm(const FakeHostVm&) = delete;
  FakeHostVm& operator=(const FakeHostVm&) = delete;

  // Host methods called, by name, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  size_t count(const std::string& name) const {
    return static_cast<size_t>(std::count(calls_.begin(), calls_.end(), name));
  }
  // Every class path asked for, found or not.
  const std::vector<std::string>& classLookups() const { return classLookups_; }
  // Every static method asked for as "name signature", found or not.
  const std::vector<std::string>& lookups() const { return lookups_; }
  // Class references handed out and not yet deleted.
  int liveLocalRefs() const { return liveRefs_; }
  // What the host's ()Z methods return (false unless set).
  void setBooleanAnswer(bool answer) { booleanAnswer_ = answer; }

 private:
  static jclass hostClass() { return reinterpret_cast<jclass>(&classToken_); }

  static jint JNICALL getEnv(JavaVM*, void** env, jint) {
    *env = &active_->env_;
    return JNI_OK;
  }
  static jclass JNICALL findClass(JNIEnv*, const char* path) {
    active_->classLookups_.push_back(path);
    if (std::string(path) != kHostClass) return nullptr;
    ++active_->liveRefs_;
    return hostClass();
  }
  static jmethodID JNICALL getStaticMethodID(JNIEnv*, jclass, const char* name, const char* sig) {
    std::string key = std::string(name) + " " + sig;
    active_->lookups_.push_back(key);
    if (active_->methods_.count(key) == 0) return nullptr;
    active_->ids_.push_back(name);
    return reinterpret_cast<jmethodID>(active_->ids_.size());
  }
  static jboolean JNICALL exceptionCheck(JNIEnv*) { return JNI_FALSE; }
  static void JNICALL exceptionClear(JNIEnv*) {}
  static void JNICALL deleteLocalRef(JNIEnv*, jobject ref) {
    if (ref == hostClass()) --active_->liveRefs_;
  }
  static void record(jmethodID id) {
    active_->calls_.push_back(active_->ids_.at(reinterpret_cast<size_t>(id) - 1));
  }
  static void JNICALL callStaticVoidMethodV(JNIEnv*, jclass, jmethodID id, va_list) { record(id); }
  static jboolean JNICALL callStaticBooleanMethodV(JNIEnv*, jclass, jmethodID id, va_list) {
    record(id);
    return active_->booleanAnswer_ ? JNI_TRUE : JNI_FALSE;
  }

  static inline FakeHostVm* active_ = nullptr;
  static inline int classToken_ = 0;
  std::set<std::string> methods_;
  std::vector<std::string> ids_;
  std::vector<std::string> calls_;
  std::vector<std::string> classLookups_;
  std::vector<std::string> lookups_;
  int liveRefs_ = 0;
  bool booleanAnswer_ = false;
  JNINativeInterface_ fns_{};
  JNIEnv env_{};
  JNIInvokeInterface_ vmFns_{};
  JavaVM vm_{};
};

}  // namespace gametest
