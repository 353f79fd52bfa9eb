// AdCall_Jni: the library's calls into the host activity's static Java methods (full-screen
// advertisement, rewarded video, back key, and four the screens do not use). Each call looks the
// method up afresh and does nothing when the host lacks it. Rendering thread only.
#pragma once

class AdCall_Jni {
 public:
  AdCall_Jni() = delete;

  // "showInterstitial" ()V.
  static void showFullScreenAd();
  // "showChartBoostRewardVideo" ()V; the host answers with the coin reward callback.
  static void showChartBoostRewardVideo();
  // "BackButtonClicked" ()V: the host decides what the back key does on the title screen.
  static void BackButtonClicked();
  // "isInterstitialAvailable" ()Z. Logs the host's answer; returns false in every case.
  static bool isFull_PageAdAvailable();
  // "bannerEnabled" ()V.
  static void showSmallBanner();
  // "showChartboostInterstitial" ()V.
  static void showChartboostSmallInterstitial();
  // "showAppLovinInterstitial" ()V.
  static void showAppLovinInterstitial();
};
