#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvane::platform {

// A property-list value as the window server hands it out. Any shape may arrive: consumers
// read it tolerantly through the accessors, which answer null/nullopt for the wrong type.
struct PlistValue {
  using Array = std::vector<PlistValue>;
  using Dictionary = std::map<std::string, PlistValue, std::less<>>;
  using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Dictionary>;

  Variant value;

  PlistValue() = default;
  PlistValue(std::nullptr_t) {}
  PlistValue(bool b) : value(b) {}
  PlistValue(int i) : value(std::int64_t{i}) {}
  PlistValue(std::int64_t i) : value(i) {}
  PlistValue(double d) : value(d) {}
  PlistValue(const char* s) : value(std::string(s)) {}
  PlistValue(std::string s) : value(std::move(s)) {}
  PlistValue(Array a) : value(std::move(a)) {}
  PlistValue(Dictionary d) : value(std::move(d)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(value); }
  const Array* array() const { return std::get_if<Array>(&value); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value); }
  const std::string* string() const { return std::get_if<std::string>(&value); }
  std::optional<bool> boolean() const {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    return std::nullopt;
  }
  // An integer, or a double with no fractional part.
  std::optional<std::int64_t> integer() const {
    if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
    if (auto* d = std::get_if<double>(&value)) {
      if (*d >= -9.2e18 && *d <= 9.2e18 && static_cast<double>(static_cast<std::int64_t>(*d)) == *d)
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
  }
  // Any number object (integer or double).
  std::optional<double> number() const {
    if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value)) return *d;
    return std::nullopt;
  }
  // The value under `key` when this is a dictionary that holds it.
  const PlistValue* find(std::string_view key) const {
    if (auto* d = dictionary()) {
      if (auto it = d->find(key); it != d->end()) return &it->second;
    }
    return nullptr;
  }

  friend bool operator==(const PlistValue&, const PlistValue&) = default;
};

// Window-list options.
inline constexpr std::uint32_t kWindowListOptionOnScreenOnly = 1u << 0;
inline constexpr std::uint32_t kWindowListExcludeDesktopElements = 1u << 4;

// The window server's public window list and its private Spaces information.
class WindowServer {
 public:
  virtual ~WindowServer() = default;
  // An array of window dictionaries ("kCGWindowLayer", "kCGWindowBounds" {X, Y, Width, Height}
  // with y down, "kCGWindowOwnerName", "kCGWindowOwnerPID"); nullopt when the call fails.
  virtual std::optional<PlistValue> windowList(std::uint32_t options) = 0;
  // The managed display spaces (an array of display dictionaries with "Display Identifier",
  // "Spaces" and "Current Space"); nullopt when the private calls cannot be reached.
  virtual std::optional<PlistValue> managedDisplaySpaces() = 0;
};

}  // namespace orvane::platform
