// Dictionary: an XML property list whose root is a dictionary. A missing or malformed file gives
// an empty dictionary and one log line naming the file.
#pragma once

#include <string>

#include "engine/store/value.h"

namespace engine {

class Dictionary {
 public:
  // The root dictionary of an asset's XML property list; empty (after one log line naming it)
  // when it cannot be read or parsed.
  static Dictionary createWithContentsOfFile(const std::string& filename);
  // The same from text; nameForLog names it in the log line.
  static Dictionary createWithString(const std::string& xml, const std::string& nameForLog);
  // Parses the root dictionary of an XML plist; false (and out empty) when malformed.
  static bool parsePlist(const std::string& xml, ValueMap& out, std::string* error = nullptr);

  // Number of keys.
  size_t count() const { return map_.size(); }
  // The string stored under key; "" when absent or not a string.
  std::string valueForKey(const std::string& key) const;
  // The value under key (owned by the dictionary); nullptr when absent.
  const Value* objectForKey(const std::string& key) const;
  // Every key and value.
  const ValueMap& map() const { return map_; }

 private:
  ValueMap map_;
};

}  // namespace engine
