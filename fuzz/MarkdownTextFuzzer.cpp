// An FAQ answer's inline Markdown: whatever the text, the runs are well formed, only openable
// links survive, and the HTML for the rich-text label holds no markup but its own few tags.
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "Orvane/Screens/MarkdownText.h"
#include "Platform/Unicode.h"

namespace {

// The HTML with every tag toSafeHtml writes taken out; what is left must hold no '<' or '>'.
std::string withoutOwnTags(std::string html) {
  static constexpr std::string_view kTags[] = {"<span style=\"white-space: pre-wrap\">", "</span>", "<b>", "</b>",
                                               "<i>", "</i>", "<s>", "</s>", "<code>", "</code>", "<br>", "</a>"};
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    bool matched = false;
    for (const auto tag : kTags) {
      if (std::string_view(html).substr(i, tag.size()) == tag) {
        i += tag.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (std::string_view(html).substr(i, 9) == "<a href=\"") {
      const std::size_t close = html.find("\">", i + 9);
      orvane::fuzz::require(close != std::string::npos, "a link tag is closed");
      i = close + 2;
      continue;
    }
    out += html[i++];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const orvane::StyledText runs = orvane::markdownText(orvane::fuzz::textOf(data, size));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    orvane::fuzz::require(!runs[i].text.empty(), "no run is empty");
    orvane::fuzz::require(!runs[i].link || orvane::isOpenableLink(*runs[i].link), "only openable links");
  }
  orvane::fuzz::require(orvane::platform::isValidUtf8(orvane::plainText(runs)), "the text is UTF-8");
  const std::string rest = withoutOwnTags(orvane::toSafeHtml(runs));
  orvane::fuzz::require(rest.find_first_of("<>") == std::string::npos, "no markup from the text");
  return 0;
}
