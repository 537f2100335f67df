#include "Orvane/Screens/SupportItems.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Platform/BoundedJson.h"

namespace orvane {
namespace {

using nlohmann::json;

// The value under `key`, or null when absent or null.
const json* field(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::int64_t> integerField(const json& object, const char* key, bool& ok) {
  const json* v = field(object, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
  } else if (v->is_number_float()) {
    // A number written with a fraction or exponent, or an integer too large for 64 bits that
    // the parser could only keep as a double: whole values count while doubles hold them
    // exactly (below 2^53), so 1.0 is 1 but a rounded -2^63 - 1 is not taken for -2^63.
    const double d = v->get<double>();
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= kExact) return static_cast<std::int64_t>(d);
  }
  ok = false;
  return std::nullopt;
}

std::optional<std::string> stringField(const json& object, const char* key, bool& ok) {
  const json* v = field(object, key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  ok = false;
  return std::nullopt;
}

std::optional<bool> boolField(const json& object, const char* key, bool& ok) {
  const json* v = field(object, key);
  if (!v) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  ok = false;
  return std::nullopt;
}

const json* arrayField(const json& object, const char* key, bool& ok) {
  const json* v = field(object, key);
  if (v && !v->is_array()) {
    ok = false;
    return nullptr;
  }
  return v;
}

std::optional<FAQItem> decodeItem(const json& value) {
  if (!value.is_object()) return std::nullopt;
  bool ok = true;
  FAQItem item;
  item.id = integerField(value, "id", ok).value_or(item.id);
  item.title = stringField(value, "title", ok).value_or("");
  item.text = stringField(value, "text", ok).value_or("");
  if (!ok) return std::nullopt;
  return item;
}

std::optional<FAQSection> decodeSection(const json& value) {
  if (!value.is_object()) return std::nullopt;
  bool ok = true;
  FAQSection section;
  section.id = integerField(value, "id", ok).value_or(section.id);
  section.title = stringField(value, "title", ok).value_or("");
  section.hasDetailPage = boolField(value, "hasDetailPage", ok).value_or(false);
  section.viewAllText = stringField(value, "viewAllText", ok).value_or(section.viewAllText);
  if (const json* items = arrayField(value, "items", ok)) {
    for (const json& element : *items) {
      auto item = decodeItem(element);
      if (!item) return std::nullopt;
      section.items.push_back(std::move(*item));
    }
  }
  if (!ok) return std::nullopt;
  return section;
}

}  // namespace

std::optional<SupportItems> SupportItems::decode(std::string_view text) {
  // The document nests five deep (root, sections, section, items, item); anything deeper can
  // only sit under an ignored key, so the platform's bound for outside JSON costs nothing.
  const json root = platform::parseBoundedJson(text);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;

  bool ok = true;
  SupportItems document;
  if (const json* sections = arrayField(root, "faqSections", ok)) {
    std::vector<FAQSection> decoded;
    decoded.reserve(sections->size());
    for (const json& element : *sections) {
      auto section = decodeSection(element);
      if (!section) return std::nullopt;
      decoded.push_back(std::move(*section));
    }
    document.faqSections = std::move(decoded);
  }
  if (!ok) return std::nullopt;
  return document;
}

}  // namespace orvane
