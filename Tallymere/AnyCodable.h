#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Time.h"

namespace tallymere {

class AnyCodable;

using PropertyList = std::vector<AnyCodable>;
// Property dictionaries: event properties, super properties, context-provider entries.
using Properties = std::map<std::string, AnyCodable>;

// A value of a kind that has no JSON form (a date, say). It is kept so that a caller's value
// is never refused, and written as null.
struct UnsupportedValue {
  std::string kind;  // for debugging only
  bool operator==(const UnsupportedValue&) const = default;
};

// One property value of any kind. The kinds with a JSON form are null, Boolean, signed 64-bit
// integer, double, text, list and dictionary; everything else is an UnsupportedValue.
class AnyCodable {
 public:
  using Value = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, PropertyList,
                             Properties, UnsupportedValue>;

  AnyCodable() : value_(nullptr) {}
  AnyCodable(std::nullptr_t) : value_(nullptr) {}
  AnyCodable(bool b) : value_(b) {}
  // Every integer type; an unsigned value beyond the signed 64-bit range becomes a double,
  // which keeps its magnitude.
  template <std::integral T>
  requires(!std::same_as<T, bool>) AnyCodable(T i) : value_(fromIntegral(i)) {}
  AnyCodable(double d) : value_(d) {}
  AnyCodable(float f) : value_(static_cast<double>(f)) {}
  AnyCodable(const char* s) : value_(std::string(s)) {}
  AnyCodable(std::string_view s) : value_(std::string(s)) {}
  AnyCodable(std::string s) : value_(std::move(s)) {}
  AnyCodable(PropertyList list) : value_(std::move(list)) {}
  AnyCodable(Properties dictionary) : value_(std::move(dictionary)) {}
  AnyCodable(UnsupportedValue unsupported) : value_(std::move(unsupported)) {}
  // Dates have no JSON form here.
  AnyCodable(orvane::platform::WallTime) : value_(UnsupportedValue{"date"}) {}

  const Value& value() const { return value_; }

  bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value_);
  }

  // Equal when both are null, or both hold equal Booleans, integers, doubles or texts; lists
  // and dictionaries compare element by element. Unsupported values never compare equal.
  friend bool operator==(const AnyCodable& a, const AnyCodable& b);

 private:
  template <class T>
  static Value fromIntegral(T i) {
    if constexpr (std::is_signed_v<T>) {
      return static_cast<std::int64_t>(i);
    } else {
      if (static_cast<std::uintmax_t>(i) <=
          static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(i);
      }
      return static_cast<double>(i);
    }
  }

  Value value_;
};

}  // namespace tallymere
