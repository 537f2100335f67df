/*
 * Checks the all-or-nothing decoding of the support document, and the two addresses that
 * SupportSettings derives from its host and mail settings. A table of JSON bodies runs through
 * SupportItems::decode. Each row gives either the section count it expects or nullopt, meaning one
 * bad value anywhere must reject the whole body. Separate tests pin the defaults for absent or
 * null keys, case-sensitive key matching, and the difference between an absent and an empty
 * section list. The settings tests list accepted hosts with the URL each yields, and rejected
 * hosts and mail addresses that yield nullopt.
 */
#include <gtest/gtest.h>

#include <string>

#include "Orvane/Screens/SupportItems.h"
#include "Orvane/Screens/SupportSettings.h"

namespace orvane {
namespace {

// One table row. The name generator at the end of the instantiation turns name into the generated
// test's suffix, so each name must be a unique identifier made of letters, digits and underscores.
struct DecodeCase {
  const char* name;
  std::string json;
  // nullopt: undecodable; otherwise the number of sections decoded.
  std::optional<std::size_t> sections;
};

class SupportItemsDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Decoding yields either a document or nothing, and both sides must agree on which. The count is
// compared only when a document exists, and an absent faqSections counts as zero sections, so "{}"
// and a null list both expect 0.
TEST_P(SupportItemsDecodeTest, WholeDocumentOrNothing) {
  const DecodeCase& c = GetParam();
  const auto document = SupportItems::decode(c.json);
  ASSERT_EQ(document.has_value(), c.sections.has_value()) << c.json;
  if (document) {
    EXPECT_EQ(document->faqSections.value_or(std::vector<FAQSection>{}).size(), *c.sections);
  }
}

// A fully valid section, used to show that one bad section after a good one still rejects the
// whole document.
const std::string kGoodSection =
    R"({"id": 1, "title": "A", "items": [{"id": 2, "title": "Q", "text": "T"}]})";

// Numbers must be integral and fit a signed 64-bit value: 1.0 and 1e2 pass, while 1.5,
// 9223372036854775808 and 1e30 fail. Wrong types, null entries, non-object roots, bad UTF-8, and
// 100000 levels of nesting even under an ignored key all reject the body.
INSTANTIATE_TEST_SUITE_P(
    Table, SupportItemsDecodeTest,
    ::testing::Values(
        DecodeCase{"EmptyObject", "{}", 0}, DecodeCase{"NullSections", R"({"faqSections": null})", 0},
        DecodeCase{"EmptySections", R"({"faqSections": []})", 0},
        DecodeCase{"EmptySectionObject", R"({"faqSections": [{}]})", 1},
        DecodeCase{"UnknownKeysIgnored", R"({"x": [1, {"y": null}], "faqSections": [{"extra": {"a": 1}}]})",
                   1},
        DecodeCase{"WholeFloatIsAnInteger", R"({"faqSections": [{"id": 1.0}, {"id": 1e2}]})", 2},
        DecodeCase{"LargestInteger",
                   R"({"faqSections": [{"id": 9223372036854775807}, {"id": -9223372036854775808}]})", 2},
        DecodeCase{"StringForIdInOneSection", "{\"faqSections\": [" + kGoodSection + R"(, {"id": "3"}]})",
                   std::nullopt},
        DecodeCase{"StringForItemId", R"({"faqSections": [{"items": [{"id": "1"}]}]})", std::nullopt},
        DecodeCase{"FractionForInteger", R"({"faqSections": [{"id": 1.5}]})", std::nullopt},
        DecodeCase{"IntegerAbove64Bits", R"({"faqSections": [{"id": 9223372036854775808}]})", std::nullopt},
        DecodeCase{"IntegerBelow64Bits", R"({"faqSections": [{"id": -9223372036854775809}]})", std::nullopt},
        DecodeCase{"HugeFloat", R"({"faqSections": [{"id": 1e30}]})", std::nullopt},
        DecodeCase{"NumberForBool", R"({"faqSections": [{"hasDetailPage": 1}]})", std::nullopt},
        DecodeCase{"NumberForString", R"({"faqSections": [{"title": 5}]})", std::nullopt},
        DecodeCase{"ObjectForArray", R"({"faqSections": [{"items": {}}]})", std::nullopt},
        DecodeCase{"ObjectForSections", R"({"faqSections": {}})", std::nullopt},
        DecodeCase{"NullSection", R"({"faqSections": [null]})", std::nullopt},
        DecodeCase{"NullItem", R"({"faqSections": [{"items": [null]}]})", std::nullopt},
        DecodeCase{"StringSection", R"({"faqSections": ["x"]})", std::nullopt},
        DecodeCase{"ArrayRoot", R"([{"faqSections": []}])", std::nullopt},
        DecodeCase{"NullRoot", "null", std::nullopt}, DecodeCase{"EmptyBody", "", std::nullopt},
        DecodeCase{"Truncated", R"({"faqSections": [)", std::nullopt},
        DecodeCase{"InvalidUtf8", "{\"faqSections\": [{\"title\": \"\xC3\x28\"}]}", std::nullopt},
        DecodeCase{"DeepNestingUnderAnIgnoredKey",
                   "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// Absent or null fields take defaults: id 0, empty strings, no items, false, and "View all" for
// the view-all text. The empty first section and the null title of item 3 show this.
TEST(SupportItemsTest, DefaultsAndExactKeys) {
  const auto document = SupportItems::decode(
      R"({"faqSections": [{}, {"id": 7, "title": "🔋 Battery", "hasDetailPage": true, "viewAllText": "All",
          "items": [{"id": 3, "Text": "ignored", "title": null}, {"id": 4, "title": "Q", "text": "**A**"}]}]})");
  ASSERT_TRUE(document && document->faqSections);
  const auto& sections = *document->faqSections;
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0], (FAQSection{0, "", {}, false, "View all"}));
  EXPECT_EQ(sections[1].id, 7);
  EXPECT_EQ(sections[1].title, "🔋 Battery");
  EXPECT_TRUE(sections[1].hasDetailPage);
  EXPECT_EQ(sections[1].viewAllText, "All");
  // Keys are case-sensitive: "Text" is not "text".
  EXPECT_EQ(sections[1].items, (std::vector<FAQItem>{{3, "", ""}, {4, "Q", "**A**"}}));

  // An absent key leaves the optional faqSections disengaged, while an empty array gives an
  // engaged, empty vector; the table test counts both as zero sections.
  EXPECT_FALSE(SupportItems::decode("{}")->faqSections.has_value());
  EXPECT_TRUE(SupportItems::decode(R"({"faqSections": []})")->faqSections.has_value());
}

TEST(SupportSettingsTest, DocumentAddressFromTheHostSetting) {
  const auto url = [](const char* host) { return SupportSettings{host, ""}.documentUrl(); };
  EXPECT_EQ(url("example.org"), "https://example.org/support/support_v2.json");
  EXPECT_EQ(url("example.org:8443"), "https://example.org:8443/support/support_v2.json");
  EXPECT_EQ(url("https://example.org/"), "https://example.org/support/support_v2.json");
  EXPECT_EQ(url("http://127.0.0.1:8080"), "http://127.0.0.1:8080/support/support_v2.json");
  EXPECT_EQ(url("http://localhost"), "http://localhost/support/support_v2.json");
  EXPECT_EQ(url("[::1]:80"), "https://[::1]:80/support/support_v2.json");
  // Rejected inputs are an empty host, other schemes, a path, a space, user info, a query, an
  // empty or too-large port (123456 exceeds 65535), an unclosed IPv6 bracket, and a name that only
  // begins with a loopback address.
  for (const char* bad :
       {"", "http://example.org", "ftp://example.org", "example.org/path", "ex ample.org", "user@example.org",
        "example.org?x", "example.org:", "example.org:123456", "[::1", "http://127.0.0.1.example.org"}) {
    EXPECT_EQ(url(bad), std::nullopt) << bad;
  }
}

TEST(SupportSettingsTest, MailLinkOnlyForAnAddress) {
  // mailto: is prefixed only when the setting is a local part, a single @ and a domain; extra @
  // signs, spaces, a query or a trailing newline each give nullopt.
  EXPECT_EQ((SupportSettings{"", "help@example.org"}.mailLink()), "mailto:help@example.org");
  for (const char* bad : {"", "help", "@example.org", "help@", "a@b@c", "help@example.org?subject=x",
                          "help @example.org", "help@example.org\n"}) {
    EXPECT_EQ((SupportSettings{"", bad}.mailLink()), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace orvane
