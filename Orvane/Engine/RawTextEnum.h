#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Preferences.h"

namespace orvane {

// A settings enum stored as its raw text. Specialise RawTextCases<E> with a `cases` array of
// (case, raw text) pairs in declaration order.
template <class E>
struct RawTextCases;

template <class E>
concept RawTextEnum = requires {
  RawTextCases<E>::cases;
};

template <RawTextEnum E>
constexpr auto allCases() {
  constexpr auto& table = RawTextCases<E>::cases;
  std::array<E, table.size()> result{};
  for (std::size_t i = 0; i < table.size(); ++i) result[i] = table[i].first;
  return result;
}

template <RawTextEnum E>
constexpr std::string_view rawValue(E value) {
  for (const auto& [c, text] : RawTextCases<E>::cases) {
    if (c == value) return text;
  }
  return RawTextCases<E>::cases.front().second;
}

// Only an exact, case-sensitive match of a raw text makes a value.
template <RawTextEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
  for (const auto& [c, raw] : RawTextCases<E>::cases) {
    if (raw == text) return c;
  }
  return std::nullopt;
}

// Preference codec: stored as the raw text; anything else reads as the property's default.
template <RawTextEnum E>
struct RawTextCodec {
  static std::optional<E> decode(const platform::PrefValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return fromRawValue<E>(*s);
    return std::nullopt;
  }
  static platform::PrefValue encode(E v) { return std::string(rawValue(v)); }
};

}  // namespace orvane
