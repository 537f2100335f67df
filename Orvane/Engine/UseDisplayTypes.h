/*
 * Declares the display filter enum, gives each case its text in RawTextCases, and makes
 * RawTextCodec the PrefCodec for it, so that UseDisplayTypesProperty can hold it as a preference.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Orvane/Engine/RawTextEnum.h"
#include "Platform/Preferences.h"

namespace orvane {

// The display filter the user chooses.
enum class UseDisplayTypes { all_displays, only_local, only_external };

template <>
struct RawTextCases<UseDisplayTypes> {
  // One pair per enumerator, three in all.
  static constexpr std::array<std::pair<UseDisplayTypes, std::string_view>, 3> cases = {{
      {UseDisplayTypes::all_displays, "All Displays"},
      {UseDisplayTypes::only_local, "Only MacBook Display"},
      {UseDisplayTypes::only_external, "Only External Displays"},
  }};
};

}  // namespace orvane

// Declared after namespace orvane closes, with fully qualified names.
template <>
struct orvane::platform::PrefCodec<orvane::UseDisplayTypes> : orvane::RawTextCodec<orvane::UseDisplayTypes> {
};

namespace orvane {

using UseDisplayTypesProperty = platform::PreferenceProperty<UseDisplayTypes>;

}  // namespace orvane
