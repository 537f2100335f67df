/*
 * Tests UTF-8 validation and repair, grapheme-cluster counting and slicing, white-space trimming,
 * word capitalization and full upper-casing. Fixed cases cover the edge cases of each function. A
 * randomized test compares counts, offsets and boundaries with ICU's character break iterator over
 * mixes of code points that take part in the joining rules.
 */
#include "Platform/Unicode.h"

#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace orvane::platform {
namespace {

struct ValidityCase {
  const char* name;
  std::string bytes;
  bool valid;
};

// A bad byte after a long ASCII run must still be found, and an embedded NUL is valid text.
TEST(UnicodeTest, ValidatesUtf8) {
  const std::vector<ValidityCase> cases = {
      {"empty", "", true},
      {"ascii", "plain text\r\n", true},
      {"two to four bytes", "\xC3\xA9\xE2\x86\x92\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"truncated at the end", "abc\xE2\x86", false},
      {"lone continuation", "\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"bad byte after a long ascii run", std::string(37, 'x') + "\xFF" + std::string(20, 'y'), false},
      {"NUL is text", std::string("a\0b", 3), true},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;

  // 0x7F and control characters count as ASCII, and any byte of 0x80 or above makes the text
  // non-ASCII, even deep inside the run.
  EXPECT_TRUE(isAscii(std::string(100, 'a') + "\r\n\x7F"));
  EXPECT_FALSE(isAscii(std::string(70, 'a') + "\xC3\xA9"));
  EXPECT_FALSE(isAscii(std::string(33, 'a') + "\x80" + std::string(40, 'b')));
}

// Each maximal ill-formed subpart becomes exactly one U+FFFD, so one broken sequence may yield one
// or several replacements.
TEST(UnicodeTest, RepairReplacesEachMaximalSubpart) {
  // The example the Unicode standard gives for U+FFFD substitution.
  EXPECT_EQ(repairUtf8("\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64"),
            "a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd");
  // Bytes that can never start a valid sequence each become one replacement.
  EXPECT_EQ(repairUtf8("\xC0\xAF\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
  // A four-byte sequence cut off at the end counts as a single subpart and becomes one
  // replacement.
  EXPECT_EQ(repairUtf8("ends cut \xF0\x9F\x98"), "ends cut \uFFFD");
  const std::string valid = "caf\xC3\xA9 \xF0\x9F\x98\x80\r\n";
  // Valid input comes back byte for byte, including CR LF.
  EXPECT_EQ(repairUtf8(valid), valid);
  // Whatever the input, the repaired output always passes validation.
  EXPECT_TRUE(isValidUtf8(repairUtf8("\xFF\xFE x \x80")));
}

struct CountCase {
  const char* name;
  std::string text;
  std::size_t characters;
};

// Counts grapheme clusters: CR LF, base plus marks, ZWJ sequences, skin-tone modifiers,
// regional-indicator pairs, Hangul L V T, spacing marks and prepend characters each count as one.
TEST(UnicodeTest, CountsUserPerceivedCharacters) {
  const std::vector<CountCase> cases = {
      {"empty", "", 0},
      {"ascii", "hello", 5},
      {"CR LF is one", "a\r\nb\r\n", 4},
      {"lone CR and CR CR LF", "\r\r\n\n\r", 4},
      {"precomposed", "caf\u00E9", 4},
      {"combining marks", "e\u0301\u0323x", 2},
      {"mark after CR LF stays apart", "\r\n\u0301", 2},
      {"emoji ZWJ family", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", 2},
      {"skin tone", "\U0001F44D\U0001F3FD", 1},
      {"two flags", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 2},
      {"odd regional indicator", "\U0001F1EB\U0001F1F7\U0001F1E9", 2},
      {"Hangul jamo L V T", "\u1100\u1161\u11A8", 1},
      {"Hangul syllables", "\uD55C\uAD6D\uC5B4", 3},
      {"spacing mark", "\u0915\u093F", 1},
      {"prepend", "\u0600\u0661", 1},
      {"arrows and emoji", "\u2192\U0001F600\u00E9", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(characterCount(c.text), c.characters) << c.name;
}

TEST(UnicodeTest, FindsCharacterOffsets) {
  // Five characters in 15 bytes: a(1) b(1) CRLF(2) é as e plus mark(3) and the flag pair(8).
  const std::string text = "ab\r\ne\u0301\U0001F1EB\U0001F1F7";  // a b CRLF é FR
  EXPECT_EQ(offsetOfLastCharacters(text, 0), text.size());
  // The last character is the 8-byte flag, so it starts at 15 - 8 = 7.
  EXPECT_EQ(offsetOfLastCharacters(text, 1), text.size() - 8);
  EXPECT_EQ(offsetOfLastCharacters(text, 2), 4u);
  EXPECT_EQ(offsetOfLastCharacters(text, 3), 2u);
  EXPECT_EQ(offsetOfLastCharacters(text, 5), 0u);
  // A request for more characters than exist clamps to offset 0, and firstCharacters likewise
  // clamps to the whole text.
  EXPECT_EQ(offsetOfLastCharacters(text, 99), 0u);
  EXPECT_EQ(offsetOfLastCharacters("abcdef", 2), 4u);

  EXPECT_EQ(firstCharacters(text, 0), "");
  EXPECT_EQ(firstCharacters(text, 3), "ab\r\n");
  EXPECT_EQ(firstCharacters(text, 4), "ab\r\ne\u0301");
  EXPECT_EQ(firstCharacters(text, 99), text);
  EXPECT_EQ(firstCharacters("abcdef", 2), "ab");
}

// Unicode white space and line breaks, including multi-byte ones, are stripped from both ends
// only. Inner spaces stay.
TEST(UnicodeTest, TrimsWhiteSpaceAndLineBreaksAtBothEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"\u00A0\u3000x y\u2028\u0085", "x y"},  // no-break and ideographic spaces, line separator, NEL
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // a zero-width space is not white space
      {"\u2003\U0001F600\u2003", "\U0001F600"},  // a four-byte character next to the trimmed ones
      {"\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trimmedWhitespace(text), trimmed) << text;
}

// Reference: every boundary as ICU's break iterator finds it over the whole text.
std::vector<std::size_t> icuBoundaries(const std::string& text) {
  // ICU functions do nothing once status holds a failure, so the one check after setup covers all
  // three calls.
  UErrorCode status = U_ZERO_ERROR;
  // A UText over UTF-8 indexes by byte, so each boundary is a byte offset comparable to the
  // functions under test.
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
  ubrk_setUText(it, ut, &status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::vector<std::size_t> boundaries;
  // Boundaries include 0 and text.size(). Empty text gives just {0}, so the count below is zero.
  for (std::int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it))
    boundaries.push_back(static_cast<std::size_t>(b));
  ubrk_close(it);
  utext_close(ut);
  return boundaries;
}

// The shortcuts (ASCII, code points that stand alone) must agree with the break iterator on
// any mix of the code points that take part in the joining rules.
TEST(UnicodeTest, AgreesWithBreakIteratorOnRandomText) {
  const std::vector<std::string> pieces = {
      "a",      "\r",     "\n",         "\x01",       "\u00E9",     "e",          "\u0301",     "\u200D",
      "\u2192", "\u00AD", "\U0001F468", "\U0001F600", "\U0001F1EB", "\U0001F1F7", "\u1100",     "\u1161",
      "\u11A8", "\uAC00", "\uD55C",     "\u0600",     "\u0903",     "\u0915",     "\U0001F3FD", "\uFE0F",
      "\u094D"};
  // A fixed seed makes every failing text reproducible.
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Lengths run from 0 to 11 pieces, so empty text is tested too.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    const auto boundaries = icuBoundaries(text);
    const std::size_t count = boundaries.size() - 1;
    ASSERT_EQ(characterCount(text), count) << ::testing::PrintToString(text);
    // k runs to count + 1 to cover requests past the end. For example, with count 3, k = 1 expects
    // boundaries[2] for the last character's start, and k of 3 or more expects 0 and the whole
    // text.
    for (std::size_t k = 0; k <= count + 1; ++k) {
      const std::size_t last = k >= count ? 0 : boundaries[count - k];
      const std::size_t first = k >= count ? text.size() : boundaries[k];
      ASSERT_EQ(offsetOfLastCharacters(text, k), last) << ::testing::PrintToString(text) << " k=" << k;
      ASSERT_EQ(firstCharacters(text, k).size(), first) << ::testing::PrintToString(text) << " k=" << k;
    }
    for (std::size_t offset = 0; offset <= text.size(); ++offset) {
      // lower_bound always finds a value, since the last boundary is text.size() and offset never
      // exceeds it.
      const std::size_t next = *std::lower_bound(boundaries.begin(), boundaries.end(), offset);
      ASSERT_EQ(characterBoundaryAtOrAfter(text, offset), next) << ::testing::PrintToString(text) << " at " << offset;
    }
  }
}

// The first letter of each word is title-cased and the rest lowered. Spaces, tabs and newlines
// separate words and are kept, but a hyphen does not start a new word.
TEST(UnicodeTest, CapitalizesEveryWord) {
  EXPECT_EQ(capitalizedWords("BetterDummy"), "Betterdummy");
  EXPECT_EQ(capitalizedWords("flux app\tLUNAR\nx"), "Flux App\tLunar\nX");
  EXPECT_EQ(capitalizedWords("  two  spaces "), "  Two  Spaces ");
  EXPECT_EQ(capitalizedWords("éCLAIR-ÉTÉ"), "Éclair-été");  // a hyphen joins a word
  EXPECT_EQ(capitalizedWords("ǆungla"), "ǅungla");          // title case, not upper case
  // An invalid byte is replaced by the three-byte encoding of U+FFFD before mapping.
  EXPECT_EQ(capitalizedWords("a\xff" "b"), "A\xef\xbf\xbd" "b");
  EXPECT_EQ(capitalizedWords(""), "");
}

TEST(UnicodeTest, UppercasesByFullCaseMapping) {
  struct Case {
    std::string in, out;
  };
  // The full mapping can lengthen text, uses no Turkish rules, leaves symbols unchanged and
  // replaces invalid bytes.
  for (const Case& c : std::vector<Case>{{"Clarity Mode update", "CLARITY MODE UPDATE"},
                                         {"straße", "STRASSE"},  // grows
                                         {"istanbul", "ISTANBUL"},  // no Turkish dotted I
                                         {"🔆 ok", "🔆 OK"},
                                         {"", ""},
                                         {std::string("a\xFF") + "b", std::string("A\xEF\xBF\xBD") + "B"}}) {
    EXPECT_EQ(uppercased(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace orvane::platform
