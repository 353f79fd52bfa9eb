// Desktop stand-in for the phone app's host activity: the static methods the library calls
// (each call recorded for tests and the console), the library's native reward callback, and a
// reward raised from a thread of its own as an advertising service would.
package org.gamehost.cpp;

import java.util.ArrayList;
import java.util.List;

public final class AppActivity {
  private static final List<String> CALLS = new ArrayList<>();

  // What "isInterstitialAvailable" answers.
  public static volatile boolean interstitialAvailable = false;

  private AppActivity() {}

  // Names of the static methods the library has called, in order.
  public static synchronized List<String> calls() {
    return new ArrayList<>(CALLS);
  }

  public static synchronized void clearCalls() {
    CALLS.clear();
  }

  private static synchronized void record(String method) {
    CALLS.add(method);
  }

  public static void showInterstitial() {
    record("showInterstitial");
  }

  public static void showChartBoostRewardVideo() {
    record("showChartBoostRewardVideo");
  }

  public static void BackButtonClicked() {
    record("BackButtonClicked");
  }

  public static boolean isInterstitialAvailable() {
    record("isInterstitialAvailable");
    return interstitialAvailable;
  }

  public static void bannerEnabled() {
    record("bannerEnabled");
  }

  public static void showChartboostInterstitial() {
    record("showChartboostInterstitial");
  }

  public static void showAppLovinInterstitial() {
    record("showAppLovinInterstitial");
  }

  // Implemented by the library: the player has earned a reward.
  public static native void coinReward();

  // Grants one reward from a new thread (not the rendering thread) and returns that thread.
  public static Thread rewardFromOwnThread() {
    Thread t = new Thread(AppActivity::coinReward, "reward-callback");
    t.start();
    return t;
  }
}
