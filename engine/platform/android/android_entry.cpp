// Phone entry points: the JNI functions through which the host activity drives the library
// (library loaded, surface created, one frame, touches, the back key, pause and resume). They are
// the static native methods of org.gamehost.cpp.EngineBridge, found by JNI's naming rule. The
// host calls them on its rendering thread. The VM itself comes from JNI_OnLoad (engine/jni).
#include <jni.h>

#include <memory>
#include <string>

#include "engine/core/file_utils.h"
#include "engine/core/geometry.h"
#include "engine/core/log.h"
#include "engine/director/app_lifecycle.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/key_code.h"
#include "engine/jni/jni_helper.h"
#include "engine/store/settings_store.h"

namespace {

// The host steps one frame per display refresh.
constexpr float kFrameSeconds = 1.0f / 60.0f;

bool g_launched = false;
engine::AppLifecycle g_lifecycle("android_entry");
// The data folder the host named, until the application (which names the settings file in it)
// exists.
std::string g_dataDir;

std::string javaString(JNIEnv* env, jstring s) {
  if (s == nullptr) return std::string();
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (chars == nullptr) return std::string();
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

// Opens the settings file in the host's data folder once both are known.
void openStoreWhenReady() {
  if (g_dataDir.empty() || !engine::AppLifecycle::hasApplication()) return;
  const std::string file = engine::AppLifecycle::config().settingsFile;
  engine::SettingsStore::getInstance()->open(
      std::make_unique<engine::FileStoreBackend>(g_dataDir + "/" + file));
  g_dataDir.clear();
}

void queueTouch(engine::TouchPhase phase, jint id, jfloat x, jfloat y) {
  engine::Director::getInstance()->getEventDispatcher()->queueTouch(phase, id, engine::Vec2(x, y));
}

}  // namespace

extern "C" {

// Where the host keeps the assets and the settings file (the app's files folder on a phone).
JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeSetPaths(JNIEnv* env, jclass,
                                                                         jstring assetRoot,
                                                                         jstring dataDir) {
  std::string assets = javaString(env, assetRoot);
  std::string data = javaString(env, dataDir);
  if (!assets.empty()) engine::FileUtils::getInstance()->setAssetRoot(assets);
  if (!data.empty()) {
    g_dataDir = data;
    openStoreWhenReady();
  }
}

// The library is loaded: run the start hook once (it creates the application object).
JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeInit(JNIEnv* env, jclass) {
  // A host that created the VM itself never ran JNI_OnLoad.
  if (engine::JniHelper::getJavaVM() == nullptr) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK) engine::JniHelper::setJavaVM(vm);
  }
  if (!engine::AppLifecycle::hasApplication()) engine_start_hook();
  openStoreWhenReady();
}

// The rendering surface exists: hand the view to the director and launch. A later call (the
// surface re-created after a resume) only updates the frame size.
JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeSurfaceCreated(JNIEnv*, jclass,
                                                                               jint width,
                                                                               jint height) {
  engine::Director* director = engine::Director::getInstance();
  engine::Size frame(static_cast<float>(width), static_cast<float>(height));
  if (g_launched) {
    if (director->getView() != nullptr) director->getView()->setFrameSize(frame);
    return;
  }
  if (!engine::AppLifecycle::hasApplication()) {
    engine::logWarning("android_entry: surface created before the start hook; launch skipped");
    return;
  }
  g_lifecycle.prepare();
  g_launched = g_lifecycle.launch(frame, engine::AppLifecycle::ViewMaker::Platform);
}

JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeFrame(JNIEnv*, jclass) {
  if (!g_launched) return;
  engine::Director::getInstance()->mainLoop(kFrameSeconds);
}

// Touches in view pixels, origin top left; delivered on the next frame.
JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeTouchDown(JNIEnv*, jclass, jint id,
                                                                          jfloat x, jfloat y) {
  queueTouch(engine::TouchPhase::Began, id, x, y);
}

JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeTouchMove(JNIEnv*, jclass, jint id,
                                                                          jfloat x, jfloat y) {
  queueTouch(engine::TouchPhase::Moved, id, x, y);
}

JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeTouchUp(JNIEnv*, jclass, jint id,
                                                                        jfloat x, jfloat y) {
  queueTouch(engine::TouchPhase::Ended, id, x, y);
}

// The device's back key: a press and its release, delivered on the next frame.
JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeBackKey(JNIEnv*, jclass) {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  dispatcher->queueKey(engine::KeyCode::KEY_BACK, true);
  dispatcher->queueKey(engine::KeyCode::KEY_BACK, false);
}

JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativePause(JNIEnv*, jclass) {
  if (g_launched) g_lifecycle.enterBackground();
}

JNIEXPORT void JNICALL Java_org_gamehost_cpp_EngineBridge_nativeResume(JNIEnv*, jclass) {
  if (g_launched) g_lifecycle.enterForeground();
}

}  // extern "C"
