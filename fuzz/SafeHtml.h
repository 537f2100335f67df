#pragma once
// What the FAQ fuzzers read back from an answer's HTML: the text it shows.

#include <string>
#include <string_view>

#include "FuzzInput.h"

namespace orvane::fuzz {

// The HTML's text with every tag toSafeHtml writes taken out (a line break as "\n") and its
// escapes read back. Stops the run when anything else looks like markup: the text's own '<' and
// '>' must all have been escaped.
inline std::string shownText(std::string_view html) {
  static constexpr std::string_view kTags[] = {"<span style=\"white-space: pre-wrap\">", "</span>", "<b>", "</b>",
                                               "<i>", "</i>", "<s>", "</s>", "<code>", "</code>", "</a>"};
  static constexpr std::pair<std::string_view, char> kEscapes[] = {
      {"<br>", '\n'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    bool matched = false;
    for (const auto tag : kTags) {
      if (html.substr(i, tag.size()) == tag) {
        i += tag.size();
        matched = true;
        break;
      }
    }
    for (const auto& [escape, c] : kEscapes) {
      if (!matched && html.substr(i, escape.size()) == escape) {
        i += escape.size();
        out += c;
        matched = true;
      }
    }
    if (matched) continue;
    if (html.substr(i, 9) == "<a href=\"") {
      const std::size_t close = html.find("\">", i + 9);
      require(close != std::string_view::npos, "a link tag is closed");
      i = close + 2;
      continue;
    }
    require(html[i] != '<' && html[i] != '>', "no markup from the text");
    out += html[i++];
  }
  return out;
}

}  // namespace orvane::fuzz
