// A host activity without any of the static methods the library looks up: with it on the class
// path every bridge call must be a quiet no-op. It keeps the record and the reward callback of
// the full stand-in so the same test program runs against either.
package org.gamehost.cpp;

import java.util.ArrayList;
import java.util.List;

public final class AppActivity {
  private static final List<String> CALLS = new ArrayList<>();

  private AppActivity() {}

  public static synchronized List<String> calls() {
    return new ArrayList<>(CALLS);
  }

  public static synchronized void clearCalls() {
    CALLS.clear();
  }

  public static native void coinReward();

  public static Thread rewardFromOwnThread() {
    Thread t = new Thread(AppActivity::coinReward, "reward-callback");
    t.start();
    return t;
  }
}
