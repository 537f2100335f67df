/*
 * Pins the stored texts of the two settings enums and how preference keys bind them to a store.
 * Raw texts must match exactly in case, spacing and punctuation, every case round-trips through
 * rawValue, and allCases lists the cases in a fixed order. The binding test writes through typed
 * handles and reads the raw strings back from an in-memory store. It then shows that unreadable
 * stored values fall back to defaults without being rewritten.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "Orvane/Engine/PreferenceKeys.h"
#include "Platform/Sim/InMemoryPreferences.h"

namespace orvane {
namespace {

TEST(SettingsTypes, RawTextsParseOnlyOnAnExactMatch) {
  // The comparison is element by element, so the order of allCases is part of what is checked.
  EXPECT_EQ(allCases<LaunchType>(), (std::array{LaunchType::no_launch_at_login, LaunchType::launch_and_enable,
                                                LaunchType::launch_dont_enable}));
  EXPECT_EQ(allCases<UseDisplayTypes>(),
            (std::array{UseDisplayTypes::all_displays, UseDisplayTypes::only_local,
                        UseDisplayTypes::only_external}));

  const std::pair<const char*, std::optional<LaunchType>> launch[] = {
      {"Do not Launch", LaunchType::no_launch_at_login},
      {"Launch and Enable", LaunchType::launch_and_enable},
      {"Launch but don't Enable", LaunchType::launch_dont_enable},
      {"launch and enable", std::nullopt},
      {"Launch and Enable ", std::nullopt},
      {"Launch but don\u2019t Enable", std::nullopt},  // a typographic apostrophe is another text
      {"", std::nullopt},
  };
  // Lower case, a trailing space, a typographic apostrophe and the empty string all fail, so
  // parsing does no trimming or case folding.
  for (const auto& [text, expected] : launch) EXPECT_EQ(fromRawValue<LaunchType>(text), expected) << text;

  const std::pair<const char*, std::optional<UseDisplayTypes>> filter[] = {
      {"All Displays", UseDisplayTypes::all_displays},
      {"Only MacBook Display", UseDisplayTypes::only_local},
      {"Only External Displays", UseDisplayTypes::only_external},
      {"all displays", std::nullopt},
      {"only_local", std::nullopt},
  };
  for (const auto& [text, expected] : filter)
    EXPECT_EQ(fromRawValue<UseDisplayTypes>(text), expected) << text;

  // Every case's raw text parses back to that same case, which also means no two cases share a
  // text.
  for (auto c : allCases<LaunchType>()) EXPECT_EQ(fromRawValue<LaunchType>(rawValue(c)), c);
  for (auto c : allCases<UseDisplayTypes>()) EXPECT_EQ(fromRawValue<UseDisplayTypes>(rawValue(c)), c);
}

TEST(SettingsTypes, PreferenceBoundWithTheirDefaults) {
  sim::InMemoryPreferencesSuites suites;
  auto& store = suites.standard();
  auto launch = preference_keys::launchType.in(store);
  auto displays = preference_keys::useDisplayTypes.in(store);

  // Before anything is stored, each key reads its default.
  EXPECT_EQ(launch.get(), LaunchType::no_launch_at_login);
  EXPECT_EQ(displays.get(), UseDisplayTypes::all_displays);

  launch.set(LaunchType::launch_dont_enable);
  displays.set(UseDisplayTypes::only_external);
  EXPECT_EQ(store.exactString("launchType"), "Launch but don't Enable");
  EXPECT_EQ(store.exactString("useDisplayTypes"), "Only External Displays");
  EXPECT_EQ(launch.get(), LaunchType::launch_dont_enable);
  EXPECT_EQ(displays.get(), UseDisplayTypes::only_external);

  // An unknown text or a value of another type reads as the default and stays stored as it was.
  store.set("launchType", "launch and enable");
  // An integer under a key that expects a string reads like an unknown text.
  store.set("useDisplayTypes", 2);
  EXPECT_EQ(launch.get(), LaunchType::no_launch_at_login);
  EXPECT_EQ(displays.get(), UseDisplayTypes::all_displays);
  EXPECT_EQ(store.exactString("launchType"), "launch and enable");
}

}  // namespace
}  // namespace orvane
