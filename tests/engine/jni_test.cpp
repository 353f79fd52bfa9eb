// JNI lookup: without a VM every lookup fails cleanly; against a stand-in VM a failed lookup leaves
// no pending exception and no class reference behind, and a thread the helper attached is
// detached when it ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/jni/jni_helper.h"

namespace {

using engine::JniHelper;
using engine::JniMethodInfo;

// A VM with one class, "org/gamehost/cpp/AppActivity", holding two static methods.
struct FakeVm {
  // The function tables start zeroed, and the constructor fills in just the entries below. Code
  // under test that calls another JNI function would go through a null pointer, so add its entry
  // here first.
  JNIInvokeInterface_ invoke{};
  JNINativeInterface_ native{};
  JavaVM_ vm{};
  JNIEnv_ env{};
  // Only the addresses of this member and the next two matter: they serve as the class reference
  // and the method IDs.
  _jclass hostClass;
  int showInterstitial = 0, isAvailable = 0;

  // Plays the part of the pending Java exception: failed lookups set it and ExceptionClear resets
  // it.
  bool pending = false;
  int clears = 0, attaches = 0, detaches = 0;
  std::vector<jobject> deleted;

  // Per thread, as attachment is in a real VM.
  static thread_local bool attachedHere;
  // The table entries are plain function pointers and cannot capture anything, so they find the
  // instance here. The latest FakeVm constructed wins, so use one at a time.
  static FakeVm* self;

  FakeVm() {
    self = this;
    vm.functions = &invoke;
    env.functions = &native;
    invoke.GetEnv = [](JavaVM*, void** penv, jint) -> jint {
      // Leaves the output untouched, so the caller has to attach before it has an environment.
      if (!attachedHere) return JNI_EDETACHED;
      *penv = &self->env;
      return JNI_OK;
    };
    invoke.AttachCurrentThread = [](JavaVM*, void** penv, void*) -> jint {
      attachedHere = true;
      ++self->attaches;
      *penv = &self->env;
      return JNI_OK;
    };
    invoke.DetachCurrentThread = [](JavaVM*) -> jint {
      attachedHere = false;
      ++self->detaches;
      return JNI_OK;
    };
    native.FindClass = [](JNIEnv*, const char* name) -> jclass {
      if (std::strcmp(name, "org/gamehost/cpp/AppActivity") == 0) return &self->hostClass;
      self->pending = true;  // NoClassDefFoundError
      return nullptr;
    };
    native.GetStaticMethodID = [](JNIEnv*, jclass, const char* name, const char* sig) -> jmethodID {
      // Name and signature are matched together, as in "showInterstitial()V", so a known name with
      // another signature fails.
      std::string key = std::string(name) + sig;
      if (key == "showInterstitial()V") return reinterpret_cast<jmethodID>(&self->showInterstitial);
      if (key == "isInterstitialAvailable()Z")
        return reinterpret_cast<jmethodID>(&self->isAvailable);
      self->pending = true;  // NoSuchMethodError
      return nullptr;
    };
    native.ExceptionCheck = [](JNIEnv*) -> jboolean {
      return self->pending ? JNI_TRUE : JNI_FALSE;
    };
    native.ExceptionClear = [](JNIEnv*) {
      self->pending = false;
      ++self->clears;
    };
    // Records the reference instead of freeing it, so a test can check which one was given back.
    native.DeleteLocalRef = [](JNIEnv*, jobject ref) { self->deleted.push_back(ref); };
  }
};
// New threads start out attached too. A test that wants a detached thread must set this to false
// on that thread.
thread_local bool FakeVm::attachedHere = true;
FakeVm* FakeVm::self = nullptr;

class JniTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::setLogSink(&logs); }
  void TearDown() override {
    // The VM was a local of the test and is gone by now, so the helper must not keep its address.
    JniHelper::setJavaVM(nullptr);
    // The sink is a member of the fixture and must be unhooked before it is destroyed.
    engine::setLogSink(nullptr);
  }
  engine::RecordingLogSink logs;
};

TEST_F(JniTest, WithoutAVmEveryLookupFailsAndLeavesNothing) {
  JniHelper::setJavaVM(nullptr);
  EXPECT_EQ(JniHelper::getJavaVM(), nullptr);
  EXPECT_EQ(JniHelper::getEnv(), nullptr);
  JniMethodInfo info;
  info.classID = reinterpret_cast<jclass>(&info);  // stale contents are cleared
  EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "org/gamehost/cpp/AppActivity",
                                              "showInterstitial", "()V"));
  EXPECT_EQ(info.env, nullptr);
  EXPECT_EQ(info.classID, nullptr);
  EXPECT_EQ(info.methodID, nullptr);
  // Running without a VM counts as normal and is not logged.
  EXPECT_TRUE(logs.entries().empty());
}

TEST_F(JniTest, LookupFindsStaticMethodsAndCleansUpAfterFailures) {
  struct Case {
    const char* cls;
    const char* method;
    const char* sig;
    bool found;
    size_t deletedRefs;  // the class reference when only the method is missing
    int clears;          // the pending NoClassDefFoundError / NoSuchMethodError
  };
  // The last row has a known method name with the wrong return type. The class is found first, so
  // its reference must be released, unlike in the row with the missing class.
  const Case cases[] = {
      {"org/gamehost/cpp/AppActivity", "showInterstitial", "()V", true, 0, 0},
      {"org/gamehost/cpp/AppActivity", "isInterstitialAvailable", "()Z", true, 0, 0},
      {"org/gamehost/cpp/Missing", "showInterstitial", "()V", false, 0, 1},
      {"org/gamehost/cpp/AppActivity", "noSuchMethod", "()V", false, 1, 1},
      {"org/gamehost/cpp/AppActivity", "showInterstitial", "()Z", false, 1, 1},
  };
  FakeVm fake;
  JniHelper::setJavaVM(&fake.vm);
  EXPECT_EQ(JniHelper::getJavaVM(), &fake.vm);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + c.method + c.sig);
    // One VM serves all rows, so what it recorded is reset for each.
    fake.deleted.clear();
    fake.clears = 0;
    JniMethodInfo info;
    EXPECT_EQ(JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.sig), c.found);
    EXPECT_FALSE(fake.pending);
    EXPECT_EQ(fake.clears, c.clears);
    // An assertion, because the next check indexes into the list.
    ASSERT_EQ(fake.deleted.size(), c.deletedRefs);
    if (c.deletedRefs) {
      EXPECT_EQ(fake.deleted[0], &fake.hostClass);
    }
    if (c.found) {
      EXPECT_EQ(info.env, &fake.env);
      EXPECT_EQ(info.classID, &fake.hostClass);
      EXPECT_NE(info.methodID, nullptr);
    } else {
      EXPECT_EQ(info.env, nullptr);
      EXPECT_EQ(info.classID, nullptr);
      EXPECT_EQ(info.methodID, nullptr);
    }
  }
  JniMethodInfo info;
  // A null class name is refused like any failed lookup.
  EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, nullptr, "showInterstitial", "()V"));
  EXPECT_EQ(fake.attaches, 0);  // this thread was attached already
  EXPECT_TRUE(logs.entries().empty());
}

TEST_F(JniTest, DetachedThreadIsAttachedOnceAndDetachedWhenItEnds) {
  FakeVm fake;
  JniHelper::setJavaVM(&fake.vm);
  JNIEnv* first = nullptr;
  JNIEnv* second = nullptr;
  std::thread worker([&] {
    // Has to be set on the worker itself, before the first getEnv, since the flag is per thread.
    FakeVm::attachedHere = false;
    first = JniHelper::getEnv();
    // The first call left the thread attached, so this one gets its environment without attaching
    // again.
    second = JniHelper::getEnv();
  });
  // The detach happens as the thread ends, so the counts may be read only after the join. The join
  // also keeps fake alive for that late call.
  worker.join();
  EXPECT_EQ(first, &fake.env);
  EXPECT_EQ(second, &fake.env);
  EXPECT_EQ(fake.attaches, 1);
  EXPECT_EQ(fake.detaches, 1);
}

}  // namespace
