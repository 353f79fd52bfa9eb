// The desktop app's --export and --import. The file format and its checks are the shared
// progress file's; this side reads and writes files and asks on the terminal.
#include "host/desktop/progress_cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "engine/store/settings_store.h"
#include "engine/store/settings_text.h"
#include "host/progress/progress_file.h"

namespace desktop {

namespace {

// Reads at most limit + 1 bytes, so an oversized file is recognised without reading it all.
// missing is set when there is no such file.
bool readFile(const std::string& path, std::string& out, size_t limit, std::string& error,
              bool* missing = nullptr) {
  // The text is cleared first, so a failed open leaves it empty, while a read that fails midway
  // leaves the bytes got so far. Use it only when the result is true.
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // This must come before any other call that could change errno. Later failures leave missing
    // as the caller set it, so it has to start as false.
    if (missing) *missing = errno == ENOENT;
    error = std::strerror(errno);
    return false;
  }
  struct stat st;
  // The check is made on the open descriptor, not the path, so the file examined is the one read.
  // A directory opens read-only without an error and is turned away here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "not a regular file";
    return false;
  }
  char buf[4096];
  // At exactly limit bytes one more read is made, to learn whether the file goes on. With a limit
  // of 1 << 20 and full reads of 4096, that is the 257th. An oversized file still returns true;
  // only a length above limit shows it.
  while (out.size() <= limit) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// Temporary file, fsync, rename: a crash leaves the old file or the new one.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  // The temporary lies in the target's own folder because rename replaces a file atomically only
  // within one filesystem. The process id keeps two running exports apart: "out.txt" in process 42
  // goes through "out.txt.tmp.42".
  const std::string tmp = path + ".tmp." + std::to_string(static_cast<long>(getpid()));
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  // One write may take only part of the text, so done moves on by what was accepted and the rest
  // is offered again.
  while (ok && done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // an incomplete file.
  if (ok && fsync(fd) != 0) ok = false;
  // The close and unlink below can overwrite errno, so the cause is kept here. Its value matters
  // only when ok is already false; later failures store their own.
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    // The rename did not happen on this path, so the target is as it was and only the temporary
    // has to go.
    unlink(tmp.c_str());
    error = std::strerror(saved);
  }
  return ok;
}

// The question goes to standard error, leaving standard output to the result line. Only y, Y and
// yes agree; an empty line, "YES" or the end of input declines.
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
  // The settings file is only read: a damaged one is left where it is for the game to set aside.
  bool missing = false;
  if (!readFile(storePath, text, 1 << 20, error, &missing)) {
    // Replaces the system's error text, since a missing settings file just means nothing was ever
    // saved there.
    if (missing) error = "no progress yet (the game has not been started with it)";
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
  progress::Progress p;
  if (!progress::fromStore(values, p, error)) {
    std::fprintf(stderr, "picname: cannot export from %s: %s\n", storePath.c_str(), error.c_str());
    return 1;
  }
  if (!writeFileAtomically(file, progress::write(p), error)) {
    std::fprintf(stderr, "picname: cannot write %s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  std::printf("picname: progress written to %s (%s)\n", file.c_str(),
              progress::describe(p).c_str());
  return 0;
}

int importProgress(const std::string& storePath, const std::string& file, bool yes) {
  std::string text;
  std::string error;
  // The incoming file is read and checked in full before the store is opened, so a refused file
  // cannot touch the settings.
  if (!readFile(file, text, progress::kMaxFileBytes, error)) {
    std::fprintf(stderr, "picname: cannot read %s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  progress::Progress incoming;
  if (!progress::read(text, incoming, error)) {
    std::fprintf(stderr, "picname: %s refused: %s; nothing changed\n", file.c_str(), error.c_str());
    return 1;
  }
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  // From here on each way out closes the store first.
  store->open(std::make_unique<engine::FileStoreBackend>(storePath));
  progress::Progress current;
  std::string none;
  // If the values kept here do not make up a progress, there is nothing to compare and the import
  // goes on without asking.
  if (progress::fromStore(store->values(), current, none)) {
    std::vector<std::string> lower = progress::lowered(current, incoming);
    if (!lower.empty() && !yes) {
      // Piped input is not taken as an answer: without a terminal the import is refused and the
      // lowered items are listed, joined by commas. With yes set, neither this nor the question is
      // reached.
      if (!isatty(STDIN_FILENO)) {
        std::string list;
        for (const std::string& what : lower) list += (list.empty() ? "" : ", ") + what;
        std::fprintf(stderr,
                     "picname: %s refused: it would lower %s; confirm on a terminal or add "
                     "--yes; nothing changed\n",
                     file.c_str(), list.c_str());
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
