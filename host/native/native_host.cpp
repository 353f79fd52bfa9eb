// NativeHost: the stand-in host activity as JNI function tables. Method lookups succeed for the
// static methods a phone host activity declares; calls are recorded and answered here.
#include "host/native/native_host.h"

#include <chrono>
#include <cstring>

#include "engine/core/log.h"
#include "engine/jni/jni_helper.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

// The library's reward callback (game/bridge), which a phone host calls after a video.
extern "C" JNIEXPORT void JNICALL Java_org_gamehost_cpp_AppActivity_coinReward(JNIEnv* env,
                                                                               jobject caller);

namespace host {

namespace {

constexpr const char* kHostClass = "org/gamehost/cpp/AppActivity";

struct HostMethod {
  const char* name;
  const char* signature;
};

// The host activity's static methods; a method id is the index + 1.
const HostMethod kMethods[] = {
    {"showInterstitial", "()V"},
    {"showChartBoostRewardVideo", "()V"},
    {"BackButtonClicked", "()V"},
    {"isInterstitialAvailable", "()Z"},
    {"bannerEnabled", "()V"},
    {"showChartboostInterstitial", "()V"},
    {"showAppLovinInterstitial", "()V"},
};

NativeHost* g_active = nullptr;
int g_classToken = 0;

jclass hostClass() { return reinterpret_cast<jclass>(&g_classToken); }

const char* methodName(jmethodID id) {
  auto index = reinterpret_cast<size_t>(id);
  if (index == 0 || index > sizeof(kMethods) / sizeof(kMethods[0])) return nullptr;
  return kMethods[index - 1].name;
}

}  // namespace

struct NativeHost::Jni {
  static jint JNICALL getEnv(JavaVM*, void** env, jint) {
    if (g_active == nullptr) return JNI_EDETACHED;
    *env = &g_active->env_;
    return JNI_OK;
  }
  static jint JNICALL attach(JavaVM* vm, void** env, void* args) {
    (void)args;
    return getEnv(vm, env, JNI_VERSION_1_6);
  }
  static jint JNICALL detach(JavaVM*) { return JNI_OK; }
  static jclass JNICALL findClass(JNIEnv*, const char* path) {
    return path != nullptr && std::strcmp(path, kHostClass) == 0 ? hostClass() : nullptr;
  }
  static jmethodID JNICALL getStaticMethodID(JNIEnv*, jclass cls, const char* name,
                                             const char* sig) {
    if (cls != hostClass() || name == nullptr || sig == nullptr) return nullptr;
    for (size_t i = 0; i < sizeof(kMethods) / sizeof(kMethods[0]); ++i) {
      if (std::strcmp(kMethods[i].name, name) == 0 && std::strcmp(kMethods[i].signature, sig) == 0)
        return reinterpret_cast<jmethodID>(i + 1);
    }
    return nullptr;
  }
  static jboolean JNICALL exceptionCheck(JNIEnv*) { return JNI_FALSE; }
  static void JNICALL exceptionClear(JNIEnv*) {}
  static void JNICALL deleteLocalRef(JNIEnv*, jobject) {}
  static void JNICALL callStaticVoidMethodV(JNIEnv*, jclass, jmethodID id, va_list) {
    const char* name = methodName(id);
    if (name != nullptr && g_active != nullptr) g_active->call(name);
  }
  static jboolean JNICALL callStaticBooleanMethodV(JNIEnv*, jclass, jmethodID id, va_list) {
    const char* name = methodName(id);
    if (name != nullptr && g_active != nullptr) g_active->call(name);
    return JNI_FALSE;  // isInterstitialAvailable: there are no advertisements here
  }
  // The reward on the page's only thread, between frames.
  static void rewardNow(void*) {
    NativeHost* self = g_active;
    if (self == nullptr) return;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      ++self->rewards_;
    }
    Java_org_gamehost_cpp_AppActivity_coinReward(&self->env_, nullptr);
  }
};

NativeHost::NativeHost(Options options) : options_(std::move(options)) {
  fns_.FindClass = &Jni::findClass;
  fns_.GetStaticMethodID = &Jni::getStaticMethodID;
  fns_.ExceptionCheck = &Jni::exceptionCheck;
  fns_.ExceptionClear = &Jni::exceptionClear;
  fns_.DeleteLocalRef = &Jni::deleteLocalRef;
  fns_.CallStaticVoidMethodV = &Jni::callStaticVoidMethodV;
  fns_.CallStaticBooleanMethodV = &Jni::callStaticBooleanMethodV;
  env_.functions = &fns_;
  vmFns_.GetEnv = &Jni::getEnv;
  vmFns_.AttachCurrentThread = &Jni::attach;
  vmFns_.DetachCurrentThread = &Jni::detach;
  vm_.functions = &vmFns_;
  g_active = this;
  engine::JniHelper::setJavaVM(&vm_);
}

NativeHost::~NativeHost() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  // A video still "playing" when the app quits grants nothing.
  for (std::thread& t : rewardThreads_) t.join();
  engine::JniHelper::setJavaVM(nullptr);
  g_active = nullptr;
}

std::vector<std::string> NativeHost::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

int NativeHost::rewardsGranted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rewards_;
}

void NativeHost::call(const std::string& method) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(method);
  }
  if (method == "showChartBoostRewardVideo") {
    engine::log("host: no videos here; the reward is granted in %g s", options_.rewardDelay);
    grantRewardLater();
  } else if (method == "BackButtonClicked") {
    if (options_.onBack) {
      options_.onBack();
    } else {
      engine::log("host: back on the title; staying");
    }
  } else {
    engine::log("host: no advertisements here; %s does nothing", method.c_str());
  }
}

void NativeHost::grantRewardLater() {
#if defined(__EMSCRIPTEN__)
  // The page has one thread: the browser calls back after the delay, between frames.
  emscripten_async_call(&Jni::rewardNow, nullptr, static_cast<int>(options_.rewardDelay * 1000));
#else
  std::lock_guard<std::mutex> lock(mutex_);
  // As a phone's advertising service does: the reward comes from a thread of the host's own.
  rewardThreads_.emplace_back([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    auto delay = std::chrono::duration<double>(options_.rewardDelay);
    if (wake_.wait_for(lock, delay, [this] { return closing_; })) return;
    ++rewards_;
    lock.unlock();
    Java_org_gamehost_cpp_AppActivity_coinReward(&env_, nullptr);
  });
#endif
}

}  // namespace host
