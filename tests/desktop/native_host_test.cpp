// The native host activity behind the game's bridge: the rewarded video granted later through
// the reward callback from a thread of the host's own, advertisements answered with one log line
// and nothing else, the title's back key handed to the host, and a quit while a video "plays".
#include "host/native/native_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/jni/jni_helper.h"
#include "game/bridge/ad_call_jni.h"
#include "game/play/play_scenes.h"

namespace {

// Lines with the thread that logged them (the reward callback may run on any thread).
class ThreadLogSink : public engine::LogSink {
 public:
  void write(engine::LogPriority, const std::string&, const std::string& line) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({line, std::this_thread::get_id()});
  }
  std::vector<std::pair<std::string, std::thread::id>> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  std::vector<std::string> hostLines() {
    std::vector<std::string> out;
    for (auto& l : lines())
      if (l.first.rfind("host: ", 0) == 0) out.push_back(l.first);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::thread::id>> lines_;
};

class NativeHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Play_Scene_1::reward.store(false);
    engine::setLogSink(&logs);
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    Play_Scene_1::reward.store(false);
  }
  // Polls the reward flag for up to the given time.
  static bool rewardWithin(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Play_Scene_1::reward.load()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Play_Scene_1::reward.load();
  }
  ThreadLogSink logs;
};

TEST_F(NativeHostTest, RewardedVideoIsGrantedLaterThroughTheCallbackFromAnotherThread) {
  host::NativeHost::Options options;
  options.rewardDelay = 0.2;
  host::NativeHost nativeHost(options);
  auto asked = std::chrono::steady_clock::now();
  AdCall_Jni::showChartBoostRewardVideo();
  EXPECT_FALSE(Play_Scene_1::reward.load()) << "granted at once, not after the video";
  ASSERT_TRUE(rewardWithin(3.0));
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  EXPECT_GE(waited, 0.19);
  EXPECT_EQ(nativeHost.rewardsGranted(), 1);
  EXPECT_EQ(nativeHost.calls(), std::vector<std::string>{"showChartBoostRewardVideo"});

  // The flag came from the game's reward callback, on a thread that is not the caller's.
  bool fromCallback = false;
  for (auto& line : logs.lines()) {
    if (line.first == "coinReward: reward flag raised") {
      fromCallback = true;
      EXPECT_NE(line.second, std::this_thread::get_id());
    }
  }
  EXPECT_TRUE(fromCallback);
}

TEST_F(NativeHostTest, AdvertisementsDoNothingButOneLogLineEach) {
  host::NativeHost nativeHost(host::NativeHost::Options{});
  AdCall_Jni::showFullScreenAd();
  AdCall_Jni::showSmallBanner();
  AdCall_Jni::showChartboostSmallInterstitial();
  AdCall_Jni::showAppLovinInterstitial();
  EXPECT_FALSE(AdCall_Jni::isFull_PageAdAvailable());
  EXPECT_EQ(
      nativeHost.calls(),
      (std::vector<std::string>{"showInterstitial", "bannerEnabled", "showChartboostInterstitial",
                                "showAppLovinInterstitial", "isInterstitialAvailable"}));
  EXPECT_EQ(logs.hostLines(),
            (std::vector<std::string>{
                "host: no advertisements here; showInterstitial does nothing",
                "host: no advertisements here; bannerEnabled does nothing",
                "host: no advertisements here; showChartboostInterstitial does nothing",
                "host: no advertisements here; showAppLovinInterstitial does nothing",
                "host: no advertisements here; isInterstitialAvailable does nothing"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Play_Scene_1::reward.load());
  EXPECT_EQ(nativeHost.rewardsGranted(), 0);
}

TEST_F(NativeHostTest, BackOnTheTitleIsTheHostsToDecide) {
  int backs = 0;
  {
    host::NativeHost::Options options;
    options.onBack = [&] { ++backs; };
    host::NativeHost quitting(options);
    AdCall_Jni::BackButtonClicked();
    EXPECT_EQ(backs, 1);
  }
  {
    host::NativeHost staying(host::NativeHost::Options{});
    AdCall_Jni::BackButtonClicked();
    EXPECT_EQ(staying.calls(), std::vector<std::string>{"BackButtonClicked"});
  }
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(logs.hostLines(), std::vector<std::string>{"host: back on the title; staying"});
}

TEST_F(NativeHostTest, QuittingWhileAVideoPlaysGrantsNothingAndDoesNotWaitForIt) {
  auto start = std::chrono::steady_clock::now();
  {
    host::NativeHost::Options options;
    options.rewardDelay = 30;
    host::NativeHost nativeHost(options);
    AdCall_Jni::showChartBoostRewardVideo();
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 5.0);
  EXPECT_FALSE(Play_Scene_1::reward.load());
  EXPECT_EQ(engine::JniHelper::getJavaVM(), nullptr) << "the VM goes with the host";
  // With no host the bridge's calls find nothing and do nothing.
  AdCall_Jni::showChartBoostRewardVideo();
  EXPECT_FALSE(rewardWithin(0.1));
}

}  // namespace
