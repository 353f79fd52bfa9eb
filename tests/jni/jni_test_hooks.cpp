// Test-only native methods of org.gamehost.cpp.TestHooks, compiled into the test variant of the
// library (never into the shipped one): they record logs and sound, expose the running screen,
// the reward flag and the globals, and call the bridge methods no screen calls yet.
#include <jni.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/scene/inspector.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/store/settings_store.h"
#include "game/app/game_state.h"
#include "game/bridge/ad_call_jni.h"
#include "game/play/play_scenes.h"

namespace {

// The reward callback may log from a Java thread of its own while frames run, so this sink locks.
class LockedLogSink : public engine::LogSink {
 public:
  // Stores "tag|line" and drops the priority, so the Java side sees the tag and the text in one
  // string.
  void write(engine::LogPriority, const std::string& tag, const std::string& line) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(tag + "|" + line);
  }
  // Returns a copy made under the lock. A reference would let the caller walk the vector while
  // another thread appends to it and moves its storage.
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  // Guards lines_; every access to the vector has to hold it.
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Both recorders have static storage because the engine is handed their addresses and goes on
// using them after installRecorders returns.
LockedLogSink g_logs;
engine::RecordingSoundEngine g_sound;

// Builds a Java String[] in the order of items; an empty vector gives an array of length 0, not
// null. The text must be valid modified UTF-8, as NewStringUTF requires.
jobjectArray stringArray(JNIEnv* env, const std::vector<std::string>& items) {
  jclass stringClass = env->FindClass("java/lang/String");
  jobjectArray array = env->NewObjectArray(static_cast<jsize>(items.size()), stringClass, nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    jstring s = env->NewStringUTF(items[i].c_str());
    env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
    // The array now keeps the string alive, so the local reference can go. Without this a long log
    // would pile up one reference per line until the native method returns, and the local
    // reference table is limited.
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(stringClass);
  return array;
}

// Copies the characters so that the result outlives the JNI buffer. When the VM cannot supply them
// the result is empty and there is nothing to release. The string passed in must not be null.
std::string javaString(JNIEnv* env, jstring s) {
  const char* chars = env->GetStringUTFChars(s, nullptr);
  std::string out(chars ? chars : "");
  if (chars) env->ReleaseStringUTFChars(s, chars);
  return out;
}

// The screen is the first child of the running scene. Gives nullptr when there is no scene or the
// scene has no children, so callers must check before using it.
engine::Node* runningScreen() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  auto& children = scene->getChildren();
  return children.empty() ? nullptr : children.front();
}

// Finds one named node among those a screen reports.
class NodeFinder : public engine::Inspector {
 public:
  explicit NodeFinder(std::string name) : name_(std::move(name)) {}
  void node(const std::string& name, const engine::Node* node) override {
    // If a name is reported more than once, the last node wins; if it is never reported, found
    // stays null.
    if (name == name_) found = node;
  }
  void member(const std::string&, int) override {}
  void member(const std::string&, float) override {}
  void member(const std::string&, bool) override {}
  void member(const std::string&, const std::string&) override {}
  void member(const std::string&, const engine::Vec2&) override {}
  void member(const std::string&, const engine::Size&) override {}
  void member(const std::string&, const std::vector<int>&) override {}
  // Borrowed from the screen, so it is valid only while that screen lives; nodeCentreInView uses
  // it within the same call.
  const engine::Node* found = nullptr;

 private:
  std::string name_;
};

}  // namespace

extern "C" {

// Has to be called before the actions a test wants to examine, since the recorders receive just
// what is logged or played after this point.
JNIEXPORT void JNICALL Java_org_gamehost_cpp_TestHooks_installRecorders(JNIEnv*, jclass) {
  engine::setLogSink(&g_logs);
  engine::SoundEngine::setInstance(&g_sound);
}

JNIEXPORT jobjectArray JNICALL Java_org_gamehost_cpp_TestHooks_logLines(JNIEnv* env, jclass) {
  return stringArray(env, g_logs.lines());
}

JNIEXPORT void JNICALL Java_org_gamehost_cpp_TestHooks_clearRecords(JNIEnv*, jclass) {
  g_logs.clear();
  g_sound.clear();
}

// "op file" per sound call, "op file loop" for looping music.
JNIEXPORT jobjectArray JNICALL Java_org_gamehost_cpp_TestHooks_soundCalls(JNIEnv* env, jclass) {
  std::vector<std::string> out;
  for (const auto& call : g_sound.calls()) {
    // The file is added only when the call has one, so an operation without a file appears as its
    // bare name, with no trailing space.
    std::string item = call.op;
    if (!call.file.empty()) item += " " + call.file;
    if (call.loop) item += " loop";
    out.push_back(item);
  }
  return stringArray(env, out);
}

JNIEXPORT jstring JNICALL Java_org_gamehost_cpp_TestHooks_runningScreen(JNIEnv* env, jclass) {
  engine::Node* screen = runningScreen();
  // An empty string stands for no running screen, so Java can compare the result without a null
  // check.
  return env->NewStringUTF(screen ? screen->getClassName() : "");
}

JNIEXPORT jboolean JNICALL Java_org_gamehost_cpp_TestHooks_transitionRunning(JNIEnv*, jclass) {
  return engine::Director::getInstance()->isTransitionRunning() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_gamehost_cpp_TestHooks_isAnimating(JNIEnv*, jclass) {
  return engine::Director::getInstance()->isAnimating() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jlong JNICALL Java_org_gamehost_cpp_TestHooks_totalFrames(JNIEnv*, jclass) {
  return static_cast<jlong>(engine::Director::getInstance()->getTotalFrames());
}

JNIEXPORT jboolean JNICALL Java_org_gamehost_cpp_TestHooks_rewardFlag(JNIEnv*, jclass) {
  // The flag is a static of Play_Scene_1, so it can be read whichever screen is running. It is
  // accessed through load() and store() because the reward callback may run on a Java thread.
  return Play_Scene_1::reward.load() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_gamehost_cpp_TestHooks_setRewardFlag(JNIEnv*, jclass, jboolean v) {
  // Only JNI_TRUE sets the flag; any other byte value clears it.
  Play_Scene_1::reward.store(v == JNI_TRUE);
}

// A global integer by name; Integer.MIN_VALUE when there is none.
JNIEXPORT jint JNICALL Java_org_gamehost_cpp_TestHooks_globalValue(JNIEnv* env, jclass,
                                                                   jstring name) {
  // Copied to a std::string so that the comparison below is by content; comparing two char
  // pointers would compare addresses.
  std::string wanted = javaString(env, name);
  int count = 0;
  const game::GlobalEntry* table = game::globalTable(&count);
  for (int i = 0; i < count; ++i) {
    // Reads through the table's pointer, so the result is the variable's value at this moment,
    // which may differ from what storeValue finds in the settings store.
    if (wanted == table[i].name) return *table[i].value;
  }
  return INT32_MIN;
}

JNIEXPORT jint JNICALL Java_org_gamehost_cpp_TestHooks_storeValue(JNIEnv* env, jclass,
                                                                  jstring key) {
  return engine::SettingsStore::getInstance()->getIntegerForKey(javaString(env, key));
}

// Centre of a node the running screen names, in view pixels (origin top left); null when the
// screen has no such node.
JNIEXPORT jfloatArray JNICALL Java_org_gamehost_cpp_TestHooks_nodeCentreInView(JNIEnv* env, jclass,
                                                                               jstring name) {
  // Without a screen there is nothing to search, and without a view there is no scale to convert
  // with, so either one missing gives null, the same answer as an unknown name.
  engine::Node* screen = runningScreen();
  engine::View* view = engine::Director::getInstance()->getView();
  if (screen == nullptr || view == nullptr) return nullptr;
  NodeFinder finder(javaString(env, name));
  screen->inspect(finder);
  if (finder.found == nullptr) return nullptr;
  engine::Rect box = finder.found->getBoundingBox();
  engine::Vec2 centre(box.getMidX(), box.getMidY());
  const engine::Node* parent = finder.found->getParent();
  // The bounding box is in the parent's coordinates, so the parent does the conversion to world
  // space; a node without a parent is taken to be in world space already.
  engine::Vec2 gl = parent ? parent->convertToWorldSpace(centre) : centre;
  // World y grows upwards and view y downwards, so y is scaled first and then taken from the frame
  // height. With a height of 1920 and a scale of 1.875, y 350 becomes 1920 - 656.25 = 1263.75.
  jfloat xy[2] = {gl.x * view->getScaleX(), view->getFrameSize().height - gl.y * view->getScaleY()};
  jfloatArray out = env->NewFloatArray(2);
  env->SetFloatArrayRegion(out, 0, 2, xy);
  return out;
}

// Calls one AdCall_Jni method by its name; returns what the availability query returns, else
// true. An unknown name returns false.
JNIEXPORT jboolean JNICALL Java_org_gamehost_cpp_TestHooks_callBridge(JNIEnv* env, jclass,
                                                                      jstring method) {
  struct Entry {
    const char* name;
    void (*call)();
  };
  // Holds the methods that fit void (*)(). A new bridge method without arguments or result needs
  // just a row here.
  static const Entry kVoid[] = {
      {"showFullScreenAd", AdCall_Jni::showFullScreenAd},
      {"showChartBoostRewardVideo", AdCall_Jni::showChartBoostRewardVideo},
      {"BackButtonClicked", AdCall_Jni::BackButtonClicked},
      {"showSmallBanner", AdCall_Jni::showSmallBanner},
      {"showChartboostSmallInterstitial", AdCall_Jni::showChartboostSmallInterstitial},
      {"showAppLovinInterstitial", AdCall_Jni::showAppLovinInterstitial},
  };
  std::string name = javaString(env, method);
  // Handled apart from the table because it returns a value. For this name false means that no ad
  // is available, whereas for other names it means that the name is unknown.
  if (name == "isFull_PageAdAvailable") {
    return AdCall_Jni::isFull_PageAdAvailable() ? JNI_TRUE : JNI_FALSE;
  }
  for (const Entry& e : kVoid) {
    if (name == e.name) {
      e.call();
      // True says that the method was called, not that the host did anything with the call.
      return JNI_TRUE;
    }
  }
  return JNI_FALSE;
}

}  // extern "C"
