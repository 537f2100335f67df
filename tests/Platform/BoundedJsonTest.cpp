/*
 * Checks exceedsJsonDepth, which counts nested brackets and braces while skipping string contents
 * and their escapes. It also checks parseBoundedJson, which discards text that nests past a limit
 * or does not parse, and otherwise matches nlohmann::json::parse for text or bytes.
 */
#include "Platform/BoundedJson.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::platform {
namespace {

std::string nested(std::size_t depth) {
  // For example, nested(2) is "[[]]", with a depth of exactly 2.
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(BoundedJson, DepthCountsContainersOutsideStrings) {
  struct Case {
    std::string text;
    std::size_t maxDepth;
    bool exceeds;
  };
  // A maxDepth of 0 admits only scalars; siblings count once, and brackets inside strings do not
  // count.
  const Case cases[] = {
      {"17", 0, false},
      {"[]", 0, true},
      {"[]", 1, false},
      {R"({"a":[{"b":[]}]})", 4, false},
      {R"({"a":[{"b":[]}]})", 3, true},
      {"[[],[],[[]]]", 3, false},  // siblings do not add up
      {R"(["[[[[", "{{{{"])", 1, false},
      {R"(["\"[[[[", "\\", []])", 1, true},  // an escaped quote does not end the string
      {R"(["\\"[[[[)", 2, true},             // an escaped backslash does
      {nested(64), 64, false},
      {nested(65), 64, true},
      {std::string(1000000, '['), 64, true},
  };
  // Only the first 30 characters are printed, so the million-bracket case stays readable.
  for (const auto& k : cases) EXPECT_EQ(exceedsJsonDepth(k.text, k.maxDepth), k.exceeds) << k.text.substr(0, 30);
}

TEST(BoundedJson, ParsingRefusesWhatNestsTooDeep) {
  // Without an explicit limit, 64 levels pass and 65 are discarded.
  EXPECT_FALSE(parseBoundedJson(nested(64)).is_discarded());
  EXPECT_TRUE(parseBoundedJson(nested(65)).is_discarded());
  EXPECT_TRUE(parseBoundedJson(nested(3), 2).is_discarded());
  EXPECT_TRUE(parseBoundedJson("{").is_discarded());
  EXPECT_EQ(parseBoundedJson(R"({"k":[1,"]"]})"), nlohmann::json::parse(R"({"k":[1,"]"]})"));
  const std::vector<std::uint8_t> bytes = {'[', '1', ']'};
  EXPECT_EQ(parseBoundedJson(bytes), nlohmann::json::array({1}));
}

}  // namespace
}  // namespace orvane::platform
