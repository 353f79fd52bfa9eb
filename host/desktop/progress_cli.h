// The desktop app's --export and --import: the player's progress file written from and read into
// the settings file, without opening a window.
#pragma once

#include <string>

namespace desktop {

// Writes the progress kept in the settings file at storePath to file (replaced atomically).
// Returns the process exit status: 0 written, 1 failed (after a line on standard error).
int exportProgress(const std::string& storePath, const std::string& file);

// Reads file into the settings file at storePath. A damaged, foreign or newer file is refused
// with nothing changed. An import that lowers the coins or a pack's progress asks on a terminal;
// without one it is refused unless yes. Returns 0 imported, 1 refused or failed.
int importProgress(const std::string& storePath, const std::string& file, bool yes);

}  // namespace desktop
