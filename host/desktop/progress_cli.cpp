// The desktop app's --export and --import. The file format and its checks are the shared
// progress file's; this side reads and writes files and asks on the terminal.
#include "host/desktop/progress_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "engine/store/settings_store.h"
#include "engine/store/settings_text.h"
#include "engine/store/small_file.h"
#include "host/progress/progress_file.h"

namespace desktop {

namespace {

// The same file, links followed (a hard link or a link to it included).
bool sameFile(const std::string& a, const std::string& b) {
  // Device and inode together identify a file. A path that stat cannot reach gives false, so an
  // export to a file that does not exist yet goes ahead.
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// True only for exactly "y", "Y" or "yes"; an empty line, "YES" or the end of input means no.
bool confirmOnTerminal(const std::vector<std::string>& lowered) {
  std::fprintf(stderr, "picname: this file has less than the progress kept here:\n");
  for (const std::string& what : lowered) std::fprintf(stderr, "  %s\n", what.c_str());
  std::fprintf(stderr, "Import it anyway? [y/N] ");
  std::fflush(stderr);
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

}  // namespace

int exportProgress(const std::string& storePath, const std::string& file) {
  std::string text;
  std::string error;
  // Checked before anything is read: replaceSmallFile below would otherwise put progress text
  // where the game keeps its settings.
  if (sameFile(file, storePath)) {
    std::fprintf(stderr, "picname: cannot write %s: it is the game's own settings file\n",
                 file.c_str());
    return 1;
  }
  // The settings file is only read: a damaged one is left where it is for the game to set aside.
  const engine::SmallFileRead got =
      engine::readSmallFile(storePath, engine::FileStoreBackend::kMaxFileBytes, text, error);
  if (got != engine::SmallFileRead::Ok) {
    if (got == engine::SmallFileRead::Missing)
      error = "no progress yet (the game has not been started with it)";
    std::fprintf(stderr, "picname: cannot export from %s: %s\n", storePath.c_str(), error.c_str());
    return 1;
  }
  std::map<std::string, int> values;
  std::string why;
  if (!engine::SettingsText::parse(text, values, &why)) {
    std::fprintf(stderr, "picname: cannot export: %s is damaged (%s)\n", storePath.c_str(),
                 why.c_str());
    return 1;
  }
  progress::Progress stored;
  if (!progress::fromStore(values, stored, error)) {
    std::fprintf(stderr, "picname: cannot export from %s: %s\n", storePath.c_str(), error.c_str());
    return 1;
  }
  // What the game's next launch would play, so that the file's import accepts it.
  int counts[5];
  // The counts come from the asset root, which main sets before calling this.
  progress::installedLevelCounts(counts);
  std::vector<std::string> notes;
  // Repairs go into the exported copy p only; the settings file keeps its values, and notes
  // collects what was changed for the message below.
  const progress::Progress p = progress::repaired(stored, counts, notes);
  if (!engine::replaceSmallFile(file, progress::write(p), error)) {
    std::fprintf(stderr, "picname: cannot write %s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  std::string repairs;
  // Two notes "a" and "b" become "a, b"; with none, repairs stays empty and the message ends after
  // the description.
  for (const std::string& note : notes) repairs += (repairs.empty() ? "" : ", ") + note;
  std::printf(
      "picname: progress written to %s (%s)%s%s\n", file.c_str(), progress::describe(p).c_str(),
      repairs.empty() ? "" : "; written as the game's launch repairs them: ", repairs.c_str());
  return 0;
}

// Works in two stages: the file is read, parsed and checked against the level counts first, and
// only then is the settings store opened, compared and written. main tries for the DataLock
// beforehand and keeps it until this returns.
int importProgress(const std::string& storePath, const std::string& file, bool yes) {
  std::string text;
  std::string error;
  const engine::SmallFileRead got =
      engine::readSmallFile(file, progress::kMaxFileBytes, text, error);
  if (got == engine::SmallFileRead::TooLarge) {
    std::fprintf(stderr,
                 "picname: %s refused: not a picname progress file (%s, too large); "
                 "nothing changed\n",
                 file.c_str(), error.c_str());
    return 1;
  }
  if (got != engine::SmallFileRead::Ok) {
    std::fprintf(stderr, "picname: cannot read %s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  progress::Progress incoming;
  int counts[5];
  progress::installedLevelCounts(counts);
  // checkLevels runs only on a file that parsed, and the message takes its reason from error
  // whichever of the two refused.
  if (!progress::read(text, incoming, error) || !progress::checkLevels(incoming, counts, error)) {
    std::fprintf(stderr, "picname: %s refused: %s; nothing changed\n", file.c_str(), error.c_str());
    return 1;
  }
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  store->open(std::make_unique<engine::FileStoreBackend>(storePath));
  progress::Progress current;
  std::string none;
  // When the store's values do not form a progress there is nothing to compare with, so the import
  // goes on without asking and the reason in none is dropped.
  if (progress::fromStore(store->values(), current, none)) {
    std::vector<std::string> lower = progress::lowered(current, incoming);
    if (!lower.empty() && !yes) {
      // Input from a pipe or a file is not taken as an answer; the refusal lists what would drop,
      // so the player can decide on --yes.
      if (!isatty(STDIN_FILENO)) {
        std::string list;
        for (const std::string& what : lower) list += (list.empty() ? "" : ", ") + what;
        std::fprintf(stderr,
                     "picname: %s refused: it would lower %s; confirm on a terminal or add "
                     "--yes; nothing changed\n",
                     file.c_str(), list.c_str());
        // The store is a shared instance, so each return after open closes it first.
        store->close();
        return 1;
      }
      if (!confirmOnTerminal(lower)) {
        std::fprintf(stderr, "picname: import cancelled; nothing changed\n");
        store->close();
        return 1;
      }
    }
  }
  // The result is held until the store is closed, so a failed write is reported with the store
  // closed as well.
  bool ok = progress::apply(*store, incoming);
  store->close();
  if (!ok) {
    std::fprintf(stderr, "picname: could not write %s; the import did not happen\n",
                 storePath.c_str());
    return 1;
  }
  std::printf("picname: progress imported into %s (%s)\n", storePath.c_str(),
              progress::describe(incoming).c_str());
  return 0;
}

}  // namespace desktop
