// JniHelper: the Java VM the library runs in, the calling thread's JNI environment and the lookup
// of static Java methods. Lookups log nothing: callers decide what a missing method means.
#include "engine/jni/jni_helper.h"

#include <atomic>

#if !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

namespace engine {

namespace {

std::atomic<JavaVM*> gVm{nullptr};

#if !defined(__EMSCRIPTEN__)
// Threads this file attached are detached when they end, so the VM can shut down.
pthread_key_t gAttachedKey;
pthread_once_t gKeyOnce = PTHREAD_ONCE_INIT;

void detachThread(void*) {
  if (JavaVM* vm = gVm.load()) vm->DetachCurrentThread();
}

void makeKey() { pthread_key_create(&gAttachedKey, detachThread); }
#endif

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { gVm.store(vm); }

JavaVM* JniHelper::getJavaVM() { return gVm.load(); }

JNIEnv* JniHelper::getEnv() {
  JavaVM* vm = gVm.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (rc == JNI_OK) return env;
#if defined(__EMSCRIPTEN__)
  // The page has one thread and no real VM: only a host-built VM answers, always attached.
  return nullptr;
#else
  if (rc != JNI_EDETACHED) return nullptr;
#if defined(__ANDROID__)
  rc = vm->AttachCurrentThread(&env, nullptr);
#else
  rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
  if (rc != JNI_OK) return nullptr;
  pthread_once(&gKeyOnce, makeKey);
  pthread_setspecific(gAttachedKey, env);
  return env;
#endif
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                    const char* methodName, const char* signature) {
  info = JniMethodInfo();
  if (!classPath || !methodName || !signature) return false;
  JNIEnv* env = getEnv();
  if (!env) return false;
  jclass cls = env->FindClass(classPath);
  if (!cls) {
    // NoClassDefFoundError must not stay pending: the next JNI call would misbehave.
    if (env->ExceptionCheck()) env->ExceptionClear();
    return false;
  }
  jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
  if (!method) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(cls);
    return false;
  }
  info.env = env;
  info.classID = cls;
  info.methodID = method;
  return true;
}

}  // namespace engine
