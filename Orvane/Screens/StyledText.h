#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

// One run of text with its inline styles.
struct StyledRun {
  std::string text;
  bool strong = false;
  bool emphasis = false;
  bool code = false;
  bool strikethrough = false;
  // Only an address that may be opened (see isOpenableLink); other links are plain text.
  std::optional<std::string> link;
  friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

// A run without any style.
inline StyledRun plainRun(std::string text) {
  StyledRun run;
  run.text = std::move(text);
  return run;
}

// Text as styled runs: neighbouring runs always differ in style.
using StyledText = std::vector<StyledRun>;

// The text of every run joined, styles dropped.
std::string plainText(const StyledText& text);

// True for an absolute http or https address with a host, or a mailto address; false for
// every other scheme (file:, javascript:, custom schemes) and for relative addresses. Texts
// from the network become clickable only through this check.
bool isOpenableLink(std::string_view address);
// The http and https part of that rule.
bool isWebLink(std::string_view address);

// The runs as the small HTML subset a rich-text label shows: every character of text and of
// addresses escaped, line breaks as <br> (a CR LF is one, even across two runs), spaces kept
// (white-space: pre-wrap), <b>, <i>, <code>, <s> and <a href> for openable links only. Nothing
// in it can load a resource.
std::string toSafeHtml(const StyledText& text);

// Appends a plain "…" (to the last run when that one is plain).
void appendEllipsis(StyledText& text);

// The first `characters` user-perceived characters of the runs (counted run by run), followed
// by a plain "…" when anything was left out. `cut`, when given, says whether it was.
StyledText truncatedText(const StyledText& text, std::size_t characters, bool* cut = nullptr);

}  // namespace orvane
