// picname: the desktop window app. Parses the command line, lets the game create its application
// object and hands control to the desktop platform's loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/audio/muting_sound_engine.h"
#include "engine/core/file_utils.h"
#include "engine/core/geometry.h"
#include "engine/core/log.h"
#include "engine/director/application.h"
#include "engine/director/view.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/store/settings_store.h"
#include "engine/store/small_file.h"
#include "game/app/host_feedback.h"
#include "game/app/keyboard_play.h"
#include "game/app/say_words.h"
#include "host/desktop/data_lock.h"
#include "host/desktop/progress_cli.h"
#include "host/native/native_host.h"
#include "host/native/sound_toggle.h"

// Builds with AddressSanitizer check for leaks when the process ends.
#if defined(__SANITIZE_ADDRESS__)
#define PICNAME_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PICNAME_LEAK_CHECKED 1
#endif
#endif
#ifndef PICNAME_LEAK_CHECKED
#define PICNAME_LEAK_CHECKED 0
#endif

namespace {

const char* kUsage =
    "usage: picname [options]\n"
    "  --size WxH        window size in pixels (default: the size and place it had when the app\n"
    "                    last quit, else 3:4 at 85%% of the screen height)\n"
    "  --data DIR        keep progress and coins in DIR/settings.txt\n"
    "                    (default: $XDG_DATA_HOME/picname/settings.txt)\n"
    "  --assets DIR      load the game's files from DIR (default: %s)\n"
    "  --frames N        quit after N frames\n"
    "  --screenshot FILE write the last frame as a PNG before quitting\n"
    "  --verbose         print every log line (default: warnings and errors only)\n"
    "  --export FILE     write progress and coins to FILE and exit\n"
    "  --import FILE     load progress and coins from FILE and exit (asks before\n"
    "                    lowering any of them; --yes does not ask)\n"
    "  --help            show this text\n"
    "Keys: letters type on a play screen, Backspace takes the last letter back; Enter or Space\n"
    "is PLAY, NEXT, YES or OK, N is NO; 1-5 open the packs; Escape is the back key.\n"
    "M (Ctrl+M on a play screen) or the speaker in the corner turns the sound off and on.\n"
    "A solved answer is said aloud; S on the completion panel says it again, Ctrl+S turns\n"
    "saying the words off and on.\n"
    "F11 or Alt+Enter toggles fullscreen. Click or touch to play.\n";

// The repository's assets folder, compiled in by CMake; PICNAME_ASSETS overrides it and
// ./assets is the fallback (see FileUtils::defaultAssetRoot).
#ifdef PICNAME_ASSETS_DIR
const char* const kBuiltInAssets = PICNAME_ASSETS_DIR;
#else
const char* const kBuiltInAssets = nullptr;
#endif

// The sound choice lives beside the settings file, not in the game's store: "muted 1" or 0 on
// the file's first line, and "Say the words" as "words 0" or 1 on the second (lines after it are
// left to whoever reads them). A game of before the words reads the first line alone, and one
// that writes only that line leaves the words on. It follows the store's rules: read only as a
// regular file of bounded size, replaced whole, never written through a link; a place that is no
// regular file is said once and then left alone.
class SoundChoice {
 public:
  explicit SoundChoice(const std::string& settingsPath) {
    size_t slash = settingsPath.find_last_of('/');
    path_ = (slash == std::string::npos ? std::string(".") : settingsPath.substr(0, slash)) +
            "/sound.txt";
  }

  // Reads the kept choice (never chosen: sound on, the words said).
  void read() {
    engine::removeSmallFileLeftovers(path_);
    std::string text, why;
    const engine::SmallFileRead got = engine::readSmallFile(path_, 4096, text, why);
    if (got == engine::SmallFileRead::Missing) return;
    if (got == engine::SmallFileRead::NotRegular || got == engine::SmallFileRead::Failed) {
      engine::logWarning(
          "picname: %s is not a sound choice (%s); sound stays on and the choice is not kept there",
          path_.c_str(), why.c_str());
      kept_ = false;
      return;
    }
    int muted = 0;
    const bool ok =
        got == engine::SmallFileRead::Ok && std::sscanf(text.c_str(), "muted %d", &muted) == 1;
    if (!ok) {
      engine::logWarning("picname: %s is not a sound choice; sound stays on", path_.c_str());
      return;
    }
    muted_ = muted == 1;
    const size_t second = text.find('\n');
    if (second == std::string::npos || second + 1 >= text.size()) return;
    int words = 1;
    if (std::sscanf(text.c_str() + second + 1, "words %d", &words) == 1) {
      words_ = words != 0;
    } else {
      engine::logWarning("picname: %s: its second line is not a words choice; the words are said",
                         path_.c_str());
    }
  }
  bool muted() const { return muted_; }
  bool words() const { return words_; }

  void writeMuted(bool muted) {
    muted_ = muted;
    write();
  }
  void writeWords(bool on) {
    words_ = on;
    write();
  }

 private:
  void write() {
    if (!kept_) return;
    std::string why;
    const std::string text =
        std::string(muted_ ? "muted 1\n" : "muted 0\n") + (words_ ? "words 1\n" : "words 0\n");
    if (!engine::replaceSmallFile(path_, text, why))
      engine::logWarning("picname: cannot keep the sound choice in %s (%s)", path_.c_str(),
                         why.c_str());
  }

  std::string path_;
  bool kept_ = true;
  bool muted_ = false;
  bool words_ = true;
};

// "Say the words" off and on: Ctrl+S on every screen (S alone is a letter on a play screen, and
// on its completion panel says the word again). True when the key was the switch's.
bool sayWordsKey(engine::KeyCode key, bool ctrl, SoundChoice& choice) {
  if (key != engine::KeyCode::KEY_S || !ctrl) return false;
  const bool on = !game::isSayTheWords();
  game::setSayTheWords(on);
  engine::log("host: say the words %s", on ? "on" : "off");
  choice.writeWords(on);
  return true;
}

// What the command line asks for.
struct CommandLine {
  engine::DesktopOptions options;
  std::string exportFile, importFile;
  bool yes = false;
};

// Reads the command line into `cl`. Returns -1 to go on, else the status to exit with (0 after
// --help, 2 for a bad option).
int parseCommandLine(int argc, char** argv, CommandLine& cl) {
  engine::DesktopOptions& options = cl.options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "picname: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::printf(kUsage, options.assetsDir.c_str());
      return 0;
    } else if (arg == "--size") {
      const char* v = value("--size");
      if (!engine::parsePixelSize(v, options.width, options.height)) {
        std::fprintf(stderr, "picname: --size wants WxH, e.g. 768x1024 (got \"%s\")\n", v);
        return 2;
      }
    } else if (arg == "--data") {
      options.dataDir = value("--data");
    } else if (arg == "--assets") {
      options.assetsDir = value("--assets");
    } else if (arg == "--frames") {
      const char* v = value("--frames");
      char* end = nullptr;
      long n = std::strtol(v, &end, 10);
      if (end == v || *end != '\0' || n <= 0) {
        std::fprintf(stderr, "picname: --frames wants a positive number (got \"%s\")\n", v);
        return 2;
      }
      options.frames = n;
    } else if (arg == "--screenshot") {
      options.screenshot = value("--screenshot");
    } else if (arg == "--verbose") {
      engine::setStderrThreshold(engine::LogPriority::Verbose);
    } else if (arg == "--export") {
      cl.exportFile = value("--export");
    } else if (arg == "--import") {
      cl.importFile = value("--import");
    } else if (arg == "--yes") {
      cl.yes = true;
    } else {
      std::fprintf(stderr, "picname: unknown option %s (try --help)\n", arg.c_str());
      return 2;
    }
  }
  return -1;
}

// The window with the host around the game: the back key, the letterbox, the sound switch.
int runWindow(engine::DesktopOptions options) {
  // The host activity of the window: the title's back key leaves the app, as on a phone.
  host::NativeHost::Options hostOptions;
  hostOptions.onBack = [] {
    engine::log("host: back on the title; quitting");
    engine::DesktopPlatform::requestQuit();
  };
  host::NativeHost nativeHost(hostOptions);
  // The whole 768 x 1024 frame at the largest size the window allows; a window narrower than 3:4
  // is filled by the tall layout instead, with a row at the top for the speaker.
  engine::View::setLetterbox(true, host::kBarColor);
  engine::View::setTallLayout(true, host::kTallHostRow);
  game::setKeyboardPlay(true);
  game::setHostFeedback(true);

  // The sound switch: its choice in a small file beside the settings, read now.
  SoundChoice choice(engine::DesktopPlatform::settingsPath(options));
  choice.read();
  engine::MutingSoundEngine mute(nullptr, choice.muted());
  // The words are said, unless the player has turned them off.
  game::setVoiceHost(true);
  game::setSayTheWords(choice.words());
  if (!choice.words()) engine::log("host: say the words off");
  host::SoundToggle sound(&mute, [&choice](bool muted) { choice.writeMuted(muted); });
  sound.install();
  options.soundFront = &mute;
  options.icon = "Window_Icon.png";
  options.keepGeometry = true;
  // An untouched screen costs next to nothing: frames that would show the same are not drawn.
  options.skipUnchangedFrames = true;
  options.onTouchDown = [&sound](const engine::Vec2& p) { return sound.touchDown(p); };
  options.hostControlAt = [&sound](const engine::Vec2& p) { return sound.isOver(p); };
  options.onKeyDown = [&sound, &choice](engine::KeyCode key, bool ctrl) {
    return sound.keyDown(key, ctrl) || sayWordsKey(key, ctrl, choice);
  };

#if PICNAME_LEAK_CHECKED
  // Leak checking wants everything closed and freed first.
  options.endsProcess = false;
#else
  options.endsProcess = true;
#endif
  engine::DesktopPlatform platform(options);
  const int status = platform.run();
  if (!options.endsProcess) return status;
  // What is left (the window, the GL context, the heap) goes with the process at once.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  // From here on SIGTERM, SIGINT and SIGHUP end the game as closing its window does.
  engine::DesktopPlatform::endOnQuitSignals();
  CommandLine cl;
  // The game's debug lines are for developers; a player's terminal shows only failures.
  engine::setStderrThreshold(engine::LogPriority::Warn);
  cl.options.assetsDir = engine::FileUtils::defaultAssetRoot(kBuiltInAssets);
  const int parsed = parseCommandLine(argc, argv, cl);
  if (parsed >= 0) return parsed;
  // The application object says where its settings file lives.
  engine_start_hook();
  if (!cl.exportFile.empty() || !cl.importFile.empty()) {
    if (!cl.exportFile.empty() && !cl.importFile.empty()) {
      std::fprintf(stderr, "picname: --export and --import do not go together\n");
      return 2;
    }
    const std::string store = engine::DesktopPlatform::settingsPath(cl.options);
    // The packs' level counts come from the assets the game would play with.
    engine::FileUtils::getInstance()->setAssetRoot(cl.options.assetsDir);
    if (!cl.exportFile.empty()) return desktop::exportProgress(store, cl.exportFile);
    // A running game would write its own values back over the import.
    desktop::DataLock lock;
    std::string why;
    const desktop::DataLock::Result locked = lock.take(store, why);
    if (locked == desktop::DataLock::Result::InUse) {
      std::fprintf(stderr,
                   "picname: cannot import while %s is in use by another picname; quit the game "
                   "first; nothing changed\n",
                   desktop::DataLock::folderOf(store).c_str());
      return 1;
    }
    if (locked == desktop::DataLock::Result::Unavailable)
      engine::logWarning("picname: %s; a game running on it would not be noticed", why.c_str());
    return desktop::importProgress(store, cl.importFile, cl.yes);
  }
  if (!engine::FileUtils::isDirectory(cl.options.assetsDir)) {
    std::fprintf(stderr, "picname: asset folder %s not found (use --assets DIR)\n",
                 cl.options.assetsDir.c_str());
  }
  // One game per data folder, checked before anything in it is written; held to the end.
  const std::string store = engine::DesktopPlatform::settingsPath(cl.options);
  desktop::DataLock lock;
  std::string why;
  const desktop::DataLock::Result locked = lock.take(store, why);
  if (locked == desktop::DataLock::Result::InUse) {
    std::fprintf(stderr, "picname: %s is in use by another picname; quit that one first\n",
                 desktop::DataLock::folderOf(store).c_str());
    return 1;
  }
  if (locked == desktop::DataLock::Result::Unavailable)
    engine::logWarning("picname: %s; a second game on it would not be noticed", why.c_str());
  return runWindow(cl.options);
}
