// The support FAQ as the network delivers it: whatever the bytes, decoding ends, and a document
// that decodes holds only well-formed text.
#include "FuzzInput.h"
#include "Orvane/Screens/SupportItems.h"
#include "Platform/Unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = orvane::SupportItems::decode(orvane::fuzz::textOf(data, size));
  if (!document || !document->faqSections) return 0;
  for (const auto& section : *document->faqSections) {
    orvane::fuzz::require(orvane::platform::isValidUtf8(section.title) && orvane::platform::isValidUtf8(section.viewAllText),
                          "section texts are UTF-8");
    for (const auto& item : section.items) {
      orvane::fuzz::require(orvane::platform::isValidUtf8(item.title) && orvane::platform::isValidUtf8(item.text),
                            "item texts are UTF-8");
    }
  }
  return 0;
}
