/*
 * Defines the launch-at-login choices and the text each is stored as, so the preference codec
 * writes the readable label and reads it back.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Orvane/Engine/RawTextEnum.h"
#include "Platform/Preferences.h"

namespace orvane {

// What the application does when the system starts it at login.
enum class LaunchType { no_launch_at_login, launch_and_enable, launch_dont_enable };

// The label text is the stored value: renaming a case's label means values saved under the old
// label no longer match this case.
template <>
struct RawTextCases<LaunchType> {
  static constexpr std::array<std::pair<LaunchType, std::string_view>, 3> cases = {{
      {LaunchType::no_launch_at_login, "Do not Launch"},
      {LaunchType::launch_and_enable, "Launch and Enable"},
      {LaunchType::launch_dont_enable, "Launch but don't Enable"},
  }};
};

}  // namespace orvane

template <>
struct orvane::platform::PrefCodec<orvane::LaunchType> : orvane::RawTextCodec<orvane::LaunchType> {};

namespace orvane {

using LaunchTypeProperty = platform::PreferenceProperty<LaunchType>;

}  // namespace orvane
