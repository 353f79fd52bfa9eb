// Fuzz target: the settings text parser, with its round trip: whatever it accepts serialises to
// a text that parses to the same map, and serialising that map again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/store/settings_store.h"
#include "engine/store/settings_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, int> values;
  std::string error;
  if (!engine::SettingsText::parse(text, values, &error)) {
    if (error.empty() || !values.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& kv : values)
    if (!engine::SettingsStore::isValidKey(kv.first)) __builtin_trap();
  const std::string once = engine::SettingsText::serialize(values);
  std::map<std::string, int> again;
  if (!engine::SettingsText::parse(once, again) || again != values) __builtin_trap();
  if (engine::SettingsText::serialize(again) != once) __builtin_trap();
  return 0;
}
