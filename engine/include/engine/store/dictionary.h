// Dictionary: an XML property list whose root is a dictionary. A missing or malformed file gives
// an empty dictionary and one log line naming the file.
#pragma once

#include <string>

#include "engine/store/value.h"

namespace engine {

class Dictionary {
 public:
  static Dictionary createWithContentsOfFile(const std::string& filename);
  static Dictionary createWithString(const std::string& xml, const std::string& nameForLog);
  // Parses the root dictionary of an XML plist; false (and out empty) when malformed.
  static bool parsePlist(const std::string& xml, ValueMap& out, std::string* error = nullptr);

  size_t count() const { return map_.size(); }
  // The string stored under key; "" when absent or not a string.
  std::string valueForKey(const std::string& key) const;
  const Value* objectForKey(const std::string& key) const;
  const ValueMap& map() const { return map_; }

 private:
  ValueMap map_;
};

}  // namespace engine
