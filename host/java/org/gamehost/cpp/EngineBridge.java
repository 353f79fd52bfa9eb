// The library's phone entry points as Java sees them. A phone host calls them from its activity
// and its rendering thread; the desktop stand-in (StandInHost) calls them without a GL surface.
package org.gamehost.cpp;

public final class EngineBridge {
  private EngineBridge() {}

  // Asset folder and the folder for the settings file.
  public static native void nativeSetPaths(String assetRoot, String dataDir);
  // After the library is loaded: runs the start hook (once).
  public static native void nativeInit();
  // The surface exists with this size in pixels: launches the game (once).
  public static native void nativeSurfaceCreated(int width, int height);
  // One frame of 1/60 s.
  public static native void nativeFrame();
  // Touches in view pixels, origin top left.
  public static native void nativeTouchDown(int id, float x, float y);
  public static native void nativeTouchMove(int id, float x, float y);
  public static native void nativeTouchUp(int id, float x, float y);
  // The device's back key (press and release).
  public static native void nativeBackKey();
  public static native void nativePause();
  public static native void nativeResume();
}
