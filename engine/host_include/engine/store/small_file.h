// Small files the game keeps beside its settings or writes for the player (the window's place,
// the sound choice, a progress file): read only as a regular file of bounded size, without ever
// blocking on what stands at the path, and replaced whole through a temporary file and a rename
// in the same folder, so a link there is never written through and a crash leaves the old file
// or the new one.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

enum class SmallFileRead {
  Ok,          // out holds the file
  Missing,     // nothing at the path (or a folder on the way is missing)
  NotRegular,  // a folder, FIFO, device or socket (links followed)
  TooLarge,    // more than maxBytes
  Failed,      // open or read failed; errno says why
};

// Reads path (links followed) when it is a regular file of at most maxBytes; the open never
// waits (a FIFO is refused, not read). why: a short phrase for a log line when not Ok.
SmallFileRead readSmallFile(const std::string& path, size_t maxBytes, std::string& out,
                            std::string& why);

// Replaces path with text: a new temporary file beside it (never opened through a link), synced,
// renamed over path, the folder synced. A link at path is replaced itself, its target left as
// it is. Refused (nothing written) when what path names, links followed, exists and is not a
// regular file. False with a short phrase in why.
[[nodiscard]] bool replaceSmallFile(const std::string& path, const std::string& text,
                                    std::string& why);

// Removes the "<name>.tmp.<digits>" files that killed replacements of path left beside it.
void removeSmallFileLeftovers(const std::string& path);

}  // namespace engine
