// Native test hooks of the test variant of the library: what the JVM test reads from and asks of
// the native side besides the phone entry points.
package org.gamehost.cpp;

final class TestHooks {
  private TestHooks() {}

  // Installs a recording log sink and sound engine; call before EngineBridge.nativeInit.
  static native void installRecorders();
  // Log lines as "tag|line" (the engine's own log has the empty tag).
  static native String[] logLines();
  static native String[] soundCalls();
  static native void clearRecords();
  // Class name of the running screen, "" without one.
  static native String runningScreen();
  static native boolean transitionRunning();
  static native boolean isAnimating();
  static native long totalFrames();
  static native boolean rewardFlag();
  static native void setRewardFlag(boolean raised);
  static native int globalValue(String name);
  static native int storeValue(String key);
  // {x, y} in view pixels of a node the running screen names, or null.
  static native float[] nodeCentreInView(String name);
  // Calls the AdCall_Jni method of that name; false for an unknown name.
  static native boolean callBridge(String method);
}
