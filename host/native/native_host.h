// NativeHost: the host activity for the desktop window and the page, where no Java runs. It
// answers the library's calls through the same JNI boundary the phone uses (a JavaVM and JNIEnv
// built from function tables, class "org/gamehost/cpp/AppActivity"), so the game's bridge and
// screens are the phone's: a rewarded video is granted a quarter of a second after the request
// (which the game makes a second after YES) through the native reward callback, advertisements do
// nothing, and the title's back key is the host's to decide.
#pragma once

#include <jni.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/color.h"

namespace host {

// The colour of the bars around the game's frame in a window or page of another shape: the deep
// blue of the art's sky.
constexpr engine::Color4B kBarColor(23, 86, 140, 255);
// The row the tall layout leaves across the top of the screen for the hosts' own controls (the
// speaker icon, the page's menu button), in design units: room for a 96-unit hit box.
constexpr float kTallHostRow = 110;

class NativeHost {
 public:
  struct Options {
    // Seconds between the rewarded-video request and the reward: no video plays here, so only
    // long enough for the coin counter's pulse to be seen.
    double rewardDelay = 0.25;
    // What the title's back key does here (the desktop app quits; the page stays).
    std::function<void()> onBack;
  };

  // Installs itself as the engine's Java VM until destroyed. One at a time.
  explicit NativeHost(Options options);
  ~NativeHost();
  NativeHost(const NativeHost&) = delete;
  NativeHost& operator=(const NativeHost&) = delete;

  // The host methods the library has called, by name, in order.
  std::vector<std::string> calls() const;
  // Rewards raised so far (each one call of the reward callback).
  int rewardsGranted() const;

 private:
  struct Jni;
  friend struct Jni;
  void call(const std::string& method);
  void grantRewardLater();

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool closing_ = false;
  std::vector<std::string> calls_;
  int rewards_ = 0;
  std::vector<std::thread> rewardThreads_;
  JNINativeInterface_ fns_{};
  JNIEnv env_{};
  JNIInvokeInterface_ vmFns_{};
  JavaVM vm_{};
};

}  // namespace host
