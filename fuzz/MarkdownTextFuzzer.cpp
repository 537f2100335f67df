// An FAQ answer's inline Markdown: whatever the text, the runs are well formed, only openable
// links survive, the HTML for the rich-text label holds no markup but its own few tags and one
// line break for each of the text's (a CR LF is one, in one run or two), and a cut keeps the
// first characters and says so.
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "Orvane/Screens/MarkdownText.h"
#include "Platform/Unicode.h"
#include "SafeHtml.h"

namespace {

// Line breaks as a reader counts them: CR LF, CR and LF each one.
std::size_t lineBreaks(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane::fuzz::require;
  if (size == 0) return 0;
  // The last byte: where a cut falls.
  const std::size_t limit = data[size - 1];
  const orvane::StyledText runs = orvane::markdownText(orvane::fuzz::textOf(data, size - 1));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    require(!runs[i].text.empty(), "no run is empty");
    require(!runs[i].link || orvane::isOpenableLink(*runs[i].link), "only openable links");
  }
  const std::string plain = orvane::plainText(runs);
  require(orvane::platform::isValidUtf8(plain), "the text is UTF-8");
  const std::string shown = orvane::fuzz::shownText(orvane::toSafeHtml(runs));
  require(lineBreaks(shown) == lineBreaks(plain), "one line break for each of the text's");

  bool cut = false;
  const orvane::StyledText kept = orvane::truncatedText(runs, limit, &cut);
  std::string keptText = orvane::plainText(kept);
  require(cut || keptText == plain, "only a cut changes the text");
  if (cut) {
    require(keptText.ends_with("\u2026"), "a cut ends with an ellipsis");
    keptText.resize(keptText.size() - std::string_view("\u2026").size());
    require(plain.starts_with(keptText), "a cut keeps the beginning");
    require(orvane::platform::characterCount(keptText) <= limit, "a cut keeps no more than asked");
  }
  return 0;
}
