// The library inside a real JVM, next to the stand-in host activity: bridge calls arrive with
// their exact names and signatures, the reward callback is found by JNI's naming rule and works
// from a thread of its own, a host lacking the methods makes the calls quiet no-ops, and a short
// journey runs through the phone entry points.
//   java -Djava.library.path=<lib dir> -cp <jars> org.gamehost.cpp.JniBridgeTest full|lacking <lib>
// Exits 1 when any check fails.
package org.gamehost.cpp;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;
import javax.imageio.ImageIO;

public final class JniBridgeTest {
  private static int failures = 0;

  private JniBridgeTest() {}

  private static void check(boolean ok, String what) {
    if (ok) {
      System.out.println("ok   " + what);
    } else {
      ++failures;
      System.out.println("FAIL " + what);
    }
  }

  private static void checkEquals(Object expected, Object actual, String what) {
    boolean ok = expected == null ? actual == null : expected.equals(actual);
    check(ok, what + (ok ? "" : " (expected " + expected + ", got " + actual + ")"));
  }

  private static List<String> logs() {
    return Arrays.asList(TestHooks.logLines());
  }

  private static List<String> sound() {
    return Arrays.asList(TestHooks.soundCalls());
  }

  // ---- fixtures ---------------------------------------------------------------------------

  private static void writeImage(Path dir, String name, int w, int h) throws IOException {
    BufferedImage image = new BufferedImage(w, h, BufferedImage.TYPE_INT_ARGB);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) image.setRGB(x, y, 0xffc8c8c8);
    }
    ImageIO.write(image, "png", dir.resolve(name).toFile());
  }

  private static void writeList(Path dir, String category, String prefix, int levels)
      throws IOException {
    StringBuilder xml = new StringBuilder(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n");
    for (int i = 1; i <= levels; ++i) {
      xml.append("  <key>").append(prefix).append('_').append(i).append("</key><string>CAT")
          .append("</string>\n");
    }
    xml.append("</dict>\n</plist>\n");
    Files.write(dir.resolve(category + ".plist"), xml.toString().getBytes(StandardCharsets.UTF_8));
  }

  // The title screen's images with known sizes, and five category lists of 2 to 6 levels.
  private static void writeAssets(Path dir) throws IOException {
    Files.createDirectories(dir);
    writeImage(dir, "mainscreen_bg.png", 768, 1024);
    writeImage(dir, "mainscreen_title.png", 620, 220);
    writeImage(dir, "mainscreen_title2.png", 520, 200);
    writeImage(dir, "Play_BTN.png", 280, 120);
    String[][] lists = {{"Animal", "ANIMAL"}, {"Fruit", "FRUIT"}, {"Vegetable", "VEGETABLE"},
        {"Vehicle", "VEHICLE"}, {"Bird", "BIRD"}};
    for (int n = 0; n < lists.length; ++n) writeList(dir, lists[n][0], lists[n][1], n + 2);
  }

  private static void deleteTree(Path root) throws IOException {
    try (Stream<Path> walk = Files.walk(root)) {
      walk.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
    }
  }

  // ---- full host --------------------------------------------------------------------------

  // Launch, three seconds of frames, the play button, the back key twice, pause and resume.
  private static void journey(StandInHost host) {
    check(logs().contains("main|engine_start_hook"), "start hook logged its name under \"main\"");
    checkEquals("", TestHooks.runningScreen(), "no screen before the surface exists");

    host.surfaceCreated(768, 1024);
    checkEquals("HelloWorld", TestHooks.runningScreen(), "launch shows the title screen");
    check(sound().contains("music BG.mp3 loop"), "launch starts the looping background music");
    checkEquals(1000, TestHooks.storeValue("COIN_STORE_KEY"), "first launch stores 1000 coins");
    checkEquals(4, TestHooks.globalValue("MAX_3"), "level count read from Vegetable.plist");

    host.run(3.0);
    float[] play = TestHooks.nodeCentreInView("Play_Btn");
    check(play != null, "title screen names its play button");
    if (play == null) return;
    check(Math.abs(play[0] - 384) < 0.5f && Math.abs(play[1] - 674) < 0.5f,
        "play button has risen to design (384, 350): view " + play[0] + "," + play[1]);

    host.tap(play[0], play[1]);
    host.frames(1);
    check(sound().contains("effect Click_1.mp3"), "tap on the play button clicks");
    check(TestHooks.transitionRunning(), "tap on the play button starts the fade");
    host.run(0.6);
    checkEquals("Level_Screen", TestHooks.runningScreen(), "the fade ends on the category screen");

    host.backKey();
    host.run(0.6);
    checkEquals("HelloWorld", TestHooks.runningScreen(), "back key on the category screen goes home");
    checkEquals(List.of(), AppActivity.calls(), "category screen's back key does not call the host");

    host.backKey();
    host.frames(1);
    checkEquals(List.of("BackButtonClicked"), AppActivity.calls(),
        "back key on the title screen calls BackButtonClicked once");
    checkEquals("HelloWorld", TestHooks.runningScreen(), "the title screen stays after the back key");

    TestHooks.clearRecords();
    host.pause();
    long before = TestHooks.totalFrames();
    host.frames(30);
    check(!TestHooks.isAnimating(), "pause stops the frame loop");
    checkEquals(before, TestHooks.totalFrames(), "no frame runs while paused");
    checkEquals(List.of("pause_music", "pause_effects"), sound(), "pause pauses music, then effects");

    TestHooks.clearRecords();
    host.resume();
    host.frames(30);
    check(TestHooks.isAnimating(), "resume restarts the frame loop");
    checkEquals(before + 30, TestHooks.totalFrames(), "frames run again after resume");
    checkEquals(List.of("resume_music", "resume_effects"), sound(),
        "resume resumes music, then effects");

    // The phone re-creates the surface after a resume: the running game goes on, no new launch.
    TestHooks.clearRecords();
    host.surfaceCreated(768, 1024);
    host.frames(1);
    checkEquals(List.of(), sound(), "a re-created surface does not launch again");
    checkEquals("HelloWorld", TestHooks.runningScreen(), "the title screen survives the new surface");
  }

  // Each bridge method reaches the host method of its name; the signatures are exact because the
  // lookup asks for them and the stand-in declares exactly those.
  private static void bridgeCalls() {
    String[][] table = {
        {"showFullScreenAd", "showInterstitial"},
        {"showChartBoostRewardVideo", "showChartBoostRewardVideo"},
        {"BackButtonClicked", "BackButtonClicked"},
        {"isFull_PageAdAvailable", "isInterstitialAvailable"},
        {"showSmallBanner", "bannerEnabled"},
        {"showChartboostSmallInterstitial", "showChartboostInterstitial"},
        {"showAppLovinInterstitial", "showAppLovinInterstitial"},
    };
    AppActivity.clearCalls();
    TestHooks.clearRecords();
    AppActivity.interstitialAvailable = false;
    List<String> expected = new ArrayList<>();
    for (String[] row : table) {
      check(TestHooks.callBridge(row[0]) == !row[0].equals("isFull_PageAdAvailable"),
          "AdCall_Jni::" + row[0] + " runs");
      expected.add(row[1]);
    }
    checkEquals(expected, AppActivity.calls(), "each bridge method calls its host method once");
    checkEquals(List.of("|show admob interstitial",
                    "| Befor ..... AdCall-jni Method Called on .....",
                    "|AdCall-jni Method Called on .....", "| show applovin interstitial "),
        logs(), "bridge debug lines, blanks included");

    TestHooks.clearRecords();
    AppActivity.interstitialAvailable = true;
    check(!TestHooks.callBridge("isFull_PageAdAvailable"),
        "availability query returns false even when the host answers true");
    check(logs().contains("| Full Page is Loaded "), "a true answer is logged");
    AppActivity.interstitialAvailable = false;
  }

  // The reward comes on a Java thread of its own while the rendering thread keeps stepping frames.
  private static void rewardFromOwnThread(StandInHost host, boolean launched)
      throws InterruptedException {
    TestHooks.setRewardFlag(false);
    TestHooks.clearRecords();
    Thread t = AppActivity.rewardFromOwnThread();
    if (launched) host.run(0.5);
    t.join();
    check(TestHooks.rewardFlag(), "coinReward from its own thread raises the reward flag");
    checkEquals(2, logs().size(), "coinReward logs two lines: " + logs());
    if (launched) {
      host.run(0.5);
      check(TestHooks.rewardFlag(), "the flag stays raised while no play screen runs");
      checkEquals("HelloWorld", TestHooks.runningScreen(), "the reward touches no screen");
    }
  }

  // ---- host lacking the methods -------------------------------------------------------------

  private static void lackingHost(StandInHost host) {
    String[] methods = {"showFullScreenAd", "showChartBoostRewardVideo", "BackButtonClicked",
        "isFull_PageAdAvailable", "showSmallBanner", "showChartboostSmallInterstitial",
        "showAppLovinInterstitial"};
    TestHooks.clearRecords();
    for (String m : methods) {
      try {
        TestHooks.callBridge(m);
        check(true, "AdCall_Jni::" + m + " returns without a Java exception");
      } catch (Throwable e) {
        check(false, "AdCall_Jni::" + m + " left an exception: " + e);
      }
    }
    checkEquals(List.of("|show admob interstitial",
                    "| Befor ..... AdCall-jni Method Called on .....",
                    "|Static Method Not Available in Java Class.. Plz Define ",
                    "| show applovin interstitial "),
        logs(), "only the first debug lines and the availability query's report are logged");

    host.surfaceCreated(768, 1024);
    host.run(0.5);
    TestHooks.clearRecords();
    host.backKey();
    host.frames(1);
    checkEquals("HelloWorld", TestHooks.runningScreen(), "back key without a host method: screen stays");
    checkEquals(List.of(), logs(), "back key without a host method logs nothing");
    checkEquals(List.of(), AppActivity.calls(), "nothing reached the host");
  }

  public static void main(String[] args) throws Exception {
    if (args.length != 2 || !(args[0].equals("full") || args[0].equals("lacking"))) {
      System.err.println("usage: JniBridgeTest full|lacking <library name>");
      System.exit(2);
    }
    Path root = Files.createTempDirectory("picname-jni-");
    try {
      Path assets = root.resolve("assets");
      Path data = root.resolve("data");
      writeAssets(assets);
      Files.createDirectories(data);

      System.loadLibrary(args[1]);
      TestHooks.installRecorders();
      StandInHost host = new StandInHost(args[1], assets.toString(), data.toString());
      if (args[0].equals("full")) {
        journey(host);
        bridgeCalls();
        rewardFromOwnThread(host, true);
      } else {
        lackingHost(host);
        rewardFromOwnThread(host, false);
      }
    } finally {
      deleteTree(root);
    }
    if (failures > 0) {
      System.out.println(failures + " check(s) failed");
      System.exit(1);
    }
    System.out.println("all checks passed");
  }
}
