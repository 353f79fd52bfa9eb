// Drives the library the way the phone app does, through the EngineBridge entry points, on the
// calling Java thread and without a real GL surface. Run it for a short headless session:
//   java -Djava.library.path=<dir> -cp picname_host.jar org.gamehost.cpp.StandInHost
//        <asset dir> <data dir> [seconds]
package org.gamehost.cpp;

public final class StandInHost {
  public static final int FRAMES_PER_SECOND = 60;

  private int frames = 0;

  // Loads the library (JNI_OnLoad runs), tells it where assets and settings live, runs the hook.
  public StandInHost(String library, String assetRoot, String dataDir) {
    System.loadLibrary(library);
    EngineBridge.nativeSetPaths(assetRoot, dataDir);
    EngineBridge.nativeInit();
  }

  public void surfaceCreated(int width, int height) {
    EngineBridge.nativeSurfaceCreated(width, height);
  }

  public void frames(int n) {
    for (int i = 0; i < n; ++i) {
      EngineBridge.nativeFrame();
      ++frames;
    }
  }

  // Frames for at least this many seconds.
  public void run(double seconds) {
    frames((int) Math.ceil(seconds * FRAMES_PER_SECOND - 1e-9));
  }

  public int framesRun() {
    return frames;
  }

  // Down and up at one point in view pixels, delivered with the next frame.
  public void tap(float x, float y) {
    EngineBridge.nativeTouchDown(0, x, y);
    EngineBridge.nativeTouchUp(0, x, y);
  }

  public void backKey() {
    EngineBridge.nativeBackKey();
  }

  public void pause() {
    EngineBridge.nativePause();
  }

  public void resume() {
    EngineBridge.nativeResume();
  }

  public static void main(String[] args) {
    if (args.length < 2) {
      System.err.println("usage: StandInHost <asset dir> <data dir> [seconds]");
      System.exit(2);
    }
    double seconds = args.length > 2 ? Double.parseDouble(args[2]) : 3.0;
    if (!new java.io.File(args[1]).isDirectory() && !new java.io.File(args[1]).mkdirs()) {
      System.err.println("cannot create the data folder " + args[1]);
      System.exit(2);
    }
    StandInHost host = new StandInHost("picname", args[0], args[1]);
    host.surfaceCreated(768, 1024);
    host.run(seconds);
    System.out.println("ran " + host.framesRun() + " frames; host calls: " + AppActivity.calls());
  }
}
