// Dictionary: loads XML property lists through the parser beside it (plist_parser). Anything it
// cannot use gives an empty dictionary and one log line saying where.
#include "engine/store/dictionary.h"

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/store/plist_parser.h"

namespace engine {

// On failure out is left empty, and error, which may be null, receives the line and the reason.
bool Dictionary::parsePlist(const std::string& xml, ValueMap& out, std::string* error) {
  return parsePlistXml(xml, out, error);
}

Dictionary Dictionary::createWithString(const std::string& xml, const std::string& nameForLog) {
  Dictionary dict;
  std::string error;
  // No early return is needed: a failed parse has already emptied the map.
  if (!parsePlist(xml, dict.map_, &error))
    logWarning("plist: %s is malformed (%s); using an empty dictionary", nameForLog.c_str(),
               error.c_str());
  return dict;
}

Dictionary Dictionary::createWithContentsOfFile(const std::string& filename) {
  std::string text;
  FileUtils* files = FileUtils::getInstance();
  if (!files->getString(filename, text)) {
    logWarning("plist: cannot read %s (%s); using an empty dictionary", filename.c_str(),
               files->fullPathForFilename(filename).c_str());
    // Returning here keeps it to one log line; parsing the empty text would log a second.
    return Dictionary();
  }
  return createWithString(text, filename);
}

// A missing key and a value of another type, such as an integer, both give "", so callers can't
// tell these from an empty string.
std::string Dictionary::valueForKey(const std::string& key) const {
  auto it = map_.find(key);
  return it != map_.end() && it->second.isString() ? it->second.asString() : std::string();
}

// The pointer leads into this dictionary's own map and must not outlive it.
const Value* Dictionary::objectForKey(const std::string& key) const {
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

}  // namespace engine
