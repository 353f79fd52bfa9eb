// Value: construction of property-list values and their lenient conversions.
#include "engine/store/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

// The factories set type_ together with its matching field; the accessors pick the field to read
// by type_, so the two must stay in step.
Value Value::boolean(bool b) {
  Value v;
  v.type_ = Type::Boolean;
  v.b_ = b;
  return v;
}

Value Value::integer(int64_t i) {
  Value v;
  v.type_ = Type::Integer;
  v.i_ = i;
  return v;
}

Value Value::real(double d) {
  Value v;
  v.type_ = Type::Real;
  v.d_ = d;
  return v;
}

Value Value::string(std::string s) {
  Value v;
  v.type_ = Type::String;
  v.s_ = std::move(s);
  return v;
}

Value Value::data(std::vector<uint8_t> bytes) {
  Value v;
  v.type_ = Type::Data;
  v.data_ = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  return v;
}

Value Value::array(ValueVector a) {
  Value v;
  v.type_ = Type::Array;
  v.array_ = std::make_shared<ValueVector>(std::move(a));
  return v;
}

Value Value::dictionary(ValueMap m) {
  Value v;
  v.type_ = Type::Dictionary;
  v.dict_ = std::make_shared<ValueMap>(std::move(m));
  return v;
}

// Only these exact spellings count as words; other strings are true when they convert to a nonzero
// number. "2" is true, "0.0" and "TRUE" are false.
bool Value::asBool() const {
  switch (type_) {
    case Type::Boolean:
      return b_;
    case Type::Integer:
      return i_ != 0;
    case Type::Real:
      return d_ != 0;
    case Type::String:
      return s_ == "true" || s_ == "YES" || s_ == "yes" || asDouble() != 0;
    default:
      return false;
  }
}

int Value::asInt() const {
  switch (type_) {
    case Type::Boolean:
      return b_ ? 1 : 0;
    case Type::Integer:
      return static_cast<int>(i_);
    case Type::Real:
    case Type::String: {
      // Strings go through double, so "12.9" gives 12 and "-12.9" gives -12.
      double d = asDouble();
      // Converting a NaN or out-of-range double to int is undefined, so non-finite values become 0
      // and large ones clamp: 3e9 gives 2147483647.
      if (!std::isfinite(d)) return 0;
      if (d >= 2147483647.0) return 2147483647;
      if (d <= -2147483648.0) return -2147483647 - 1;
      return static_cast<int>(d);
    }
    default:
      return 0;
  }
}

double Value::asDouble() const {
  switch (type_) {
    case Type::Boolean:
      return b_ ? 1 : 0;
    case Type::Integer:
      return static_cast<double>(i_);
    case Type::Real:
      return d_;
    case Type::String: {
      // Numeric strings convert; anything else is 0.
      const char* begin = s_.c_str();
      char* end = nullptr;
      double d = std::strtod(begin, &end);
      // strtod leaves end at begin when it converts nothing. Trailing text is ignored, so "3px"
      // gives 3 while "px" gives 0.
      return end == begin ? 0 : d;
    }
    default:
      return 0;
  }
}

std::string Value::asString() const {
  switch (type_) {
    case Type::String:
      return s_;
    case Type::Boolean:
      return b_ ? "true" : "false";
    case Type::Integer:
      return std::to_string(i_);
    case Type::Real: {
      // The shortest of the usual precisions that reads back as the same number.
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.15g", d_);
      // 0.1 survives 15 digits and prints as "0.1"; 0.1 + 0.2 would read back as 0.3, so it gets
      // 17 digits, enough for any finite double.
      if (std::strtod(buf, nullptr) != d_) std::snprintf(buf, sizeof buf, "%.17g", d_);
      return buf;
    }
    default:
      return std::string();
  }
}

// Another type yields a shared empty vector, so callers can loop without checking the type first.
// The reference points into storage held through data_ and must not outlive it.
const std::vector<uint8_t>& Value::asData() const {
  static const std::vector<uint8_t> empty;
  return type_ == Type::Data && data_ ? *data_ : empty;
}

// Same contract as asData: empty for any other type, otherwise a reference into the held array.
const ValueVector& Value::asArray() const {
  static const ValueVector empty;
  return type_ == Type::Array && array_ ? *array_ : empty;
}

// An empty map stands in for any other type, so a lookup in the result simply finds nothing.
const ValueMap& Value::asDictionary() const {
  static const ValueMap empty;
  return type_ == Type::Dictionary && dict_ ? *dict_ : empty;
}

}  // namespace engine
