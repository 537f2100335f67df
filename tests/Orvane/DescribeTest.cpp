/*
 * Tests the text forms used in logs. describe() writes floating-point numbers as their shortest
 * round-trip digits, adding ".0" to whole numbers. Values of at least 1e-4 use fixed notation and
 * smaller ones use exponent form, while whole numbers below 2^53 (2^24 for floats) are written in
 * full and larger ones in exponent form; inf and nan keep their usual text. describeJoined() turns
 * each argument into text by its kind and joins the pieces with the separator; with no items it
 * gives an empty string.
 */
#include "Orvane/Engine/Describe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace orvane {
namespace {

TEST(DescribeTest, NumbersAsShortestRoundTrip) {
  const std::vector<std::pair<double, const char*>> doubles = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1.65, "1.65"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1512.0, "1512.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-4, "0.0001"},
      {1e-5, "1e-05"},
      {9007199254740991.0, "9007199254740991.0"},
      {9007199254740992.0, "9.007199254740992e+15"},
      {1e16, "1e+16"},
      {-1.5e300, "-1.5e+300"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& [value, text] : doubles) EXPECT_EQ(describe(value), text);

  const std::vector<std::pair<float, const char*>> floats = {
      {1.65f, "1.65"},
      {0.1f, "0.1"},
      {3.0f, "3.0"},
      {1e-4f, "0.0001"},
      {1e-5f, "1e-05"},
      {16777215.0f, "16777215.0"},
      {16777216.0f, "1.6777216e+07"},
      {1e8f, "1e+08"},
  };
  for (const auto& [value, text] : floats) EXPECT_EQ(describe(value), text);
}

struct WithDescription {
  std::string description() const { return "described"; }
};

struct Streamed {
  friend std::ostream& operator<<(std::ostream& out, const Streamed&) { return out << "streamed"; }
};

TEST(DescribeTest, ItemsJoinedWithTheirDefaultText) {
  const std::string text = "text";
  const char* missing = nullptr;
  // A null char pointer becomes empty text, hence the double blank. Bools print as words, 8-bit
  // integers as numbers rather than characters, paths as their plain text, and other types through
  // description() or operator<<.
  EXPECT_EQ(describeJoined(" ", text, std::string_view("view"), "literal", 'c', missing, true, false),
            "text view literal c  true false");
  EXPECT_EQ(
      describeJoined(",", -3, std::uint64_t{18446744073709551615u}, std::int8_t{-8}, std::uint8_t{200}, 2.0f),
      "-3,18446744073709551615,-8,200,2.0");
  EXPECT_EQ(describeJoined(" | ", std::filesystem::path("/tmp/a b"), WithDescription{}, Streamed{}),
            "/tmp/a b | described | streamed");
  EXPECT_EQ(describeJoined(" "), "");
}

}  // namespace
}  // namespace orvane
