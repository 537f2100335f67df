#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One question of the support FAQ; its text is inline Markdown.
struct FAQItem {
  std::int64_t id = 0;
  std::string title;
  std::string text;
  friend bool operator==(const FAQItem&, const FAQItem&) = default;
};

// One section of the FAQ. Equality covers every field.
struct FAQSection {
  std::int64_t id = 0;
  std::string title;
  std::vector<FAQItem> items;
  bool hasDetailPage = false;
  std::string viewAllText = "View all";
  friend bool operator==(const FAQSection&, const FAQSection&) = default;
};

// The support document's root: no sections when the document has none.
struct SupportItems {
  std::optional<std::vector<FAQSection>> faqSections;
  friend bool operator==(const SupportItems&, const SupportItems&) = default;

  // Decodes a whole document, strictly: the root is an object; "faqSections" is an array of
  // section objects or absent or null; each listed key of a section or item may be absent or
  // null (its default then) but must otherwise have its JSON type (an integer for "id": a
  // whole number within 64 bits, 1.0 included but not 1.5). Keys match exactly; other keys
  // are ignored. Any wrong type, a null element, invalid UTF-8 or JSON, or nesting deeper
  // than a document of this shape could need makes the whole document undecodable: nothing.
  static std::optional<SupportItems> decode(std::string_view json);
};

}  // namespace orvane
