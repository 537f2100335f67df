#include "Platform/BoundedJson.h"

namespace orvane::platform {

namespace {

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmedJsonSpace(std::string_view text) {
  while (!text.empty() && isJsonSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isJsonSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The index just past the string that starts at `quote` (a '"'), or text.size() when it never
// ends. A backslash takes the next character with it, as in JSON.
std::size_t skipString(std::string_view text, std::size_t quote) {
  for (std::size_t i = quote + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return text.size();
}

}  // namespace

bool exceedsJsonDepth(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    switch (text[i]) {
      case '"':
        i = skipString(text, i);
        continue;
      case '[':
      case '{':
        if (++depth > maxDepth) return true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
    ++i;
  }
  return false;
}

nlohmann::json parseBoundedJson(std::string_view text, std::size_t maxDepth) {
  if (exceedsJsonDepth(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

nlohmann::json parseBoundedJson(const std::vector<std::uint8_t>& bytes, std::size_t maxDepth) {
  return parseBoundedJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), maxDepth);
}

std::optional<std::vector<std::string_view>> jsonArrayElements(std::string_view text) {
  const std::string_view array = trimmedJsonSpace(text);
  if (array.empty() || array.front() != '[') return std::nullopt;
  std::vector<std::string_view> elements;
  std::size_t depth = 0;  // inside the top-level array's elements
  std::size_t start = 1;
  for (std::size_t i = 1; i < array.size();) {
    const char c = array[i];
    if (c == '"') {
      i = skipString(array, i);
      continue;
    }
    if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (depth == 0 && (c == ',' || c == ']')) {
      const auto element = trimmedJsonSpace(array.substr(start, i - start));
      // "[]" holds no element; "[,]" two missing ones.
      if (c == ',' || !element.empty() || !elements.empty()) elements.push_back(element);
      if (c == ']') {
        if (i + 1 != array.size()) return std::nullopt;
        return elements;
      }
      start = i + 1;
    }
    // A "}" that closes nothing stays in its element's text, which then fails on its own.
    ++i;
  }
  return std::nullopt;  // the array never ends
}

}  // namespace orvane::platform
