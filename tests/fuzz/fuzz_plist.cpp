// Fuzz target: the property-list reader. Accepted input is walked the way the game reads its
// lists (every value as string, number and data, nested dictionaries and arrays).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/store/dictionary.h"
#include "engine/store/value.h"

namespace {

unsigned long walk(const engine::Value& v, int depth) {
  unsigned long n = v.asString().size() + static_cast<unsigned long>(v.asInt() & 1) +
                    (v.asFloat() > 0 ? 1 : 0) + (v.asBool() ? 1 : 0);
  if (depth > 300) return n;
  switch (v.getType()) {
    case engine::Value::Type::Dictionary:
      for (const auto& kv : v.asDictionary()) n += kv.first.size() + walk(kv.second, depth + 1);
      break;
    case engine::Value::Type::Array:
      for (const auto& item : v.asArray()) n += walk(item, depth + 1);
      break;
    case engine::Value::Type::Data:
      n += v.asData().size();
      break;
    default:
      break;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  engine::ValueMap map;
  std::string error;
  if (engine::Dictionary::parsePlist(xml, map, &error)) {
    volatile unsigned long sink = 0;
    for (const auto& kv : map) sink = sink + walk(kv.second, 0);
    engine::Dictionary d = engine::Dictionary::createWithString(xml, "fuzz.plist");
    sink = sink + d.count() + d.valueForKey("ANIMAL_1").size();
  } else if (error.empty() || error.size() > 300) {
    __builtin_trap();  // a refusal always says why, in a readable length
  }
  return 0;
}
