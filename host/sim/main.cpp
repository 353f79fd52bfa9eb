// picname-sim: the scripted headless host. Parses the command line, then feeds the session one
// command a line from --script or standard input; a bad line ends the run with status 2.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/core/geometry.h"
#include "host/sim/session.h"

namespace {

// --help prints this and then Session::commandSummary(), so the last line leads into the command
// list. The options are written out by hand here and must be kept in step with parseCommandLine.
const char* kUsage =
    "usage: picname-sim [--assets DIR] [--data DIR] [--screen WxH] [--host none|jvm] [--seed N]\n"
    "                   [--script FILE] [--letterbox] [--tall] [--keyboard] [--feedback]\n"
    "                   [--voice]\n"
    "       picname-sim --commands   (the command table, as in host/sim/README.md)\n"
    "  --letterbox: the whole 768x1024 frame, scaled to fit the screen and centred, as the\n"
    "               desktop window and the page show it (bars around it; taps on them do nothing)\n"
    "  --tall:      as --letterbox, but a portrait screen narrower than 3:4 is filled by the\n"
    "               tall layout the window and the page use, not barred\n"
    "  --keyboard:  keyboard play, as the desktop window and the page have it (letters,\n"
    "               backspace, enter, space, n and 1-5 stand for taps)\n"
    "  --feedback:  what the desktop window and the page add: a wrong answer's shake, the coin\n"
    "               counter's pulse while coins are on their way, and the screens' announcements\n"
    "               (announce events)\n"
    "  --voice:     the words said, as the desktop window and the page say them (when the answer\n"
    "               turns green; again on a tap on the solved level's picture or, with\n"
    "               --keyboard, key s), with the hosts' switches: commands sound and words\n"
    "Commands come one a line from FILE or standard input ('#' starts a comment):\n";

// The repository's assets folder, compiled in by CMake; PICNAME_ASSETS overrides it and
// ./assets is the fallback (see FileUtils::defaultAssetRoot).
#ifdef PICNAME_ASSETS_DIR
const char* const kBuiltInAssets = PICNAME_ASSETS_DIR;
#else
const char* const kBuiltInAssets = nullptr;
#endif

// On failure out is left alone, so options.screen keeps its value. "1080x1920" becomes Size(1080,
// 1920).
bool parseScreen(const std::string& text, engine::Size* out) {
  int w = 0, h = 0;
  if (!engine::parsePixelSize(text, w, h)) return false;
  *out = engine::Size(static_cast<float>(w), static_cast<float>(h));
  return true;
}

// The words of a script line, without its comment.
std::vector<std::string> wordsOf(const std::string& line) {
  // Without a '#' find gives npos and the whole line is kept. The cut also falls inside a word:
  // "store a#b 1" leaves "store a".
  std::string text = line.substr(0, line.find('#'));
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Returns the status as well as printing, so a caller can report the problem and return in one
// statement.
int usageError(const std::string& message) {
  std::fprintf(stderr, "picname-sim: %s (try --help)\n", message.c_str());
  return 2;
}

// Reads the command line into `options` and `script`. Returns -1 to go on, else the status to
// exit with (0 after --help or --commands, 2 for a bad option).
int parseCommandLine(int argc, char** argv, sim::Options& options, std::string& script) {
  // Arguments are handled left to right and a repeated option overrides the earlier one. --help
  // and --commands return at once, so nothing after them is looked at.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(sim::Session::commandSummary().c_str(), stdout);
      return 0;
    }
    if (arg == "--commands") {
      std::fputs(sim::Session::commandTable().c_str(), stdout);
      return 0;
    }
    if (arg == "--letterbox") {
      options.letterbox = true;
      continue;
    }
    if (arg == "--tall") {
      options.tall = true;
      continue;
    }
    if (arg == "--keyboard") {
      options.keyboard = true;
      continue;
    }
    if (arg == "--feedback") {
      options.feedback = true;
      continue;
    }
    if (arg == "--voice") {
      options.voice = true;
      continue;
    }
    // All options from here on take a value. An unknown one is therefore reported as needing a
    // value when it comes last, and as unknown when a word follows it.
    if (i + 1 >= argc) return usageError(arg + " needs a value");
    // Taken whatever it looks like: "--data --tall" sets the data folder to "--tall".
    std::string value = argv[++i];
    if (arg == "--assets") {
      options.assetsDir = value;
    } else if (arg == "--data") {
      options.dataDir = value;
    } else if (arg == "--screen") {
      if (!parseScreen(value, &options.screen)) {
        return usageError("--screen wants WxH in pixels, e.g. 1080x1920 (got \"" + value + "\")");
      }
    } else if (arg == "--host") {
      if (value != "none" && value != "jvm") {
        return usageError("--host wants none or jvm (got \"" + value + "\")");
      }
      options.jvm = value == "jvm";
    } else if (arg == "--seed") {
      char* end = nullptr;
      // strtoull sets errno when the number overflows but does not reset it on success, so an old
      // error would be taken for this one.
      errno = 0;
      unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
      // strtoull would accept "-1" and wrap it to the largest value, so a leading minus is refused
      // first. "12x" fails because end stops at the x, and 18446744073709551616 fails through
      // errno where the type has 64 bits.
      if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0) {
        return usageError("--seed wants a whole number >= 0 (got \"" + value + "\")");
      }
      // A separate flag, so that seed 0 counts as a chosen seed.
      options.seeded = true;
      options.seed = seed;
    } else if (arg == "--script") {
      script = value;
    } else {
      return usageError("unknown option " + arg);
    }
  }
  return -1;
}

// Feeds the session the script's lines; a bad one ends the run with status 2.
int runScript(sim::Session& session, std::istream& in, const std::string& source) {
  std::string error;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines are counted as well, so the number in an error message matches the
    // line in the script.
    ++lineNumber;
    std::vector<std::string> words = wordsOf(line);
    // Session::run reads words[0], so it must not get an empty list.
    if (words.empty()) continue;
    sim::Session::Result result = session.run(words, &error);
    // quit ends the run like the end of the input does, with status 0.
    if (result == sim::Session::Result::Quit) break;
    if (result == sim::Session::Result::Error) {
      std::fprintf(stderr, "picname-sim: %s:%d: %s\n", source.c_str(), lineNumber, error.c_str());
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  sim::Options options;
  // Set before parsing, so --assets replaces the default.
  options.assetsDir = engine::FileUtils::defaultAssetRoot(kBuiltInAssets);
  std::string script;
  const int parsed = parseCommandLine(argc, argv, options, script);
  if (parsed >= 0) return parsed;
  if (!engine::FileUtils::isDirectory(options.assetsDir)) {
    std::fprintf(stderr, "picname-sim: asset folder %s not found (use --assets DIR)\n",
                 options.assetsDir.c_str());
    return 2;
  }

  // Declared outside the if because in may refer to it until the script has been run.
  std::ifstream file;
  // The script is opened before the session starts, so a wrong name is reported before any game or
  // JVM is made.
  if (!script.empty()) {
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "picname-sim: cannot read the script %s\n", script.c_str());
      return 2;
    }
  }
  std::istream& in = script.empty() ? std::cin : file;
  const std::string source = script.empty() ? "stdin" : script;

  sim::Session session(options);
  std::string error;
  if (!session.start(&error)) {
    std::fprintf(stderr, "picname-sim: %s\n", error.c_str());
    return 2;
  }
  return runScript(session, in, source);
}
