// Session: the sim's commands on top of the headless platform, and the state dump.
#include "host/sim/session.h"

#include <jni.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/core/announce.h"
#include "engine/core/file_utils.h"
#include "engine/core/random.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/input/key_code.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/store/settings_store.h"
#include "game/app/host_feedback.h"
#include "game/app/keyboard_play.h"
#include "game/app/say_words.h"
#include "host/harness/game_process.h"
#include "host/harness/temp_dir.h"
#include "host/native/native_host.h"
#include "host/sim/kill_switch.h"
#include "host/state/screen_report.h"
#include "host/state/state_json.h"

#if PICNAME_SIM_JVM
#include "host/sim/jvm_host.h"
#endif
#if PICNAME_SIM_OFFSCREEN
#include "engine/platform/offscreen/offscreen_gl.h"
#endif

// The library's exported reward callback (game/bridge); the host calls it on a thread of its own.
extern "C" void Java_org_gamehost_cpp_AppActivity_coinReward(JNIEnv* env, jobject caller);

namespace sim {

namespace {

// Takes a base-10 whole number only if the whole text is used and it lies in min..max. "12x", ""
// and a number too large for long are refused, and out is then left unchanged.
bool parseLong(const std::string& text, long min, long max, long* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < min || v > max) return false;
  *out = v;
  return true;
}

// Accepts what strtod accepts, so "1e3" is 1000. "inf" and "nan" are refused, as is "1e999", which
// overflows to infinity; callers can therefore compare and convert the value without meeting
// either.
bool parseNumber(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// The one whole-number argument of a command ("frames N"), 0 to max.
bool countArgument(const std::vector<std::string>& words, long max, long* n) {
  // Checks the word count as well, so "frames" and "frames 1 2" both fail and the caller has one
  // message for every case.
  return words.size() == 2 && parseLong(words[1], 0, max, n);
}

Session::Result fail(std::string* error, const std::string& message) {
  *error = message;
  return Session::Result::Error;
}

// "tap X Y" and its kind: two numbers, device pixels.
bool parsePoint(const std::vector<std::string>& words, engine::Vec2* p, std::string* error) {
  // words[0] goes into the message, so tap, down, move and up share this check and each names
  // itself.
  double x = 0, y = 0;
  if (words.size() != 3 || !parseNumber(words[1], &x) || !parseNumber(words[2], &y)) {
    *error = words[0] + " wants X Y in device pixels, e.g. '" + words[0] + " 384 512'";
    return false;
  }
  *p = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
  return true;
}

}  // namespace

Session::Session(Options options) : options_(std::move(options)) {}

// The process goes first, while the recorder, the event hook and the JVM that it can still reach
// are alive. The hook is removed before jvm_ because it calls drainHost, which uses jvm_.
Session::~Session() {
  // The engine keeps this pointer outside the session, so it must not be left pointing at
  // recorder_.
  if (options_.feedback) engine::setAnnounceSink(nullptr);
  process_.reset();
  offscreen_.reset();
  recorder_.setBeforeEvent(nullptr);
  jvm_.reset();
}

// Prepares the data folder, the engine switches, the game process and, if asked for, the JVM, but
// does not launch the game. That is left to launch(), so that a script can fill the store first.
bool Session::start(std::string* error) {
  if (options_.dataDir.empty()) {
    tempData_ = std::make_unique<harness::TempDir>("picname-sim");
    if (!tempData_->ok()) {
      *error = "cannot make a temporary data folder in /tmp";
      return false;
    }
    options_.dataDir = tempData_->path();
  } else {
    std::error_code ec;
    // The error code is not looked at: what counts is whether a folder is there afterwards, and
    // one that existed before is fine. The overload with ec does not throw for file-system errors.
    std::filesystem::create_directories(options_.dataDir, ec);
    if (!std::filesystem::is_directory(options_.dataDir)) {
      *error = "cannot create the data folder " + options_.dataDir;
      return false;
    }
  }
  storePath_ = options_.dataDir + "/settings.txt";

  if (options_.letterbox || options_.tall) engine::View::setLetterbox(true, host::kBarColor);
  if (options_.tall) engine::View::setTallLayout(true, host::kTallHostRow);
  game::setKeyboardPlay(options_.keyboard);
  game::setHostFeedback(options_.feedback);
  if (options_.feedback) engine::setAnnounceSink(&recorder_);
  game::setVoiceHost(options_.voice);
  game::setSayTheWords(true);
  // Without --seed random_ stays null, and that null is what the setup passes on.
  if (options_.seeded) random_ = std::make_unique<engine::SeededRandomSource>(options_.seed);
  harness::GameSetup setup;
  setup.assetsDir = options_.assetsDir;
  setup.storePath = storePath_;
  setup.log = &recorder_;
  setup.sound = recorder_.soundEngine();
  // With --voice the mute stands between the game and the recorder, so a muted sound does not
  // become an event. Without it the game plays straight into the recorder, which is why the sound
  // command is refused then.
  if (options_.voice) {
    mute_.setOutput(recorder_.soundEngine());
    setup.sound = &mute_;
  }
  setup.random = random_.get();
  // Each backend made here points at the same killAfterWrites_, so the count belongs to the
  // session and not to one opening of the store.
  setup.wrapStore = [this](std::unique_ptr<engine::StoreBackend> file) {
    return std::make_unique<KillSwitchBackend>(std::move(file), &killAfterWrites_);
  };
  process_ = std::make_unique<harness::GameProcess>(setup);
  engine::SettingsStore::getInstance()->setObserver(
      [this](engine::SettingsStore::Op op, const std::string& key, int value) {
        recorder_.add(storeEvent(op, key, value));
      });

  if (options_.jvm) {
#if PICNAME_SIM_JVM
    std::string jar = PICNAME_HOST_JAR;
    // Looked for first, so a missing jar is reported by name and not as a class that the JVM could
    // not find.
    if (jar.empty() || !std::filesystem::exists(jar)) {
      *error = "--host jvm: the Java stand-in host (" + (jar.empty() ? "picname_host.jar" : jar) +
               ") was not built";
      return false;
    }
    jvm_ = std::make_unique<JvmHost>();
    std::string why;
    if (!jvm_->start(jar, &why)) {
      *error = "--host jvm: " + why;
      return false;
    }
    recorder_.setBeforeEvent([this] { drainHost(); });
#else
    *error = "--host jvm: this picname-sim was built without a JDK";
    return false;
#endif
  }
  return true;
}

// The command table: each command's words, usage and handler side by side, read by run(), --help
// and --commands alike. Long because it is the whole list; each handler is a few lines.
const std::vector<Session::Command>& Session::commands() {
  // Built on first use and shared by all sessions, so the handlers capture nothing and get their
  // session as s. The order here is the order in the help and the table. An empty usage string
  // makes run() refuse arguments, so those handlers do not check them.
  static const std::vector<Command> kCommands = {
      {{"store"},
       "KEY VALUE",
       false,
       [](Session& s, const Words& words, std::string* error) {
         long value = 0;
         if (words.size() != 3) return fail(error, "store wants KEY VALUE");
         if (!engine::SettingsStore::isValidKey(words[1])) {
           return fail(error, "store: bad key '" + words[1] + "' (letters, digits, _ . -)");
         }
         // The bounds make the cast to int below exact: 2147483647 passes and 2147483648 is
         // refused.
         if (!parseLong(words[2], INT32_MIN, INT32_MAX, &value)) {
           return fail(error, "store: VALUE must be a 32-bit integer (got '" + words[2] + "')");
         }
         engine::SettingsStore* store = engine::SettingsStore::getInstance();
         store->setIntegerForKey(words[1], static_cast<int>(value));
         // Flushed at once, so a later restart, which reads the file again, finds the value.
         if (!store->flush())
           return fail(error, "store: the settings file " + s.storePath_ + " could not be written");
         return Result::Ok;
       },
       "sets an integer in the settings store and flushes it (also before `launch`, to prepare a "
       "store)"},
      {{"launch"},
       "",
       false,
       [](Session& s, const Words&, std::string* error) {
         if (s.launched_) return fail(error, "launch: the game is already running (use restart)");
         return s.launch(error);
       },
       "the start hook, then the application's launch; runs the first frame"},
      {{"frames"},
       "N",
       true,
       [](Session& s, const Words& words, std::string* error) {
         long n = 0;
         if (!countArgument(words, 100000000, &n)) {
           return fail(error, "frames wants a whole number of frames >= 0");
         }
         s.step(static_cast<int>(n));
         return Result::Ok;
       },
       "steps N frames of 1/60 s"},
      {{"wait"},
       "SECONDS",
       true,
       [](Session& s, const Words& words, std::string* error) {
         double seconds = 0;
         // At 60 frames a second the limit of 1e6 seconds is 60,000,000 frames, which still fits
         // an int.
         if (words.size() != 2 || !parseNumber(words[1], &seconds) || seconds < 0 ||
             seconds > 1e6) {
           return fail(error, "wait wants a number of seconds >= 0");
         }
         s.step(engine::HeadlessPlatform::framesFor(seconds));
         return Result::Ok;
       },
       "steps the frames whose end reaches that time (`wait 1` = 60 frames)"},
      {{"tap", "down", "move", "up"},
       "X Y",
       true,
       [](Session& s, const Words& words, std::string* error) {
         engine::Vec2 p;
         if (!parsePoint(words, &p, error)) return Result::Error;
         const std::string& cmd = words[0];
         // One handler serves four names; words[0] tells which was given. A touch takes effect
         // with the next frame, so a script needs frames or wait after it.
         if (cmd == "tap") s.platform_->tap(p);
         if (cmd == "down") s.platform_->touchDown(p);
         if (cmd == "move") s.platform_->touchMove(p);
         if (cmd == "up") s.platform_->touchUp(p);
         return Result::Ok;
       },
       "touches in device pixels, origin top left; delivered with the next frame (`tap` = down "
       "and up at one point)"},
      {{"tap-node"},
       "NAME",
       true,
       [](Session& s, const Words& words, std::string* error) {
         if (words.size() != 2) return fail(error, "tap-node wants the NAME of a node in the dump");
         return s.tapNode(words[1], error);
       },
       "taps the centre of the bounding box of a node the running screen names (as in the dump's "
       "`nodes`, e.g. `Play_Btn`, `Pack_Play_Btn[0]`, `Letter_Tile[3]`); an error if there is no "
       "such node or its centre is off the device's screen"},
      {{"key"},
       "back|a..z|backspace|enter|space|0..9",
       true,
       [](Session& s, const Words& words, std::string* error) {
         const char* want = "key wants back, a letter a-z, backspace, enter, space or a digit 0-9";
         if (words.size() != 2) return fail(error, want);
         const std::string& k = words[1];
         engine::KeyCode code = engine::KeyCode::KEY_NONE;
         if (k == "back") {
           code = engine::KeyCode::KEY_BACK;
         } else if (k == "backspace") {
           code = engine::KeyCode::KEY_BACKSPACE;
         } else if (k == "enter") {
           code = engine::KeyCode::KEY_ENTER;
         } else if (k == "space") {
           code = engine::KeyCode::KEY_SPACE;
         } else if (k.size() == 1 && k[0] >= 'a' && k[0] <= 'z') {
           // keyCodeForLetter is given the capital: for "c", 'c' - 'a' + 'A' is 'C'.
           code = engine::keyCodeForLetter(static_cast<char>(k[0] - 'a' + 'A'));
         } else if (k.size() == 1) {
           // Any other single character comes here; longer unknown words skip it and keep
           // KEY_NONE, which is refused below.
           code = engine::keyCodeForDigit(k[0]);
         }
         if (code == engine::KeyCode::KEY_NONE)
           return fail(error, std::string(want) + " (got '" + k + "')");
         s.platform_->key(code);
         return Result::Ok;
       },
       "press and release of the back key (`key back`), a letter key (`key a` … `key z`), "
       "Backspace, Enter, Space or a digit key; the game plays the keys other than back only "
       "with `--keyboard`"},
      {{"resize"},
       "WxH",
       true,
       [](Session& s, const Words& words, std::string* error) {
         int w = 0, h = 0;
         if (words.size() != 2 || !engine::parsePixelSize(words[1], w, h)) {
           return fail(error, "resize wants WxH in pixels, e.g. 1920x1080");
         }
         s.resize(engine::Size(static_cast<float>(w), static_cast<float>(h)));
         return Result::Ok;
       },
       "gives the device a new size in pixels, as a turned phone or a resized window does; the "
       "game fits it from the next frame (with `--tall`, laid out again, keeping its state). "
       "`restart` keeps the new size"},
      {{"background", "foreground"},
       "",
       true,
       [](Session& s, const Words& words, std::string*) {
         if (words[0] == "background")
           s.platform_->enterBackground();
         else
           s.platform_->enterForeground();
         return Result::Ok;
       },
       "the application's background and foreground handling. In the background the frame loop "
       "is stopped: `frames` and `wait` run no frame and time stands still"},
      {{"reward"},
       "[N]",
       false,
       [](Session& s, const Words& words, std::string* error) {
         long n = 1;
         // "reward" alone keeps n at 1, and "reward 0" is allowed and makes no call.
         if (words.size() > 2 || (words.size() == 2 && !parseLong(words[1], 0, 1000000, &n))) {
           return fail(error, "reward wants an optional count >= 0");
         }
         return s.reward(static_cast<int>(n), error);
       },
       "the host calls the reward callback N times (default 1) from a thread other than the "
       "render thread (with `--host jvm`: the stand-in's own Java thread, which calls the native "
       "`coinReward`); returns when those calls have returned. Each call raises the game's "
       "reward flag, and a play screen's next frame credits 100 coins once and lowers it: N "
       "calls before one frame count once, and calls made away from a play screen wait for the "
       "next one"},
      {{"restart"},
       "",
       true,
       [](Session& s, const Words&, std::string* error) { return s.restart(error); },
       "ends the game's process state as if the app were killed (every scene, callback and "
       "listener, the application object, the globals, the reward flag) and launches afresh on "
       "the same store, read again from its file. Frame and time count from 0 again. The JVM, if "
       "any, cannot be created twice in one process: the stand-in stays and its call record is "
       "emptied"},
      {{"dump"},
       "",
       false,
       [](Session& s, const Words&, std::string*) {
         // Flushed so that a program reading the sim through a pipe gets the line before it sends
         // its next command.
         std::cout << dumpLine(s.dump()) << '\n' << std::flush;
         return Result::Ok;
       },
       "prints the state as one line of JSON (below)"},
      {{"screenshot"},
       "FILE",
       true,
       [](Session& s, const Words& words, std::string* error) {
         if (words.size() != 2) return fail(error, "screenshot wants a FILE name");
         return s.screenshot(words[1], error);
       },
       "draws the current frame through offscreen GL (EGL on Mesa) and writes it as a PNG of the "
       "device's size. Where that is not built or has no EGL display, one line on standard error "
       "says so and the script goes on (exit status unaffected); a FILE that cannot be written is "
       "an error"},
      {{"kill-after-writes"},
       "N",
       false,
       [](Session& s, const Words& words, std::string* error) {
         long n = 0;
         if (!countArgument(words, 1000000, &n)) {
           return fail(error, "kill-after-writes wants a number of writes >= 0 (0 disarms)");
         }
         // Replaces any count still running. KillSwitchBackend only counts down while the value is
         // above 0, so 0 disarms.
         s.killAfterWrites_ = n;
         return Result::Ok;
       },
       "arms a kill: right after the Nth successful write of the settings file from now on (a "
       "flush that changed the file; `store` counts too, and the count goes on across "
       "`restart`), the sim kills itself with SIGKILL, so nothing after that write runs and "
       "nothing more is printed. Allowed before `launch`; `0` disarms. For tests that stop the "
       "game between two writes and relaunch on the same `--data` folder"},
      {{"sound", "words"},
       "on|off",
       false,
       [](Session& s, const Words& words, std::string* error) {
         if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
           return fail(error, words[0] + " wants on or off");
         if (!s.options_.voice) return fail(error, words[0] + ": the hosts' switches need --voice");
         const bool on = words[1] == "on";
         if (words[0] == "sound")
           s.mute_.setMuted(!on);
         else
           game::setSayTheWords(on);
         return Result::Ok;
       },
       "with `--voice`: the hosts' sound switch (`sound off` mutes, as the speaker in the frame's "
       "corner does: nothing reaches the recorder, so no `sound` event) and their \"Say the "
       "words\" switch (`words off`: no word is said)"},
      {{"quit"},
       "",
       false,
       [](Session&, const Words&, std::string*) { return Result::Quit; },
       "ends the run (so does the end of the input)"},
  };
  return kCommands;
}

// words must not be empty. The checks run from general to particular: known name, launch state,
// stray arguments, then the handler, so a handler marked needsLaunch can use platform_ without
// testing it.
Session::Result Session::run(const Words& words, std::string* error) {
  const std::string& cmd = words[0];
  for (const Command& c : commands()) {
    for (const char* name : c.names) {
      if (cmd != name) continue;
      if (c.needsLaunch && !launched_) return fail(error, cmd + " before launch");
      if (*c.arguments == '\0' && words.size() != 1)
        return fail(error, cmd + " takes no arguments");
      return c.handler(*this, words, error);
    }
  }
  return fail(error, "unknown command '" + cmd + "'");
}

namespace {

// "name ARGS" of one command, or just its name.
std::string form(const char* name, const char* arguments) {
  return *arguments ? std::string(name) + " " + arguments : std::string(name);
}

}  // namespace

// Lists each name with its arguments, separated by commas and wrapped at 96 columns. line starts
// with one space and each item brings another, which gives an indent of two.
std::string Session::commandSummary() {
  std::string out, line = " ";
  for (const Command& c : commands()) {
    for (const char* name : c.names) {
      std::string item = " " + form(name, c.arguments) + ",";
      if (line.size() + item.size() > 96) {
        out += line + "\n";
        line = " ";
      }
      line += item;
    }
  }
  line.pop_back();  // the last comma
  return out + line + "\n";
}

// Builds one Markdown table row per command, with all its names in the first cell. A usage such as
// "on|off" has its bars escaped, and the search goes on at + 2 to step over the backslash and bar
// just written.
std::string Session::commandTable() {
  std::string out = "| command | what it does |\n|---|---|\n";
  for (const Command& c : commands()) {
    std::string forms;
    for (const char* name : c.names) {
      if (!forms.empty()) forms += ", ";
      std::string text = form(name, c.arguments);
      // A bar would end the table cell.
      for (size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2))
        text.replace(at, 1, "\\|");
      forms += "`" + text + "`";
    }
    out += "| " + forms + " | " + c.help + " |\n";
  }
  return out;
}

// Also the second half of restart, so whatever a fresh process needs is set here each time. The
// scene observer comes before the start so that the first scene is recorded too.
Session::Result Session::launch(std::string* error) {
  engine::Director::getInstance()->setSceneObserver(
      [this](engine::Scene* scene, float fade) { recorder_.add(sceneEvent(scene, fade)); });
  process_->start(options_.screen);
  // Borrowed from process_, so it must be fetched again after each start.
  platform_ = process_->platform();
  // The launch runs the first frame.
  recorder_.setFrame(1);
  bool ok = platform_->launch();
  frame_ = 1;
  // Called while the recorder still stands at frame 1, so host calls made during the launch are
  // recorded under that frame.
  drainHost();
  launched_ = true;
  if (!ok) return fail(error, "launch: the game did not launch (see the log events)");
  return Result::Ok;
}

Session::Result Session::restart(std::string* error) {
  // Calls of the old run are recorded first; otherwise clearCalls below would drop them.
  drainHost();
  recorder_.restart();
  // As if the process were killed: every scene, callback and listener, the application object,
  // the globals and the reward flag go; the store is read again from its file.
  process_->restart();
  platform_ = nullptr;
  if (options_.seeded) {
    // A new process with the same seed draws the same letters again.
    random_ = std::make_unique<engine::SeededRandomSource>(options_.seed);
    // The assignment above destroyed the old source, so the engine must be pointed at the new one
    // before it draws a number.
    engine::setRandomSource(random_.get());
  }
#if PICNAME_SIM_JVM
  // The JVM cannot be created twice in one process: the stand-in stays, its record is emptied.
  if (jvm_) jvm_->clearCalls();
#endif
  frame_ = 0;
  recorder_.setFrame(0);
  launched_ = false;
  return launch(error);
}

void Session::step(int frames) {
  engine::Director* director = engine::Director::getInstance();
  for (int i = 0; i < frames; ++i) {
    // While in the background the frame loop is stopped: no frame runs and time stands still.
    if (!director->isAnimating()) return;
    // frame_ counts finished frames, so the one about to run is frame_ + 1: after 60 frames its
    // events carry 61.
    recorder_.setFrame(frame_ + 1);
    platform_->stepFrames(1);
    ++frame_;
    // Drained after every frame, and so before the number changes, which ties each host call to
    // the frame that made it.
    drainHost();
  }
}

void Session::drainHost() {
#if PICNAME_SIM_JVM
  if (jvm_) {
    jvm_->drainCalls(
        [this](const std::string& method, const std::string& sig) { recorder_.host(method, sig); });
  }
#endif
}

Session::Result Session::reward(int times, std::string* error) {
  drainHost();
#if PICNAME_SIM_JVM
  if (jvm_) {
    // The stand-in's own thread calls the native callback, as an advertising service would.
    for (int i = 0; i < times; ++i) {
      std::string why;
      if (!jvm_->rewardFromHostThread(&why)) return fail(error, "reward: " + why);
    }
    return Result::Ok;
  }
#endif
  (void)error;
  // The callback runs on a thread of its own, as it would from a host, and gets null for both
  // arguments since there is no JVM here. join() makes sure all calls are over before the next
  // command.
  std::thread host([times] {
    for (int i = 0; i < times; ++i) Java_org_gamehost_cpp_AppActivity_coinReward(nullptr, nullptr);
  });
  host.join();
  return Result::Ok;
}

Session::Result Session::tapNode(const std::string& name, std::string* error) {
  engine::Node* screen = runningScreen();
  if (screen == nullptr) return fail(error, "tap-node: no screen is running");
  ScreenReport report(screen);
  const engine::Node* node = report.find(name);
  if (node == nullptr) {
    return fail(error,
                "tap-node: " + std::string(screen->getClassName()) + " has no node '" + name + "'");
  }
  // The box is in the screen node's own coordinates, so its centre is converted to world
  // coordinates before the view's scale applies.
  engine::Rect box = boxInScreen(node, screen);
  engine::Vec2 world = screen->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
  engine::View* view = engine::Director::getInstance()->getView();
  const engine::Size frame = view != nullptr ? view->getFrameSize() : options_.screen;
  float sx = view != nullptr ? view->getScaleX() : 1.0f;
  float sy = view != nullptr ? view->getScaleY() : 1.0f;
  // The design area's place in the frame (all of it unless letterboxed).
  engine::Rect area =
      view != nullptr ? view->getViewportRect() : engine::Rect(0, 0, frame.width, frame.height);
  // World y grows upwards and device y downwards, hence the subtraction. With 768x1024 letterboxed
  // on 1080x1920 the scale is 1.40625 and the area spans y 240 to 1680; the point (384, 512) gives
  // x 540 and y 1680 - 720 = 960, the screen's middle.
  engine::Vec2 pixel(area.getMinX() + world.x * sx, area.getMaxY() - world.y * sy);
  // Written as a negated test so that a NaN coordinate is refused too. The far edges are outside:
  // on a width of 1080, x = 1080 is off screen.
  if (!(pixel.x >= 0 && pixel.x < frame.width && pixel.y >= 0 && pixel.y < frame.height)) {
    char where[96];
    std::snprintf(where, sizeof where, "(%.1f, %.1f)", pixel.x, pixel.y);
    return fail(
        error, "tap-node: '" + name + "' is off screen, its centre at " + where + " device pixels");
  }
  platform_->tap(pixel);
  return Result::Ok;
}

// Three places hold the size: the options for the next launch and for screenshots, the default for
// a view made later, and the view that exists now.
void Session::resize(const engine::Size& screen) {
  options_.screen = screen;
  engine::View::setDefaultFrameSize(screen);
  engine::View* view = engine::Director::getInstance()->getView();
  if (view != nullptr) view->setFrameSize(screen);
#if PICNAME_SIM_OFFSCREEN
  // Screenshots are of the device's size: the next one makes its framebuffer anew.
  offscreen_.reset();
  offscreenFailed_ = false;
#endif
}

Session::Result Session::screenshot(const std::string& file, std::string* error) {
#if PICNAME_SIM_OFFSCREEN
  // Made at the first screenshot and kept. A failure is remembered, so later screenshots do not
  // try again until resize clears the flag.
  if (!offscreen_ && !offscreenFailed_) {
    offscreen_ = std::make_unique<engine::OffscreenGL>();
    if (!offscreen_->create(static_cast<int>(options_.screen.width),
                            static_cast<int>(options_.screen.height))) {
      offscreen_.reset();
      offscreenFailed_ = true;
    }
  }
  if (offscreen_) {
    engine::Director* director = engine::Director::getInstance();
    offscreen_->makeCurrent();
    // The renderer is lent for this one draw. Afterwards the director has none again, so it keeps
    // no pointer to a renderer that resize or the destructor will destroy.
    director->setRenderer(offscreen_->renderer());
    director->drawScene();
    director->setRenderer(nullptr);
    // The result is kept until the textures have been released, so that happens on failure as
    // well.
    bool ok = offscreen_->writePng(file);
    // The textures may die before the next screenshot; their GL copies go now.
    offscreen_->renderer()->releaseTextures();
    if (!ok) return fail(error, "screenshot: cannot write " + file);
    return Result::Ok;
  }
#endif
  (void)file;
  (void)error;
  // Not a script error: this build or machine has no offscreen rendering. Said once per request.
  std::cerr << "picname-sim: screenshot " << file << ": offscreen rendering is not available\n";
  return Result::Ok;
}

// Reads the file and not the store in memory, so a value that was set but not flushed does not
// show up in the dump.
Json Session::readStoreFile() const {
  std::ifstream in(storePath_, std::ios::binary);
  if (!in) return Json::object();  // never flushed: no keys
  std::stringstream text;
  text << in.rdbuf();
  return storeFromText(text.str());
}

Json Session::dump() {
  // Fetches calls made since the last frame so that they are in the events taken below.
  drainHost();
  engine::Director* director = engine::Director::getInstance();
  // Before launch there is no screen and no platform, so the dump is given a null screen and time
  // 0, with the store's file still read.
  engine::Node* screen = launched_ ? runningScreen() : nullptr;
  Json j = dumpStart(frame_, platform_ ? platform_->time() : 0.0, screen,
                     launched_ && director->isTransitionRunning(), readStoreFile());
  j["events"] = recorder_.take();
  addScreenReport(j, screen);
  return j;
}

}  // namespace sim
