#pragma once

#include <charconv>
#include <concepts>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/Geometry.h"

namespace orvane {

// A number as its default description shows it: the shortest decimal that reads back as the
// same value, positional with at least one fractional digit ("1.0", "0.1", "1.65", "-0.0")
// for magnitudes in [1e-4, 2^53), exponent form outside ("1e-05", "1e+16"); "inf", "-inf",
// "nan".
std::string describe(double value);
// The same for float, positional in [1e-4, 2^24).
std::string describe(float value);

// A rectangle as its default description shows it: "(x, y, width, height)", each number as above.
std::string describe(const platform::Rect& rect);

template <class T>
concept HasDescription = requires(const T& value) {
  { value.description() } -> std::convertible_to<std::string_view>;
};

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

// Appends an item's default description: texts as they are, booleans "true" or "false",
// integers in decimal, floating-point numbers as above, a path as its plain text, anything
// else through its description() member or operator<<.
template <class T>
void appendDescription(std::string& out, const T& item) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    out += item ? "true" : "false";
  } else if constexpr (std::is_same_v<U, char>) {
    out += item;
  } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    if (item != nullptr) out += item;
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    out += std::string_view(item);
  } else if constexpr (std::is_same_v<U, std::filesystem::path>) {
    out += item.native();
  } else if constexpr (std::is_integral_v<U>) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, item);
    out.append(buffer, result.ptr);
  } else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) {
    out += describe(item);
  } else if constexpr (std::is_floating_point_v<U>) {
    out += describe(static_cast<double>(item));
  } else if constexpr (HasDescription<U>) {
    out += std::string_view(item.description());
  } else {
    static_assert(Streamable<U>, "give the type a description() member or an operator<<");
    std::ostringstream stream;
    stream << item;
    out += stream.str();
  }
}

template <class T>
std::string describe(const T& item) requires(!std::is_same_v<T, double> && !std::is_same_v<T, float>) {
  std::string out;
  appendDescription(out, item);
  return out;
}

// The items' descriptions joined with the separator.
template <class First, class... Rest>
std::string describeJoined([[maybe_unused]] std::string_view separator, const First& first,
                           const Rest&... rest) {
  std::string out;
  appendDescription(out, first);
  ((out += separator, appendDescription(out, rest)), ...);
  return out;
}

inline std::string describeJoined(std::string_view) {
  return {};
}

// The lines joined with "\n", without a final newline.
std::string joinedLines(const std::vector<std::string>& lines);

}  // namespace orvane
