// AdCall_Jni and the exported coin reward callback: the two directions of the boundary between
// the library and the host activity "org/gamehost/cpp/AppActivity".
#include "game/bridge/ad_call_jni.h"

#include "engine/core/log.h"
#include "engine/jni/jni_helper.h"
#include "game/play/play_scenes.h"

namespace {

const char* const kHostClass = "org/gamehost/cpp/AppActivity";

// A Java exception thrown by the host must not stay pending on the rendering thread.
void clearHostException(JNIEnv* env, const char* method) {
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    engine::log("AdCall_Jni: %s threw in the host; exception cleared", method);
  }
}

// Calls a static void host method with no arguments; a missing class or method makes it a no-op.
void callHostVoid(const char* method) {
  engine::JniMethodInfo info;
  if (!engine::JniHelper::getStaticMethodInfo(info, kHostClass, method, "()V")) return;
  info.env->CallStaticVoidMethod(info.classID, info.methodID);
  clearHostException(info.env, method);
  info.env->DeleteLocalRef(info.classID);
}

}  // namespace

void AdCall_Jni::showFullScreenAd() {
  engine::log("show admob interstitial");
  callHostVoid("showInterstitial");
}

void AdCall_Jni::showChartBoostRewardVideo() { callHostVoid("showChartBoostRewardVideo"); }

void AdCall_Jni::BackButtonClicked() { callHostVoid("BackButtonClicked"); }

bool AdCall_Jni::isFull_PageAdAvailable() {
  engine::log(" Befor ..... AdCall-jni Method Called on .....");
  engine::JniMethodInfo info;
  if (!engine::JniHelper::getStaticMethodInfo(info, kHostClass, "isInterstitialAvailable", "()Z")) {
    engine::log("Static Method Not Available in Java Class.. Plz Define ");
    return false;
  }
  engine::log("AdCall-jni Method Called on .....");
  jboolean available = info.env->CallStaticBooleanMethod(info.classID, info.methodID);
  clearHostException(info.env, "isInterstitialAvailable");
  if (available != JNI_FALSE) engine::log(" Full Page is Loaded ");
  info.env->DeleteLocalRef(info.classID);
  // The host's answer is only logged; no caller relies on it.
  return false;
}

void AdCall_Jni::showSmallBanner() { callHostVoid("bannerEnabled"); }

void AdCall_Jni::showChartboostSmallInterstitial() { callHostVoid("showChartboostInterstitial"); }

void AdCall_Jni::showAppLovinInterstitial() {
  engine::log(" show applovin interstitial ");
  callHostVoid("showAppLovinInterstitial");
}

// The host's native method "coinReward", found by JNI's naming rule. It may run on any thread,
// so it touches nothing but the atomic flag; the running play screen turns it into coins.
extern "C" JNIEXPORT void JNICALL Java_org_gamehost_cpp_AppActivity_coinReward(JNIEnv* /*env*/,
                                                                               jobject /*caller*/) {
  engine::log("coinReward: reward received from the host");
  Play_Scene_1::reward.store(true);
  engine::log("coinReward: reward flag raised");
}
