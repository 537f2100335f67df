// The support FAQ as the network delivers it: whatever the bytes, decoding ends, a document that
// decodes holds only well-formed text, and what the window shows of each section stays within
// its bounds (entries, characters of titles and answers) as safe HTML.
#include "FuzzInput.h"
#include "Orvane/Screens/SupportFetcher.h"
#include "Orvane/Screens/SupportItems.h"
#include "Platform/Unicode.h"
#include "SafeHtml.h"

namespace {

using orvane::SupportFetcher;
using orvane::fuzz::require;
using orvane::platform::characterCount;

void requireWithinBounds(const orvane::FAQSection& section) {
  const SupportFetcher::ShownSection shown = SupportFetcher::shownSection(section);
  require(characterCount(shown.title) <= SupportFetcher::kMaxTitleCharacters + 1, "a section title is cut");
  require(shown.items.size() <= SupportFetcher::kMaxSectionItems, "a section shows its entries up to the cap");
  require(shown.items.size() <= section.items.size(), "no entry is made up");
  std::size_t total = 0;
  for (const auto& item : shown.items) {
    const std::size_t title = characterCount(item.title);
    const std::size_t answer = characterCount(orvane::fuzz::shownText(item.html));
    require(title <= SupportFetcher::kMaxTitleCharacters + 1, "an entry's title is cut");
    require(answer <= SupportFetcher::kMaxAnswerCharacters + 1, "an answer is cut");
    total += title + answer;
  }
  // Each cut text may add its ellipsis.
  require(total <= SupportFetcher::kMaxSectionCharacters + 2 * shown.items.size(), "a section is cut");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = orvane::SupportItems::decode(orvane::fuzz::textOf(data, size));
  if (!document || !document->faqSections) return 0;
  for (const auto& section : *document->faqSections) {
    require(orvane::platform::isValidUtf8(section.title) && orvane::platform::isValidUtf8(section.viewAllText),
            "section texts are UTF-8");
    for (const auto& item : section.items) {
      require(orvane::platform::isValidUtf8(item.title) && orvane::platform::isValidUtf8(item.text),
              "item texts are UTF-8");
    }
    requireWithinBounds(section);
  }
  // The bounds themselves, which a small input cannot reach: the first section's entries many
  // times over, the first answer and title long past their caps.
  if (document->faqSections->empty() || document->faqSections->front().items.empty()) return 0;
  orvane::FAQSection large = document->faqSections->front();
  auto& first = large.items.front();
  while (!first.text.empty() && first.text.size() < 2 * SupportFetcher::kMaxAnswerCharacters) first.text += first.text;
  while (!first.title.empty() && first.title.size() < 2 * SupportFetcher::kMaxTitleCharacters) first.title += first.title;
  const auto items = large.items;
  while (large.items.size() <= SupportFetcher::kMaxSectionItems) large.items.insert(large.items.end(), items.begin(), items.end());
  requireWithinBounds(large);
  return 0;
}
