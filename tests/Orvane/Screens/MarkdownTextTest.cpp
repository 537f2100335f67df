/*
 * Checks the conversion of markdown into styled runs, and the helpers built on those runs, against
 * fixed cases. A table of inputs goes through markdownText, and picture flattens each result into
 * one string so the expected value reads as text. Every table case also checks that no run is
 * empty and that adjacent runs differ in style, so equal neighbours must be merged. Separate tests
 * cover invalid UTF-8, bulk unbalanced openers, HTML from toSafeHtml, truncation by truncatedText
 * and the targets isOpenableLink accepts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Orvane/Screens/MarkdownText.h"

namespace orvane {
namespace {

// A compact picture of styled runs: text in brackets with its styles, e.g. "[b:x]" for strong,
// "[i:x]" emphasis, "[c:x]" code, "[s:x]" strikethrough, "[a=URL:x]" a link; plain text bare.
std::string picture(const StyledText& runs) {
  std::string out;
  for (const auto& run : runs) {
    std::string tags;
    if (run.strong) tags += "b";
    if (run.emphasis) tags += "i";
    if (run.code) tags += "c";
    if (run.strikethrough) tags += "s";
    if (run.link) tags += "a=" + *run.link;
    // Unstyled text is written bare, so two adjacent plain runs would look like one here; the
    // neighbour check in the test catches that case instead.
    out += tags.empty() ? run.text : "[" + tags + ":" + run.text + "]";
  }
  return out;
}

// The name becomes the gtest parameter name through the lambda at the end of the instantiation, so
// each name must be unique and use only letters, digits or underscores.
struct MarkdownCase {
  const char* name;
  std::string input;
  std::string expected;
};

class MarkdownTextTest : public ::testing::TestWithParam<MarkdownCase> {};

TEST_P(MarkdownTextTest, Runs) {
  const MarkdownCase& c = GetParam();
  const StyledText runs = markdownText(c.input);
  EXPECT_EQ(picture(runs), c.expected) << c.input;
  // Whatever the markup, no run is empty and neighbours differ in style.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_FALSE(runs[i].text.empty());
    if (i > 0) {
      // Copies with their text blanked compare only the style fields, so equal styles side by side
      // fail here even when picture cannot show it.
      StyledRun a = runs[i - 1], b = runs[i];
      a.text = b.text = "";
      EXPECT_NE(a, b);
    }
  }
}

// Only inline markup is converted. Headings, block syntax, raw HTML, reference definitions and
// unclosed delimiters stay literal. A link keeps its target only when it is openable, otherwise
// only its text remains, and an image shows its description.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkdownTextTest,
    ::testing::Values(
        MarkdownCase{"StrongAndCode", "**Bold** and `code`", "[b:Bold] and [c:code]"},
        MarkdownCase{"Emphasis", "_one_ *two*", "[i:one] [i:two]"},
        MarkdownCase{"NestedEmphasis", "***x* y**", "[bi:x][b: y]"},
        MarkdownCase{"EmphasisInsideStrong", "**a _b_ c**", "[b:a ][bi:b][b: c]"},
        MarkdownCase{"Strikethrough", "~~gone~~ here", "[s:gone] here"},
        MarkdownCase{"HeadingStaysLiteral", "# x", "# x"},
        MarkdownCase{"BlockSyntaxStaysLiteral", "- item\n1. one\n> quote\n---\n===\n```\n    four",
                     "- item\n1. one\n> quote\n---\n===\n```\n    four"},
        MarkdownCase{"EmphasisAtLineStart", "a\n_b_ and *c*", "a\n[i:b] and [i:c]"},
        MarkdownCase{"TwoLineBreaksKept", "one\n\ntwo", "one\n\ntwo"},
        MarkdownCase{"SpacesKept", "  lead\ttab  mid   \ntrail  \nend  ",
                     "  lead\ttab  mid   \ntrail  \nend  "},
        MarkdownCase{"CrLfKept", "a\r\n\r\nb\rc", "a\r\n\r\nb\rc"},
        MarkdownCase{"HardBreakBackslashIsMarkup", "a\\\nb", "a\nb"},
        MarkdownCase{"EmphasisAcrossLines", "*a\nb*", "[i:a\nb]"},
        MarkdownCase{"LineBreakInCode", "`a\nb`", "[c:a\nb]"},
        MarkdownCase{"Escapes", "\\*not\\* \\# \\[x\\]", "*not* # [x]"},
        MarkdownCase{"Entities", "&amp; &lt;b&gt; &#65; &#x1F600; &nosuch; &#0;",
                     "& <b> A \xF0\x9F\x98\x80 &nosuch; \xEF\xBF\xBD"},
        MarkdownCase{"LinkAllowed", "see [site](https://example.org/a?b=1) now",
                     "see [a=https://example.org/a?b=1:site] now"},
        MarkdownCase{"StrongLink", "[**x**](http://h)", "[ba=http://h:x]"},
        MarkdownCase{"MailtoAllowed", "[mail](mailto:help@example.org)", "[a=mailto:help@example.org:mail]"},
        MarkdownCase{"Autolinks", "<https://a.example> <me@example.org>",
                     "[a=https://a.example:https://a.example] [a=mailto:me@example.org:me@example.org]"},
        MarkdownCase{"FileLinkRefused", "[open](file:///etc/passwd)", "open"},
        MarkdownCase{"ScriptLinkRefused", "[x](javascript:alert(1))", "x"},
        MarkdownCase{"CustomSchemeRefused", "[x](orvane-helper://run)", "x"},
        MarkdownCase{"RelativeLinkRefused", "[x](/support) [y](//host/p)", "x y"},
        MarkdownCase{"ImageShowsItsDescription", "![alt text](https://example.org/i.png)", "alt text"},
        MarkdownCase{"RawHtmlLiteral", "<b>x</b> <img src=\"http://h/i.png\">",
                     "<b>x</b> <img src=\"http://h/i.png\">"},
        MarkdownCase{"ReferenceDefinitionLiteral", "[foo]: /url\n[foo]", "[foo]: /url\n[foo]"},
        MarkdownCase{"UnclosedDelimitersLiteral", "**open *half `tick [link](", "**open *half `tick [link]("},
        MarkdownCase{"FormFeedOfTheTextKept", "a\n\fb", "a\n\fb"}, MarkdownCase{"Empty", "", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MarkdownTextTest, InvalidUtf8IsRepairedNotPassedOn) {
  // The literal is split because a hex escape takes every hex digit that follows it, and "\xFFb"
  // would otherwise be read as a single escape.
  EXPECT_EQ(plainText(markdownText("a\xFF"
                                   "b")),
            "a\xEF\xBF\xBD"
            "b");
}

// The bracket string must come back unchanged. The stars may pair into emphasis, so for them only
// the 10000 letters are counted, not the exact text.
TEST(MarkdownTextTest, PathologicalInputKeepsItsText) {
  // Unbalanced openers in bulk stay text (the time it takes is measured in the benchmark).
  std::string brackets(10000, '[');
  EXPECT_EQ(plainText(markdownText(brackets)), brackets);
  std::string stars;
  for (int i = 0; i < 10000; ++i) stars += "*a";
  const std::string text = plainText(markdownText(stars));
  EXPECT_EQ(std::count(text.begin(), text.end(), 'a'), 10000);
}

// Angle brackets, ampersands and both quote kinds are escaped, and the pre-wrap span keeps the
// double space in "line  two". A newline becomes <br>. A link is written as an anchor only when
// its target is openable.
TEST(SafeHtmlTest, TextEscapedLinksOnlyWhenOpenable) {
  StyledText runs =
      markdownText("<script>alert('x')</script> & **\"b\"**\nline  two [ok](https://h/?a=1&b=\"2\")");
  // A refused link that slipped into runs by hand is still written as text.
  runs.push_back(StyledRun{.text = "bad", .link = "file:///x"});
  EXPECT_EQ(
      toSafeHtml(runs),
      "<span style=\"white-space: pre-wrap\">&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; "
      "<b>&quot;b&quot;</b><br>line  two <a href=\"https://h/?a=1&amp;b=&quot;2&quot;\">ok</a>bad</span>");
}

// A CR followed by an LF is one break even when the two sit in different runs; a lone CR or LF is
// one break, and "\n\r" is two because only CR then LF pairs up.
TEST(SafeHtmlTest, EveryLineBreakIsOneBreakWhereverItsRunsEnd) {
  const auto bold = [](std::string text) {
    StyledRun run = plainRun(std::move(text));
    run.strong = true;
    return run;
  };
  struct Case {
    StyledText runs;
    const char* html;
  };
  const Case cases[] = {
      {{plainRun("a\r\nb")}, "a<br>b"},
      {{plainRun("a\rb\nc")}, "a<br>b<br>c"},
      {{plainRun("a\n\rb")}, "a<br><br>b"},
      {{bold("a\r"), plainRun("\nb")}, "<b>a<br></b>b"},  // the CR in one run, its LF in the next
      {{plainRun("a\r"), bold("\n\nb")}, "a<br><b><br>b</b>"},  // a second LF is a second break
      {{bold("a\r"), plainRun("b\n")}, "<b>a<br></b>b<br>"},
      {{bold("a\n"), plainRun("\rb")}, "<b>a<br></b><br>b"},
  };
  // On failure the plain text is printed, so the split between runs shows in the expectation
  // beside each case.
  for (const Case& c : cases) {
    EXPECT_EQ(toSafeHtml(c.runs), std::string("<span style=\"white-space: pre-wrap\">") + c.html + "</span>")
        << ::testing::PrintToString(plainText(c.runs));
  }
  // As an answer has it: a link whose text starts with the LF of a CR before it.
  EXPECT_EQ(toSafeHtml(markdownText("a\r[\nb](https://h/)")),
            "<span style=\"white-space: pre-wrap\">a<br><a href=\"https://h/\">b</a></span>");
}

TEST(StyledTextTest, TruncatedKeepsTheFirstCharactersAndSaysSo) {
  const StyledText text = markdownText("ab **c\u0301d** [e](https://h/)f");
  struct Case {
    std::size_t characters;
    std::string plain;
    bool cut;
  };
  const Case cases[] = {
      {100, "ab c\u0301d ef", false},
      {8, "ab c\u0301d ef", false},
      {7, "ab c\u0301d e\u2026", true},
      {4, "ab c\u0301\u2026", true},  // the accent stays with its letter
      {3, "ab \u2026", true},
      {0, "\u2026", true},
  };
  for (const Case& c : cases) {
    bool cut = false;
    const StyledText shown = truncatedText(text, c.characters, &cut);
    EXPECT_EQ(plainText(shown), c.plain) << c.characters;
    EXPECT_EQ(cut, c.cut) << c.characters;
    if (c.characters == 7) {
      // Styles stay with their text; the ellipsis is plain.
      ASSERT_EQ(shown.size(), 5u);
      EXPECT_TRUE(shown[1].strong);
      EXPECT_EQ(shown[3].link, std::optional<std::string>("https://h/"));
      EXPECT_EQ(shown[4], plainRun("\u2026"));
    }
  }
}

// Accepted are http or https with any case of scheme and a host, including with user info, or
// mailto with an address. A missing host, an empty host before a port, spaces, newlines, relative
// forms and other schemes are refused.
TEST(SafeHtmlTest, OpenableLinks) {
  for (const char* yes :
       {"https://example.org", "HTTP://h:8080/p", "mailto:a@b.example", "https://user@host/x"}) {
    EXPECT_TRUE(isOpenableLink(yes)) << yes;
  }
  for (const char* no :
       {"file:///etc", "javascript:x", "ftp://h", "/relative", "//host/x", "https://", "http:///x",
        "https://h/a b", "https://h/\n", "mailto:", "custom://x", "https://:80/"}) {
    EXPECT_FALSE(isOpenableLink(no)) << no;
  }
}

}  // namespace
}  // namespace orvane
