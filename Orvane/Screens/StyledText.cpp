/*
 * Turns styled runs into plain text, shortened runs and a small HTML string, and decides which
 * addresses may become links. toSafeHtml escapes each run with appendEscaped and opens its style
 * tags in a fixed order. It adds an anchor only when isOpenableLink accepts the address, and
 * isOpenableLink hands http and https checks to isWebLink. truncatedText counts user-perceived
 * characters with the platform helpers and marks any cut with appendEllipsis.
 */
#include "Orvane/Screens/StyledText.h"

#include <algorithm>
#include <cctype>

#include "Platform/Unicode.h"

namespace orvane {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// No spaces or control characters anywhere: an opener would read them differently.
bool hasSpaceOrControl(std::string_view address) {
  return std::any_of(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Catches space, tab, CR, LF and DEL; UTF-8 bytes of 0x80 and up pass.
    return u <= 0x20 || u == 0x7F;
  });
}

// `afterCr`: the text before this one ended with a CR, whose line break a leading LF completes.
void appendEscaped(std::string& out, std::string_view text, bool lineBreaks, bool afterCr = false) {
  // A run "a\r" followed by a run "\nb" gives one <br>, not two.
  if (lineBreaks && afterCr && !text.empty() && text.front() == '\n') text.remove_prefix(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\r':
        if (lineBreaks) {
          if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
          out += "<br>";
        } else {
          // With lineBreaks off, as in href values, CR and LF survive only as character
          // references.
          out += "&#13;";
        }
        break;
      case '\n':
        out += lineBreaks ? "<br>" : "&#10;";
        break;
      default:
        out += c;
        break;
    }
  }
}

}  // namespace

void appendEllipsis(StyledText& text) {
  // The last run equals plainRun of its own text only when it has no style and no link. Only then
  // does the ellipsis join it, so neighbouring runs still differ in style.
  if (!text.empty() && text.back() == plainRun(text.back().text)) {
    text.back().text += "\u2026";
  } else {
    text.push_back(plainRun("\u2026"));
  }
}

StyledText truncatedText(const StyledText& text, std::size_t characters, bool* cut) {
  StyledText out;
  std::size_t remaining = characters;
  bool leftOut = false;
  for (const auto& run : text) {
    if (run.text.empty()) continue;
    // A non-empty run still ahead when the budget is spent means text was left out. Example: 3
    // characters over a strong "ab" and a plain "cd" keeps "ab", then cuts "cd" to "c", giving
    // strong "ab" and plain "c…".
    if (remaining == 0) {
      leftOut = true;
      break;
    }
    const std::string_view kept = platform::firstCharacters(run.text, remaining);
    StyledRun shown = run;
    if (kept.size() < run.text.size()) {
      shown.text = std::string(kept);
      leftOut = true;
      remaining = 0;
    } else {
      remaining -= platform::characterCount(kept);
    }
    if (!shown.text.empty()) out.push_back(std::move(shown));
    if (leftOut) break;
  }
  if (leftOut) appendEllipsis(out);
  if (cut != nullptr) *cut = leftOut;
  return out;
}

std::string plainText(const StyledText& text) {
  std::string out;
  for (const auto& run : text) out += run.text;
  return out;
}

bool isOpenableLink(std::string_view address) {
  // A bare "mailto:" of 7 bytes is refused.
  if (startsWithNoCase(address, "mailto:")) return address.size() > 7 && !hasSpaceOrControl(address);
  return isWebLink(address);
}

bool isWebLink(std::string_view address) {
  if (hasSpaceOrControl(address)) return false;
  std::string_view rest;
  if (startsWithNoCase(address, "https://")) {
    rest = address.substr(8);
  } else if (startsWithNoCase(address, "http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  // The authority must name a host.
  const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, end);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  return !authority.empty() && authority.front() != ':';
}

std::string toSafeHtml(const StyledText& text) {
  std::string out = "<span style=\"white-space: pre-wrap\">";
  bool afterCr = false;
  for (const auto& run : text) {
    // A link failing the check still shows its text and styles, only without an anchor.
    const bool link = run.link && isOpenableLink(*run.link);
    if (link) {
      out += "<a href=\"";
      appendEscaped(out, *run.link, false);
      out += "\">";
    }
    if (run.strong) out += "<b>";
    if (run.emphasis) out += "<i>";
    if (run.strikethrough) out += "<s>";
    if (run.code) out += "<code>";
    appendEscaped(out, run.text, true, afterCr);
    // Only non-empty runs update afterCr, so an empty run between a CR and an LF does not split
    // the break.
    if (!run.text.empty()) afterCr = run.text.back() == '\r';
    if (run.code) out += "</code>";
    if (run.strikethrough) out += "</s>";
    if (run.emphasis) out += "</i>";
    if (run.strong) out += "</b>";
    if (link) out += "</a>";
  }
  out += "</span>";
  return out;
}

}  // namespace orvane
