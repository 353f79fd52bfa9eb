// SettingsText: the settings store's text form, shared by every place that writes or reads it (the
// settings file, the browser's local storage item, the scripted host's state dump, exported
// progress). A header line, one "KEY VALUE" line per key in key order, and a closing line
// "end <count> <crc32>" whose checksum covers everything before it, so a torn or edited text is
// recognised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace engine {

class SettingsText {
 public:
  // The first line of every settings text.
  static constexpr const char* kHeader = "picname-settings 1";
  // The text of a map (keys are expected to pass SettingsStore::isValidKey).
  static std::string serialize(const std::map<std::string, int>& values);
  // Reads a text back; false for a damaged one (out is then empty and error, when given, says
  // what is wrong in a few words for a log line).
  static bool parse(const std::string& text, std::map<std::string, int>& out,
                    std::string* error = nullptr);
  // CRC-32 (IEEE) as used by the closing line.
  static uint32_t crc32(const char* data, size_t size);
};

}  // namespace engine
