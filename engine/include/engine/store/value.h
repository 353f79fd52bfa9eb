// Value: a property-list value (string, integer, real, boolean, data, array or dictionary).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
 public:
  enum class Type { Null, Boolean, Integer, Real, String, Data, Array, Dictionary };
  // A Null value.
  Value() = default;
  // A value of each kind holding what it is given.
  static Value boolean(bool b);
  static Value integer(int64_t i);
  static Value real(double d);
  static Value string(std::string s);
  static Value data(std::vector<uint8_t> bytes);
  static Value array(ValueVector v);
  static Value dictionary(ValueMap m);

  // The kind of value held.
  Type getType() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isString() const { return type_ == Type::String; }
  // Conversions with plist-friendly defaults: numbers from numeric strings, 0 / "" otherwise.
  // true for true, non-zero numbers and "true", "YES", "yes" or a non-zero numeric string.
  bool asBool() const;
  // The number, rounded toward zero and clamped to int (non-finite: 0).
  int asInt() const;
  double asDouble() const;
  float asFloat() const { return static_cast<float>(asDouble()); }
  // The text; numbers and booleans as they would be written.
  std::string asString() const;
  // The bytes, elements or entries; empty for a value of another kind.
  const std::vector<uint8_t>& asData() const;
  const ValueVector& asArray() const;
  const ValueMap& asDictionary() const;

 private:
  Type type_ = Type::Null;
  bool b_ = false;
  int64_t i_ = 0;
  double d_ = 0;
  std::string s_;
  std::shared_ptr<std::vector<uint8_t>> data_;
  std::shared_ptr<ValueVector> array_;
  std::shared_ptr<ValueMap> dict_;
};

}  // namespace engine
