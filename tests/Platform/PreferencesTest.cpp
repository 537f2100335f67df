/*
 * Tests Preferences reads against InMemoryPreferences. A table of stored values checks how the
 * coercing readers convert each type, and exact and data reads answer only for their own type.
 * PreferenceProperty falls back to its default whenever the stored value has the wrong type. Named
 * suites are kept apart, and update stays atomic under concurrent writers.
 */
#include "Platform/Preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Sim/InMemoryPreferences.h"

using orvane::platform::Bytes;
using orvane::platform::PreferenceProperty;
using orvane::platform::PrefValue;
using orvane::sim::InMemoryPreferences;
using orvane::sim::InMemoryPreferencesSuites;

namespace {

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto kInf = std::numeric_limits<double>::infinity();

// Each row gives the stored value, or nullopt for an absent key, followed by the expected result
// of each coercing read.
struct CoercionCase {
  const char* label;
  std::optional<PrefValue> stored;
  bool asBool;
  std::int64_t asInteger;
  double asDouble;
  std::optional<std::string> asString;
};

TEST(Preferences, DirectReadsCoerceLikeThePlatformStore) {
  // Numbers are true when nonzero, NaN included. Doubles convert to integers by truncating toward
  // zero, with out-of-range values clamping and NaN giving 0. Text is read as a leading integer:
  // blanks are skipped, an optional sign is allowed, and digits are read until the first
  // non-digit. For example, " \t12abc" gives 12, "1e3" gives 1, and "0.5" gives 0 and so false.
  // Exact "YES" or "True" is also true, but "yes " is not. Text read as a double takes the longest
  // numeric prefix, so "1e999" becomes inf, while "nan" gives 0. Bools format as "1" or "0", and
  // data has no string form.
  const std::vector<CoercionCase> cases = {
      {"absent", std::nullopt, false, 0, 0.0, std::nullopt},
      {"true", PrefValue{true}, true, 1, 1.0, "1"},
      {"false", PrefValue{false}, false, 0, 0.0, "0"},
      {"int 0", PrefValue{std::int64_t{0}}, false, 0, 0.0, "0"},
      {"int -7", PrefValue{std::int64_t{-7}}, true, -7, -7.0, "-7"},
      {"int max", PrefValue{kMax}, true, kMax, 9223372036854775807.0, "9223372036854775807"},
      {"double 2.0", PrefValue{2.0}, true, 2, 2.0, "2"},
      {"double 1.5", PrefValue{1.5}, true, 1, 1.5, "1.5"},
      {"double -2.9 truncates toward zero", PrefValue{-2.9}, true, -2, -2.9, "-2.9"},
      {"double 0.1 keeps shortest text", PrefValue{0.1}, true, 0, 0.1, "0.1"},
      {"double 0.0", PrefValue{0.0}, false, 0, 0.0, "0"},
      {"double 1e30 clamps", PrefValue{1e30}, true, kMax, 1e30, "1e+30"},
      {"double -1e30 clamps", PrefValue{-1e30}, true, kMin, -1e30, "-1e+30"},
      {"double NaN", PrefValue{kNaN}, true, 0, kNaN, "nan"},
      {"double inf", PrefValue{kInf}, true, kMax, kInf, "inf"},
      {"text YES", PrefValue{std::string("YES")}, true, 0, 0.0, "YES"},
      {"text True", PrefValue{std::string("True")}, true, 0, 0.0, "True"},
      {"text yes with blank is not yes", PrefValue{std::string("yes ")}, false, 0, 0.0, "yes "},
      {"text no", PrefValue{std::string("no")}, false, 0, 0.0, "no"},
      {"text 0", PrefValue{std::string("0")}, false, 0, 0.0, "0"},
      {"text 5", PrefValue{std::string("5")}, true, 5, 5.0, "5"},
      {"text +7", PrefValue{std::string("+7")}, true, 7, 7.0, "+7"},
      {"text -1", PrefValue{std::string("-1")}, true, -1, -1.0, "-1"},
      {"text blanks 12abc", PrefValue{std::string(" \t12abc")}, true, 12, 12.0, " \t12abc"},
      {"text 3.9", PrefValue{std::string("3.9")}, true, 3, 3.9, "3.9"},
      {"text 0.5 has no leading integer", PrefValue{std::string("0.5")}, false, 0, 0.5, "0.5"},
      {"text .5", PrefValue{std::string(".5")}, false, 0, 0.5, ".5"},
      {"text 1e3", PrefValue{std::string("1e3")}, true, 1, 1000.0, "1e3"},
      {"text 2.5e", PrefValue{std::string("2.5e")}, true, 2, 2.5, "2.5e"},
      {"text abc", PrefValue{std::string("abc")}, false, 0, 0.0, "abc"},
      {"text empty", PrefValue{std::string()}, false, 0, 0.0, ""},
      {"text nan is no number", PrefValue{std::string("nan")}, false, 0, 0.0, "nan"},
      {"text overflow", PrefValue{std::string("99999999999999999999")}, true, kMax, 1e20,
       "99999999999999999999"},
      {"text negative overflow", PrefValue{std::string("-99999999999999999999")}, true, kMin, -1e20,
       "-99999999999999999999"},
      {"text huge exponent", PrefValue{std::string("1e999")}, true, 1, kInf, "1e999"},
      {"text tiny exponent", PrefValue{std::string("-0.0001e-999")}, false, 0, -0.0, "-0.0001e-999"},
      {"data", PrefValue{Bytes{1, 2}}, false, 0, 0.0, std::nullopt},
  };
  // Each case uses a fresh store so that no value leaks between rows, and for the absent row the
  // key is never set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    InMemoryPreferences prefs;
    if (c.stored) prefs.set("k", *c.stored);
    EXPECT_EQ(prefs.boolValue("k"), c.asBool);
    EXPECT_EQ(prefs.integer("k"), c.asInteger);
    // NaN never compares equal to itself, so it is checked with isnan.
    if (std::isnan(c.asDouble)) {
      EXPECT_TRUE(std::isnan(prefs.doubleValue("k")));
    } else {
      EXPECT_EQ(prefs.doubleValue("k"), c.asDouble);
      // The sign bit separates -0.0 from 0.0, which matters for the tiny-exponent text row.
      EXPECT_EQ(std::signbit(prefs.doubleValue("k")), std::signbit(c.asDouble));
    }
    EXPECT_EQ(prefs.string("k"), c.asString);
  }
}

TEST(Preferences, DataAndExactReadsOnlyAnswerForTheirOwnType) {
  InMemoryPreferences prefs;
  prefs.set("bytes", PrefValue{Bytes{0, 255}});
  prefs.set("flag", true);
  prefs.set("one", 1);
  prefs.set("text", "true");

  EXPECT_EQ(prefs.data("bytes"), (Bytes{0, 255}));
  EXPECT_EQ(prefs.data("text"), std::nullopt);
  EXPECT_EQ(prefs.data("missing"), std::nullopt);

  EXPECT_EQ(prefs.exactBool("flag"), true);
  // Neither the integer 1 nor the text "true" counts as an exact Bool, so only a stored bool
  // answers.
  EXPECT_EQ(prefs.exactBool("one"), std::nullopt);
  EXPECT_EQ(prefs.exactBool("text"), std::nullopt);
  EXPECT_EQ(prefs.exactString("text"), "true");
  EXPECT_EQ(prefs.exactString("one"), std::nullopt);
}

TEST(PreferenceProperty, ReadsTheDefaultWhenAbsentOrOfAnotherTypeAndReadsBackWhatItWrote) {
  InMemoryPreferences prefs;
  PreferenceProperty<bool> flag(prefs, "wantsOrvaneEnabled", true);
  PreferenceProperty<double> level(prefs, "level", 0.25);
  PreferenceProperty<std::string> name(prefs, "name", "none");

  EXPECT_TRUE(flag.get());
  EXPECT_FALSE(flag.isStored());

  // A stored integer is not a Bool to the property, so get falls back to the default true, even
  // though isStored now reports the key as present.
  prefs.set("wantsOrvaneEnabled", 0);  // an integer is not a Bool for a bound property
  prefs.set("name", 5);
  EXPECT_TRUE(flag.get());
  EXPECT_TRUE(flag.isStored());
  EXPECT_EQ(name.get(), "none");

  flag.set(false);
  EXPECT_FALSE(flag.get());
  EXPECT_EQ(prefs.exactBool("wantsOrvaneEnabled"), false);

  // A double property does accept a stored integer, turning 2 into 2.0, and its set writes a
  // double back.
  prefs.set("level", 2);  // a double property accepts a stored integer
  EXPECT_EQ(level.get(), 2.0);
  level.set(0.75);
  EXPECT_EQ(prefs.object("level"), PrefValue{0.75});
}

// The same name always returns the same object, standard() is separate from every named suite, and
// a new suite starts empty.
TEST(InMemoryPreferencesSuites, NamedSuitesAreCreatedOnceAndKeptApart) {
  InMemoryPreferencesSuites suites;
  auto& shortcuts = suites.suite("com.orvane.shortcuts");
  shortcuts.set("k", 1);
  suites.suite("other").set("k", 2);
  suites.standard().set("k", 3);

  EXPECT_EQ(&suites.suite("com.orvane.shortcuts"), &shortcuts);
  EXPECT_EQ(shortcuts.integer("k"), 1);
  EXPECT_EQ(suites.suite("other").integer("k"), 2);
  EXPECT_EQ(suites.standard().integer("k"), 3);
  EXPECT_EQ(suites.suite("fresh").snapshot().size(), 0u);
}

TEST(InMemoryPreferences, UpdateIsAtomicAcrossThreadsAndNulloptRemoves) {
  InMemoryPreferences prefs;
  constexpr int kThreads = 4, kIncrements = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIncrements; ++i) {
        prefs.update("n", [](std::optional<PrefValue> v) {
          // std::get assumes that only this closure writes "n", so after the first call the value
          // is always an int64. A missing value counts as 0.
          return PrefValue{(v ? std::get<std::int64_t>(*v) : 0) + 1};
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  // Four threads each add 1000, so the total is 4000 only if each read-modify-write is atomic.
  EXPECT_EQ(prefs.integer("n"), kThreads * kIncrements);

  // When the closure returns nullopt, the key is removed.
  prefs.update("n", [](std::optional<PrefValue>) { return std::nullopt; });
  EXPECT_EQ(prefs.object("n"), std::nullopt);
}

}  // namespace
